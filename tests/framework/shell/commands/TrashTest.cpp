// The Trash in the main window: Restore, from the mouse's menu and from the keyboard's, puts the items back
// where they were; a sort by each of its columns orders its rows by the column's values, both ways, ties
// in name order. Items of this test alone are looked at: the Trash is the user's, shared with every
// other program.
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include "application.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <shellapi.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

const wchar_t kTrash[] = L"::{645FF040-5081-101B-9F08-00AA002F954E}";

// Where Wine keeps the Trash's records: the user's trash folder on the Unix side, under the home that
// Wine names in WINEHOMEDIR ("\\??\\Z:\\home\\user").
std::wstring TrashInfoFolder() {
    wchar_t value[MAX_PATH] = L"";
    if (GetEnvironmentVariableW(L"XDG_DATA_HOME", value, MAX_PATH)) {
        std::wstring unix = value;
        std::replace(unix.begin(), unix.end(), L'/', L'\\');
        return L"Z:" + unix + L"\\Trash\\info";
    }
    if (!GetEnvironmentVariableW(L"WINEHOMEDIR", value, MAX_PATH)) return {};
    std::wstring home = value;
    if (home.rfind(L"\\??\\", 0) == 0) home.erase(0, 4);
    return home + L"\\.local\\share\\Trash\\info";
}

bool g_menuSeen = false;
std::wstring g_pick; // the menu item to pick, by its text; empty: close the menu

std::wstring PlainText(HMENU menu, int position) {
    wchar_t text[128] = L"";
    GetMenuStringW(menu, UINT(position), text, 128, MF_BYPOSITION);
    std::wstring plain;
    for (const wchar_t* c = text; *c && *c != L'\t'; ++c)
        if (*c != L'&') plain += *c;
    return plain;
}

// Runs inside the menu's modal loop: picks g_pick with the keys a user would press.
void CALLBACK PickFromMenu(HWND, UINT, UINT_PTR, DWORD) {
    HWND window = FindWindowW(L"#32768", nullptr);
    if (!window || !IsWindowVisible(window)) return;
    g_menuSeen = true;
    HMENU menu = HMENU(SendMessageW(window, MN_GETHMENU, 0, 0));
    int position = -1;
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i)
        if (PlainText(menu, i) == g_pick) position = i;
    if (position < 0) {
        EndMenu();
        return;
    }
    for (int i = 0; i <= position; ++i) {
        if (!(GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR))
            PostMessageW(window, WM_KEYDOWN, VK_DOWN, 0);
    }
    PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
}

bool g_asked = false;

// Runs inside the shell's question: answers No.
void CALLBACK AnswerNo(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindWindowW(L"#32770", nullptr);
    if (!dialog || !IsWindowVisible(dialog)) return;
    g_asked = true;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
}

