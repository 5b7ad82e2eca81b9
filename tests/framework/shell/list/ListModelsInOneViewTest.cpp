// One list view handed two places in turn, in a real window: each comes back with its own folder, rows,
// order, selection, focus and scroll position, without reading its folder again (a file made meanwhile
// does not show until it is read again), in each of the views that scroll by rows or by columns.
#include "support/ExceptionLog.h"
#include "support/ShellFixture.h"

#include "list/list_model.h"
#include "list/shell_list_view.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

using Names = std::vector<std::wstring>;

// What the window shows of a place.
struct Shown {
    std::wstring folder;
    Names rows;
    size_t sortColumn = 0;
    bool descending = false;
    Names selected;
    std::wstring focused, top;
};

class ListModelsInOneView : public ::testing::TestWithParam<TViewStyle> {
protected:
    ListModelsInOneView() {
        list->SetViewStyle(GetParam());
        list->OnListed = [this](TObject*) { ++listed; };
    }

    void Show(const std::wstring& path) {
        list->ShowFolder(PidlOf(path));
        ASSERT_TRUE(PumpUntil([&] { return !list->Listing(); })) << "still listing " << U8(path);
    }
    void Sort(size_t column, bool descending) {
        list->SortBy(column, descending);
        ASSERT_TRUE(PumpUntil([&] { return !list->Listing(); })) << "still sorting";
    }
    static void Fill(const TempTree& tree, const wchar_t* stem, int count) {
        for (int i = 0; i < count; ++i) {
            wchar_t name[32];
            swprintf(name, 32, L"%ls%03d.dat", stem, i);
            tree.AddFile(name, std::string(size_t(1 + (i * 37) % 101), 'x'));
        }
    }
    void Select(const std::vector<int>& rows, int focused) {
        HWND window = list->Handle();
        ListView_SetItemState(window, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (int row : rows) ListView_SetItemState(window, row, LVIS_SELECTED, LVIS_SELECTED);
        ListView_SetItemState(window, focused, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    // Scrolls until `row` is among the first shown (in the list: its column is the first; the list
    // style scrolls by whole columns).
    void ScrollTo(int row) {
        HWND window = list->Handle();
        ASSERT_TRUE(PumpUntilQuiet());
        RECT place{};
        ASSERT_TRUE(ListView_GetItemRect(window, row, &place, LVIR_BOUNDS));
        if (GetParam() == vsReport) ListView_Scroll(window, 0, place.top);
        else ListView_Scroll(window, place.left / std::max(1L, place.right - place.left), 0);
        ASSERT_TRUE(PumpUntilQuiet());
        ASSERT_GT(ListView_GetTopIndex(window), 0) << "the view did not scroll";
    }
    Shown Now() const {
        HWND window = list->Handle();
        Shown shown;
        shown.folder = PathOf(list->RootFolder());
        for (int row = 0; row < list->ItemCount(); ++row) shown.rows.push_back(list->ItemName(row));
        shown.sortColumn = list->SortColumn();
        shown.descending = list->SortDescending();
        EXPECT_EQ(ListView_GetItemCount(window), list->ItemCount());
        for (int row = ListView_GetNextItem(window, -1, LVNI_SELECTED); row >= 0;
             row = ListView_GetNextItem(window, row, LVNI_SELECTED))
            shown.selected.push_back(list->ItemName(row));
        shown.focused = list->ItemName(ListView_GetNextItem(window, -1, LVNI_FOCUSED));
        shown.top = list->ItemName(ListView_GetTopIndex(window));
        return shown;
    }
    static void ExpectSame(const Shown& now, const Shown& before) {
        EXPECT_EQ(U8(now.folder), U8(before.folder));
        EXPECT_EQ(now.rows, before.rows);
        EXPECT_EQ(now.sortColumn, before.sortColumn);
        EXPECT_EQ(now.descending, before.descending);
        EXPECT_EQ(now.selected, before.selected);
        EXPECT_EQ(U8(now.focused), U8(before.focused));
        EXPECT_EQ(U8(now.top), U8(before.top));
    }

    ExceptionLog errors;
    TempTree first, second;
    LonePane<TShellListView> host;
    TShellListView* list = host.pane;
    int listed = 0;
};

TEST_P(ListModelsInOneView, EachPlaceComesBackAsItWasWithoutAReading) {
    Fill(first, L"first", 300);
    Fill(second, L"second", 200);

    // The first place: in name order turned round, two rows selected, one of them focused, scrolled.
    const std::shared_ptr<ListModel> firstPlace = list->Model();
    Show(first.Root());
    Sort(0, true);
    Select({150, 152}, 152);
    ScrollTo(140);
    const Shown firstShown = Now();
    ASSERT_EQ(firstShown.rows.size(), 300u);
    ASSERT_EQ(firstShown.selected.size(), 2u);

    // The second, in a model of its own: another folder, another order, another selection and top.
    auto secondPlace = std::make_shared<ListModel>();
    list->SetModel(secondPlace);
    EXPECT_EQ(list->Model(), secondPlace);
    EXPECT_EQ(list->ItemCount(), 0) << "a new place shows no rows of the last one";
    Show(second.Root());
    Sort(0, false);
    Select({70}, 70);
    ScrollTo(60);
    const Shown secondShown = Now();
    ASSERT_EQ(secondShown.rows.size(), 200u);

    // Made behind the places' backs: a place shown again without reading its folder does not show it.
    first.AddFile(L"made meanwhile.dat", "x");
    second.AddFile(L"made meanwhile.dat", "x");
    const int listings = listed;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        list->SetModel(firstPlace);
        EXPECT_FALSE(list->Listing()) << "the place shown again was read again";
        ASSERT_TRUE(PumpUntilQuiet());
        ExpectSame(Now(), firstShown);
        list->SetModel(secondPlace);
        EXPECT_FALSE(list->Listing());
        ASSERT_TRUE(PumpUntilQuiet());
        ExpectSame(Now(), secondShown);
    }
    EXPECT_EQ(listed, listings);

    // Read again (F5), a place shows what is on the disk now, and keeps its selection.
    list->Reread();
    ASSERT_TRUE(PumpUntil([&] { return !list->Listing(); }));
    EXPECT_EQ(list->ItemCount(), 201);
    EXPECT_EQ(Now().selected, secondShown.selected);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// A place handed away while its folder is still read goes on being read once it is shown again.
TEST_P(ListModelsInOneView, AListingLeftUnderWayEndsOnceItsPlaceIsShownAgain) {
    Fill(first, L"first", 50);
    Fill(second, L"second", 30);
    const std::shared_ptr<ListModel> firstPlace = list->Model();
    list->ShowFolder(PidlOf(first.Root())); // not waited for
    auto secondPlace = std::make_shared<ListModel>();
    list->SetModel(secondPlace);
    Show(second.Root());
    EXPECT_EQ(list->ItemCount(), 30);
    EXPECT_TRUE(firstPlace->Listing() != nullptr) << "the place not shown went on being read";
    list->SetModel(firstPlace);
    ASSERT_TRUE(PumpUntil([&] { return !list->Listing(); }));
    EXPECT_EQ(list->ItemCount(), 50);
    EXPECT_EQ(ListView_GetItemCount(list->Handle()), 50);
    EXPECT_EQ(U8(PathOf(list->RootFolder())), U8(first.Root()));
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

INSTANTIATE_TEST_SUITE_P(Views, ListModelsInOneView, ::testing::Values(vsList, vsReport),
                         [](const ::testing::TestParamInfo<TViewStyle>& info) {
                             return info.param == vsList ? std::string("List") : std::string("Details");
                         });

} // namespace
