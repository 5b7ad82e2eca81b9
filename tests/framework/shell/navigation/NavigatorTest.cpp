// The navigator without a tree: the panes that follow it hear every move at once (the location box
// first), back, forward and up move through the places visited, a place gone is skipped and told, and
// "these folders changed", F5 and the problems found while browsing reach every pane, each problem once
// a move. No window: the listeners only write down what they hear.
#include "core/shell_folder.h"
#include "list/shell_list_view.h"
#include "navigation/navigator.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>

#include <windowsx.h>

#include <functional>

#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

// Each call is written to the shared log as a line that starts with the listener's name, so a test
// can check the order across listeners.
struct Listener final : ShellFolderListener {
    explicit Listener(std::vector<std::wstring>& log, std::wstring name, bool showsNotices = false)
        : log(log), name(std::move(name)), showsNotices(showsNotices) {}
    void FolderSelected(const TShellFolder& folder) override {
        log.push_back(name + L" at " + folder.PathName());
    }
    void NavigatorLinked(ShellNavigator* linked) override { navigator = linked; }
    void NavigatorUnlinked() override {
        navigator = nullptr;
        log.push_back(name + L" unlinked");
    }
    // The listener returns whether it showed the notice. Only a listener built with showsNotices
    // writes a line, and here that is list.
    bool ShowNotice(const std::wstring& message) override {
        if (showsNotices) log.push_back(name + L" notice " + message);
        return showsNotices;
    }
    void Reread(const std::vector<AbsolutePidl>& folders, bool all) override {
        // A reread of everything writes "rereads all". Otherwise the line gives the number of
        // folders passed.
        log.push_back(name + (all ? L" rereads all" : L" rereads " + std::to_wstring(folders.size())));
    }

    std::vector<std::wstring>& log;
    std::wstring name;
    bool showsNotices;
    ShellNavigator* navigator = nullptr;
};

class NavigatorAlone : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddFolder(L"a");
        files.AddFolder(L"a\\b");
        files.AddFolder(L"c");
        // box is linked as the location box and list as a listener. Each move writes box's line
        // first and list's line second (see the first test).
        navigator.SetLocationBox(&box);
        navigator.AddListener(&list);
    }
    std::wstring Path(const std::wstring& relative) const { return files.Path(relative); }
    void Go(const std::wstring& relative) { navigator.SelectFolder(PidlOf(Path(relative))); }
    std::wstring Shown() const { return PathOf(navigator.Shown()); }
    // A key as the panes hand it to the navigator.
    bool Key(UINT message, WPARAM key, bool editing = false) {
        // The MSG holds no window, the message and the key. The Alt bit, bit 29, is set only for
        // WM_SYSKEYDOWN. For the mouse buttons, the button is passed in the high word of wParam.
        MSG msg{nullptr, message, key, message == WM_SYSKEYDOWN ? LPARAM(1) << 29 : 0};
        return navigator.NavigationShortcut(msg, editing);
    }

    TempTree files;
    std::vector<std::wstring> log;
    Listener box{log, L"box"}, list{log, L"list", true};
    Navigator navigator;
};

TEST_F(NavigatorAlone, EveryMoveReachesEveryPaneAtOnceTheLocationBoxFirst) {
    EXPECT_EQ(box.navigator, &navigator);
    EXPECT_EQ(list.navigator, &navigator);
    Go(L"a");
    EXPECT_EQ(log, (std::vector<std::wstring>{L"box at " + Path(L"a"), L"list at " + Path(L"a")}));
    EXPECT_EQ(Shown(), Path(L"a"));
    // A pane linked later hears where the panes are.
    Listener late{log, L"late"};
    log.clear();
    navigator.AddListener(&late);
    EXPECT_EQ(log, std::vector<std::wstring>{L"late at " + Path(L"a")});
    // late is a local that is destroyed before the fixture's navigator. That navigator tells its
    // listeners when it goes (see the Navigator test), so late is removed first.
    navigator.RemoveListener(&late);
}

TEST_F(NavigatorAlone, BackForwardAndUpMoveThroughThePlacesVisitedByMethodsAndByKeys) {
    Go(L"a");
    Go(L"a\\b");
    // The places visited are a, a\b and c. Path(L"") is the temp root, the parent of both a and c.
    Go(L"c");
    struct Step {
        const char* what;
        std::function<bool()> move;
        bool moved;
        std::wstring at;
    };
    const Step steps[] = {
        {"back", [&] { return navigator.GoBack(); }, true, L"a\\b"},
        {"Alt+Left", [&] { return Key(WM_SYSKEYDOWN, VK_LEFT); }, true, L"a"},
        {"back at the first place", [&] { return navigator.GoBack(); }, false, L"a"},
        {"the mouse's forward button", [&] { return Key(WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2)); }, true,
         L"a\\b"},
        {"Alt+Right", [&] { return Key(WM_SYSKEYDOWN, VK_RIGHT); }, true, L"c"},
        {"forward at the last place", [&] { return navigator.GoForward(); }, false, L"c"},
        {"Backspace while a name is edited is the edit's", [&] { return Key(WM_KEYDOWN, VK_BACK, true); },
         false, L"c"},
        {"Backspace goes up", [&] { return Key(WM_KEYDOWN, VK_BACK); }, true, L""},
        {"back from there", [&] { return navigator.GoBack(); }, true, L"c"},
        {"up", [&] { return navigator.GoUp(); }, true, L""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.move(), step.moved);
        EXPECT_EQ(U8(Shown()), U8(Path(step.at)));
        // On a move, the list's line is written after the box's, so it is the last line. When
        // nothing moves, the last line is still the one from the place shown.
        EXPECT_EQ(U8(log.back()), U8(L"list at " + Path(step.at)));
    }
    // A new move after going back drops the places ahead.
    navigator.GoBack();
    Go(L"a");
    EXPECT_FALSE(navigator.CanGoForward());
    EXPECT_TRUE(navigator.GoBack());
    EXPECT_EQ(U8(Shown()), U8(Path(L"c")));
}