class Trash : public ::testing::Test {
protected:
    // Three files, each of its own folder, sent to the Trash: their names, original folders, deletion
    // dates, sizes and write times each in another order.
    void SetUp() override {
        wchar_t tag[32];
        std::swprintf(tag, 32, L"%lx%llx", GetCurrentProcessId(), GetTickCount64());
        struct Made {
            const wchar_t* name;
            const wchar_t* folder;
            const char* deleted;
            int kilobytes;
            int writtenYear;
        };
        const Made made[] = {
            {L"doomed-28", L"b", "2021-05-01T10:00:00", 7, 2019},
            {L"doomed-5", L"c", "2019-05-01T10:00:00", 3, 2017},
            {L"doomed-66", L"a", "2020-05-01T10:00:00", 1, 2022},
        };
        const std::wstring info = TrashInfoFolder();
        if (info.empty()) GTEST_SKIP() << "the Trash's records are kept where only Wine says";
        for (const Made& m : made) {
            const std::wstring name = std::wstring(tag) + L"-" + m.name;
            names.push_back(name);
            files.AddFolder(m.folder);
            const std::wstring relative = std::wstring(m.folder) + L"\\" + name;
            files.AddFile(relative, std::string(size_t(m.kilobytes) * 1024 - 100, 'x'));
            SYSTEMTIME time{};
            time.wYear = WORD(m.writtenYear);
            time.wMonth = 3;
            time.wDay = 1;
            FILETIME written{};
            SystemTimeToFileTime(&time, &written);
            HANDLE file = CreateFileW(files.Path(relative).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            SetFileTime(file, nullptr, nullptr, &written);
            CloseHandle(file);
            places.push_back(files.Path(relative));
            const std::wstring from = places.back() + L'\0';
            SHFILEOPSTRUCTW op{};
            op.wFunc = FO_DELETE;
            op.pFrom = from.c_str();
            op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
            ASSERT_EQ(SHFileOperationW(&op), 0);
            ASSERT_EQ(GetFileAttributesW(places.back().c_str()), INVALID_FILE_ATTRIBUTES);
            // The deletion date, set in the Trash's record: the shell shows it to the minute.
            const std::wstring record = info + L"\\" + name + L".trashinfo";
            records.push_back(record);
            std::string path;
            {
                FILE* in = _wfopen(record.c_str(), L"rb");
                ASSERT_NE(in, nullptr) << "no record " << U8(record);
                char line[1024];
                while (std::fgets(line, sizeof(line), in))
                    if (std::string(line).rfind("Path=", 0) == 0) path = line;
                std::fclose(in);
            }
            FILE* out = _wfopen(record.c_str(), L"wb");
            ASSERT_NE(out, nullptr);
            std::fprintf(out, "[Trash Info]\n%sDeletionDate=%s\n", path.c_str(), m.deleted);
            std::fclose(out);
        }
        window = std::make_unique<MainWindow>();
        list = window->list;
        tree = window->tree;
    }
    // Whatever is left of the test's items in the Trash goes for good.
    void TearDown() override {
        window.reset();
        for (size_t i = 0; i < records.size(); ++i) {
            std::wstring trashed = records[i];
            trashed.replace(trashed.rfind(L"\\info\\"), 6, L"\\files\\");
            trashed.resize(trashed.size() - std::wstring(L".trashinfo").size());
            DeleteFileW(trashed.c_str());
            DeleteFileW(records[i].c_str());
        }
    }

    // The test's rows, in the list's order.
    std::vector<std::wstring> OurRows() const {
        std::vector<std::wstring> rows;
        for (int i = 0; i < list->ItemCount(); ++i) {
            const std::wstring name = list->ItemName(i);
            if (std::find(names.begin(), names.end(), name) != names.end()) rows.push_back(name);
        }
        return rows;
    }
    void SelectOnly(const std::wstring& name) {
        ListView_SetItemState(list->Handle(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        const int row = window->RowOf(name);
        ASSERT_GE(row, 0) << U8(name);
        ListView_SetItemState(list->Handle(), row, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
    }

    ExceptionLog errors;
    TempTree files;
    std::vector<std::wstring> names, places, records;
    std::unique_ptr<MainWindow> window;
    TShellListView* list = nullptr;
    TShellTreeView* tree = nullptr;
};

TEST_F(Trash, RestoreFromTheMouseOrTheKeyboardPutsTheItemBackWhereItWas) {
    struct Case {
        const char* how;
        size_t item;
        bool keyboard;
    };
    const Case cases[] = {{"a right click", 0, false}, {"Shift+F10", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        window->GoTo(kTrash);
        SelectOnly(names[c.item]);
        ::SetFocus(list->Handle());
        errors.Clear();
        g_menuSeen = false;
        g_pick = L"Restore";
        UINT_PTR timer = SetTimer(nullptr, 0, 200, PickFromMenu);
        if (c.keyboard) {
            HeldKey shift(VK_SHIFT);
            MSG key{list->Handle(), WM_SYSKEYDOWN, VK_F10, 0};
            if (!list->HandleShortcut(key)) {
                TranslateMessage(&key);
                DispatchMessageW(&key);
            }
        } else {
            RECT r{};
            ListView_GetItemRect(list->Handle(), window->RowOf(names[c.item]), &r, LVIR_LABEL);
            POINT at{r.left + 4, (r.top + r.bottom) / 2};
            POINT screen = at;
            ClientToScreen(list->Handle(), &screen);
            SetCursorPos(screen.x, screen.y);
            PostMessageW(list->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
            PostMessageW(list->Handle(), WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
            Application->ProcessMessages();
        }
        KillTimer(nullptr, timer);
        ASSERT_TRUE(window->WaitListed());
        PumpUntilQuiet();
        EXPECT_TRUE(g_menuSeen) << "no menu";
        EXPECT_NE(GetFileAttributesW(places[c.item].c_str()), INVALID_FILE_ATTRIBUTES) << "not restored";
        EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
        window->GoTo(kTrash);
        EXPECT_EQ(window->RowOf(names[c.item]), -1) << "still in the Trash";
    }
    EXPECT_GE(window->RowOf(names[1]), 0) << "only the item picked comes back";
}

// Delete and Shift+Delete in the Trash delete for good, and the shell asks first: No keeps the item.
TEST_F(Trash, DeleteForGoodAsksFirst) {
    window->GoTo(kTrash);
    for (bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift+Delete" : "Delete");
        SelectOnly(names[0]);
        g_asked = false;
        UINT_PTR timer = SetTimer(nullptr, 0, 200, AnswerNo);
        {
            std::optional<HeldKey> held;
            if (shift) held.emplace(VK_SHIFT);
            EXPECT_TRUE(PressKey(*list, VK_DELETE));
        }
        KillTimer(nullptr, timer);
        ASSERT_TRUE(window->WaitListed());
        EXPECT_TRUE(g_asked) << "the shell asked nothing";
        EXPECT_GE(window->RowOf(names[0]), 0) << "gone though the answer was No";
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

// Wine's Trash orders its items by their IDs whatever the column (tests/wine/recycle_bin_faults.cpp): the
// order here is the fixture's, by name, original place, deletion date, size and write time, each way;
// the type column is blank for all, so its ties keep the name order both ways.
TEST_F(Trash, SortingByEachColumnOrdersTheRowsBothWays) {
    list->SetViewStyle(vsReport);
    window->GoTo(kTrash);
    const std::wstring &n28 = names[0], &n5 = names[1], &n66 = names[2];
    EXPECT_EQ(OurRows(), (std::vector<std::wstring>{n28, n5, n66})) << "listed in name order";
    struct Case {
        int shellColumn;
        std::vector<std::wstring> ascending;
        bool ties; // the column's values are all alike
    };
    const Case cases[] = {
        {0, {n28, n5, n66}, false}, // name
        {1, {n66, n28, n5}, false}, // original location: a, b, c
        {2, {n5, n66, n28}, false}, // date deleted: 2019, 2020, 2021
        {3, {n66, n5, n28}, false}, // size: 1, 3, 7 KB
        {4, {n28, n5, n66}, true},  // type: blank
        {5, {n5, n28, n66}, false}, // modified: 2017, 2019, 2022
    };
    for (const Case& c : cases) {
        size_t column = list->Columns().size();
        for (size_t i = 0; i < list->Columns().size(); ++i)
            if (int(list->Columns()[i].shellColumn) == c.shellColumn) column = i;
        if (column == list->Columns().size()) {
            ADD_FAILURE() << "no column " << c.shellColumn;
            continue;
        }
        for (bool down : {false, true}) {
            SCOPED_TRACE(U8(list->Columns()[column].title) + (down ? " descending" : " ascending"));
            list->SortBy(column, down);
            ASSERT_TRUE(window->WaitListed());
            std::vector<std::wstring> expected = c.ascending;
            if (down && !c.ties) std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(OurRows(), expected);
        }
    }
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

} // namespace
