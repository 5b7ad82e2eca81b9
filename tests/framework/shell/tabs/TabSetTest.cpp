// The tabs as a model, without a window: which tab is shown after a close, where a tab opened or
// reopened goes, the order after a move, and each tab's own places for Back and Forward, lent to a
// navigator without a tree while the tab is shown.
#include "core/shell_folder.h"
#include "list/list_model.h"
#include "navigation/navigator.h"
#include "support/ShellFixture.h"
#include "tabs/tab_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

class Tabs : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* name : {L"a", L"b", L"c", L"d", L"e", L"f"}) files.AddFolder(name);
    }
    AbsolutePidl Pidl(const std::wstring& name) const { return PidlOf(files.Path(name)); }
    ShellTab Tab(const std::wstring& name) const {
        return ShellTab{Pidl(name), std::make_shared<ListModel>(), History{ItemStillThere}};
    }
    // Tabs at a, b, c, ... (as many as `names` has letters), the first shown.
    std::unique_ptr<TabSet> TabsAt(const std::wstring& names, Navigator* navigator = nullptr) const {
        auto tabs = std::make_unique<TabSet>(Tab(names.substr(0, 1)), navigator);
        for (size_t i = 1; i < names.size(); ++i) tabs->Open(Tab(names.substr(i, 1)), tabs->Count());
        return tabs;
    }
    // The tabs' folders by their names, the one shown in brackets: "a [b] c".
    std::string Order(const TabSet& tabs) const {
        std::string order;
        for (size_t i = 0; i < tabs.Count(); ++i) {
            const std::string name = U8(LeafOf(TShellFolder::FromPidl(tabs.At(i).folder)->PathName()));
            order += (order.empty() ? "" : " ") + (i == tabs.Shown() ? "[" + name + "]" : name);
        }
        return order;
    }

    TempTree files;
};