TEST_F(NavigatorAlone, APlaceGoneIsSkippedAndToldOnceTheMoveIsMade) {
    Go(L"a");
    Go(L"a\\b");
    Go(L"c");
    TempTree::RemoveAll(Path(L"a\\b"));
    try {
        // The move to a is made before the throw, since Shown is a once the exception has been
        // caught.
        navigator.GoBack();
        // This line is reached only if GoBack returns without throwing.
        ADD_FAILURE() << "nothing was told";
    } catch (const Exception& told) {
        EXPECT_NE(told.Message().find(L"is no longer there; it was skipped"), std::wstring::npos)
            << U8(told.Message());
    }
    EXPECT_EQ(U8(Shown()), U8(Path(L"a")));
    // a\b was dropped, so a is the first place left.
    EXPECT_FALSE(navigator.CanGoBack());
}

TEST_F(NavigatorAlone, ChangesF5AndProblemsReachEveryPaneEachProblemOnceAMove) {
    Go(L"a");
    log.clear();
    navigator.Reread({PidlOf(Path(L"a")), PidlOf(Path(L"c"))});
    navigator.RereadAll();
    EXPECT_EQ(log, (std::vector<std::wstring>{L"box rereads 2", L"list rereads 2", L"box rereads all",
                                              L"list rereads all"}));
    log.clear();
    // The same folder with the same text is told once per move, and another folder is told on its
    // own. box never shows notices, so it writes nothing.
    for (int i = 0; i < 2; ++i) navigator.TellBrowsingProblem(PidlOf(Path(L"a")), L"odd entry");
    navigator.TellBrowsingProblem(PidlOf(Path(L"c")), L"another");
    EXPECT_EQ(log, (std::vector<std::wstring>{L"list notice odd entry", L"list notice another"}));
    Go(L"c");
    log.clear();
    navigator.TellBrowsingProblem(PidlOf(Path(L"a")), L"odd entry");
    EXPECT_EQ(log, std::vector<std::wstring>{L"list notice odd entry"}) << "told again after a move";
}

TEST(Navigator, TellsThePanesThatFollowItWhenItGoes) {
    std::vector<std::wstring> log;
    Listener box{log, L"box"}, list{log, L"list"};
    {
        // The navigator lives only in this block. Going out of scope, it unlinks box and then
        // list, and clears their pointers.
        Navigator navigator;
        navigator.SetLocationBox(&box);
        navigator.AddListener(&list);
    }
    EXPECT_EQ(log, (std::vector<std::wstring>{L"box unlinked", L"list unlinked"}));
    EXPECT_EQ(box.navigator, nullptr);
    EXPECT_EQ(list.navigator, nullptr);
}

// A window with no tree works: a list that follows a navigator alone opens a folder, goes back by its
// keys and up, as it does beside the tree.
TEST_F(NavigatorAlone, AListFollowingANavigatorWithoutATreeMovesThroughIt) {
    LonePane<TShellListView> host;
    TShellListView* shown = host.pane;
    // The list is linked to the navigator where a tree would be, so its moves go through the
    // navigator.
    shown->SetShellTreeView(&navigator);
    auto listedAt = [&](const std::wstring& relative) {
        // A folder counts as listed only once listing has stopped and the list's root is that
        // folder.
        return PumpUntil([&] { return !shown->Listing() && PathOf(shown->RootFolder()) == Path(relative); });
    };
    Go(L"a");
    ASSERT_TRUE(listedAt(L"a"));
    // a holds one row, b, so OpenItem(0) opens a\b.
    ASSERT_EQ(shown->ItemCount(), 1);
    shown->OpenItem(0);
    ASSERT_TRUE(listedAt(L"a\\b"));
    EXPECT_TRUE(PressKey(*shown, VK_LEFT, true));
    EXPECT_TRUE(listedAt(L"a"));
    EXPECT_TRUE(PressKey(*shown, VK_BACK));
    EXPECT_TRUE(listedAt(L""));
    // The list is unlinked before host, a local, is destroyed, because the fixture's navigator
    // outlives it.
    shown->SetShellTreeView(nullptr);
}

} // namespace
