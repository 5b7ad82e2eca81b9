// The large and the small icons on a real list of 35 items: each row has a place of its own, whichever
// way the rows came into the view (the view chosen before a folder bigger than the last is listed, a
// switch from the list, F5 with a new item), the places flow into a narrower window, and the view
// scrolls when they do not fit. Wine's control leaves the rows of a count set stacked at the first
// place (tests/wine/list_icon_places.cpp).
#include "support/ShellFixture.h"

#include "list/shell_list_view.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

using namespace shell_fixture;

namespace {

const int kItems = 35;

class IconViews : public ::testing::TestWithParam<TViewStyle> {
protected:
    IconViews() {
        for (int i = 0; i < 5; ++i) files.AddFolder(L"folder " + std::to_wstring(i));
        for (int i = 5; i < kItems; ++i)
            files.AddFile(L"file " + std::to_wstring(i) + (i % 2 ? L".txt" : L".png"));
        few.AddFile(L"one.txt");
        few.AddFile(L"two.txt");
    }

    void Show(const std::wstring& path) {
        list->ShowFolder(PidlOf(path));
        ASSERT_TRUE(PumpUntil([&] { return !list->Listing(); })) << "still listing " << U8(path);
        PumpUntilQuiet();
    }

    // The rows that lie on another's place ("row 3 on row 0, ..."), or "".
    std::string SharedPlaces() const {
        std::map<std::pair<long, long>, int> seen;
        std::string shared;
        for (int row = 0; row < ListView_GetItemCount(list->Handle()); ++row) {
            POINT place{};
            EXPECT_TRUE(ListView_GetItemPosition(list->Handle(), row, &place)) << "row " << row;
            auto [at, added] = seen.emplace(std::make_pair(place.x, place.y), row);
            if (!added)
                shared += (shared.empty() ? "" : ", ") + ("row " + std::to_string(row)) + " on row " +
                          std::to_string(at->second);
        }
        return shared;
    }

    bool ScrollsDown() const {
        SCROLLINFO bar{sizeof(bar), SIF_RANGE | SIF_PAGE};
        return (GetWindowLongW(list->Handle(), GWL_STYLE) & WS_VSCROLL) &&
               GetScrollInfo(list->Handle(), SB_VERT, &bar) && bar.nMax - bar.nMin + 1 > int(bar.nPage);
    }

    // Every row within the client's width, from its left edge on.
    int RowsPastTheRightEdge() const {
        RECT client{};
        GetClientRect(list->Handle(), &client);
        int past = 0;
        for (int row = 0; row < ListView_GetItemCount(list->Handle()); ++row) {
            RECT icon{};
            ListView_GetItemRect(list->Handle(), row, &icon, LVIR_ICON);
            if (icon.left < 0 || icon.right > client.right) ++past;
        }
        return past;
    }

    std::string ViewName() const { return GetParam() == vsIcon ? "large icons" : "small icons"; }

    ExceptionLog errors;
    TempTree files, few;
    LonePane<TShellListView> host;
    TShellListView* list = host.pane;
};

TEST_P(IconViews, GiveEveryRowAPlaceOfItsOwnHoweverTheRowsCame) {
    struct Way {
        const char* name;
        std::function<void()> bring;
    };
    const Way ways[] = {
        {"the view chosen before a bigger folder is listed",
         [this] {
             list->SetViewStyle(GetParam());
             Show(few.Root());
             Show(files.Root());
         }},
        {"switched to from the list",
         [this] {
             list->SetViewStyle(vsList);
             Show(files.Root());
             list->SetViewStyle(GetParam());
         }},
        {"a new item read back by F5",
         [this] {
             list->SetViewStyle(GetParam());
             Show(files.Root());
             files.AddFile(L"zz new.txt");
             list->Reread();
             ASSERT_TRUE(PumpUntil([this] { return !list->Listing(); }));
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(ViewName() + ", " + way.name);
        list->SetViewStyle(vsReport);
        list->ShowFolder(PidlOf(TempFolder()));
        ASSERT_TRUE(PumpUntil([&] { return !list->Listing(); }));
        way.bring();
        PumpUntilQuiet();
        ASSERT_GE(ListView_GetItemCount(list->Handle()), kItems);
        EXPECT_EQ(SharedPlaces(), "");
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_P(IconViews, FlowIntoANarrowerWindowAndScrollWhenTheyDoNotFit) {
    list->SetViewStyle(GetParam());
    Show(files.Root());
    HWND form = GetParent(list->Handle());
    SetWindowPos(form, nullptr, 0, 0, 220, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpUntilQuiet();
    RECT client{};
    GetClientRect(list->Handle(), &client);
    ASSERT_LT(client.right, 240) << "the list did not follow its form";
    EXPECT_EQ(RowsPastTheRightEdge(), 0) << ViewName() << ": rows left where the wider window had them";
    EXPECT_TRUE(ScrollsDown()) << ViewName() << ": no scroll bar for rows that do not fit";
    EXPECT_EQ(SharedPlaces(), "");
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

INSTANTIATE_TEST_SUITE_P(, IconViews, ::testing::Values(vsIcon, vsSmallIcon),
                         [](const ::testing::TestParamInfo<TViewStyle>& info) {
                             return info.param == vsIcon ? "LargeIcons" : "SmallIcons";
                         });

} // namespace