TEST_F(Tabs, AClosedTabHandsTheShowingToTheNextOneOrTheOneBeforeTheLast) {
    struct Case {
        const char* what;
        size_t shown, closed;
        const char* after;
    };
    const Case cases[] = {
        {"the tab shown, in the middle: the next one", 1, 1, "a [c] d"},
        {"the tab shown, the first: the next one", 0, 0, "[b] c d"},
        {"the tab shown, the last: the one before", 3, 3, "a b [c]"},
        {"a tab before the one shown", 2, 0, "b [c] d"},
        {"a tab after the one shown", 1, 3, "a [b] c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tabs = TabsAt(L"abcd");
        tabs->Show(c.shown);
        EXPECT_TRUE(tabs->Close(c.closed));
        EXPECT_EQ(Order(*tabs), c.after);
    }
    auto one = TabsAt(L"a");
    EXPECT_FALSE(one->Close(0)) << "the last tab closed";
    EXPECT_EQ(Order(*one), "[a]");
    EXPECT_FALSE(one->CanReopen());
}

TEST_F(Tabs, AClosedTabComesBackWhereItStoodNewestFirstWithoutItsRows) {
    auto tabs = TabsAt(L"abcde");
    tabs->Show(3);
    ASSERT_TRUE(tabs->Close(1)); // b
    ASSERT_TRUE(tabs->Close(3)); // e
    ASSERT_TRUE(tabs->Close(0)); // a
    EXPECT_EQ(Order(*tabs), "c [d]");
    EXPECT_EQ(tabs->Reopen(), 0u);
    EXPECT_EQ(Order(*tabs), "a c [d]") << "the shown tab stays shown while one comes back";
    // e stood last, after d: it is last again, wherever the others are now.
    EXPECT_EQ(tabs->Reopen(), 3u);
    EXPECT_EQ(Order(*tabs), "a c [d] e");
    EXPECT_EQ(tabs->Reopen(), 1u);
    EXPECT_EQ(Order(*tabs), "a b c [d] e");
    EXPECT_FALSE(tabs->CanReopen());
    EXPECT_EQ(tabs->At(1).model, nullptr) << "a tab opened again reads its folder again";
}

TEST_F(Tabs, OnlyTheLatestClosedTabsAreKept) {
    auto tabs = TabsAt(L"ab");
    for (size_t i = 0; i < TabSet::kClosedKept + 5; ++i) {
        tabs->Open(Tab(L"c"), 1);
        ASSERT_TRUE(tabs->Close(1));
    }
    size_t reopened = 0;
    for (; tabs->CanReopen(); ++reopened) tabs->Reopen();
    EXPECT_EQ(reopened, TabSet::kClosedKept);
}

TEST_F(Tabs, AMovedTabTakesItsPlaceAndTheOneShownStaysShown) {
    struct Case {
        size_t shown, from, to;
        const char* after;
    };
    const Case cases[] = {
        {0, 0, 3, "b c d [a]"}, {1, 3, 0, "d a [b] c"}, {2, 0, 2, "b [c] a d"}, {2, 0, 3, "b [c] d a"},
        {1, 3, 1, "a d [b] c"}, {1, 2, 3, "a [b] d c"}, {1, 1, 1, "a [b] c d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.from << " to " << c.to << ", " << c.shown << " shown");
        auto tabs = TabsAt(L"abcd");
        tabs->Show(c.shown);
        tabs->Move(c.from, c.to);
        EXPECT_EQ(Order(*tabs), c.after);
    }
}

TEST_F(Tabs, TheNextAndThePreviousGoRoundTheEnds) {
    auto tabs = TabsAt(L"abc");
    EXPECT_EQ(tabs->Neighbour(+1), 1u);
    EXPECT_EQ(tabs->Neighbour(-1), 2u);
    tabs->Show(2);
    EXPECT_EQ(tabs->Neighbour(+1), 0u);
    EXPECT_EQ(tabs->Neighbour(-1), 1u);
    auto one = TabsAt(L"a");
    EXPECT_EQ(one->Neighbour(+1), 0u);
    EXPECT_EQ(one->Neighbour(-1), 0u);
}

TEST_F(Tabs, EachTabGoesBackAndForwardThroughItsOwnPlaces) {
    Navigator navigator;
    auto go = [&](const std::wstring& name) {
        navigator.SelectFolder(Pidl(name));
        return true;
    };
    auto shown = [&] { return U8(LeafOf(PathOf(navigator.Shown()))); };
    go(L"a");
    auto tabs = TabsAt(L"a", &navigator);
    go(L"b");
    go(L"c");
    // A second tab, at d, shown as the window shows one: its folder selected once it is shown.
    tabs->Open(Tab(L"d"), 1);
    tabs->Show(1);
    EXPECT_FALSE(navigator.CanGoBack()) << "a new tab has been nowhere yet";
    go(L"d");
    go(L"e");
    ASSERT_TRUE(navigator.GoBack());
    EXPECT_EQ(shown(), "d");
    EXPECT_FALSE(navigator.CanGoBack()) << "the second tab went back into the first one's places";

    // Back in the first tab (its folder selected again): back goes to b, a, then no further.
    tabs->Show(0);
    go(L"c");
    EXPECT_EQ(tabs->PlacesOf(0).Places().size(), 3u);
    ASSERT_TRUE(navigator.GoBack());
    EXPECT_EQ(shown(), "b");
    ASSERT_TRUE(navigator.GoBack());
    EXPECT_EQ(shown(), "a");
    EXPECT_FALSE(navigator.GoBack());
    EXPECT_TRUE(navigator.CanGoForward());

    // The second tab kept its forward move to e while the first was shown.
    EXPECT_TRUE(tabs->At(1).places.CanGoForward());
    tabs->Show(1);
    go(L"d");
    ASSERT_TRUE(navigator.GoForward());
    EXPECT_EQ(shown(), "e");

    // Closed and opened again, a tab has its places still.
    tabs->Show(0);
    go(L"a");
    ASSERT_TRUE(tabs->Close(1));
    EXPECT_TRUE(navigator.CanGoForward()) << "the first tab, shown again, has lost its places";
    tabs->Show(tabs->Reopen());
    go(L"e");
    ASSERT_TRUE(navigator.GoBack());
    EXPECT_EQ(shown(), "d");
    // And closing the tab shown hands the navigator the places of the one shown after it.
    ASSERT_TRUE(tabs->Close(1));
    EXPECT_EQ(tabs->Shown(), 0u);
    EXPECT_TRUE(navigator.CanGoForward());
    EXPECT_FALSE(navigator.CanGoBack());
}

} // namespace
