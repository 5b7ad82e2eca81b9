// While a path is typed, the location box offers the subfolders that complete it (and ".."), the arrows
// choose among them in the box's own edit, and Enter goes to the one chosen.
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include "application.h"
#include "location/location_suggestions.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

// Joins the entries as UTF-8 with " | " between them, so a mismatch prints every name in one
// string: {"Alpha", "alpine"} gives "Alpha | alpine", and an empty list gives "".
std::string Joined(const std::vector<std::wstring>& entries) {
    std::string out;
    for (const std::wstring& entry : entries) out += (out.empty() ? "" : " | ") + U8(entry);
    return out;
}

class LocationSuggestions : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* name : {L"Alpha", L"alpine", L"Beta", L"Alpha\\Inner", L"Hidden"})
            files.AddFolder(name);
        // This folder is added with the second argument true and appears in no expected list,
        // though its name begins with "al".
        files.AddFolder(L"Also hidden", true);
        // A file whose name begins with "Al", so the cases show that only folders are offered.
        files.AddFile(L"Alps.txt", "x");
    }
    TempTree files;
};

TEST_F(LocationSuggestions, AreTheSubfoldersThatCompleteTheTextAsTyped) {
    const std::wstring root = files.Root();
    struct Case {
        std::wstring typed, currentPath;
        std::vector<std::wstring> expected;
    };
    // Matching ignores case ("AL" finds Alpha and alpine) and keeps the separator and prefix as
    // typed. A trailing separator offers ".." before the subfolders. Relative text is completed
    // against currentPath, and gives nothing when currentPath is empty.
    const Case cases[] = {
        {root + L"\\al", L"", {root + L"\\Alpha", root + L"\\alpine"}},
        {root + L"/AL", L"", {root + L"/Alpha", root + L"/alpine"}},
        {root + L"\\Alpha\\", L"", {root + L"\\Alpha\\..", root + L"\\Alpha\\Inner"}},
        {root + L"\\b", L"", {root + L"\\Beta"}},
        {root + L"\\zz", L"", {}},
        {root + L"\\missing\\a", L"", {}},
        {L"al", root, {L"Alpha", L"alpine"}},
        {L"Alpha\\in", root, {L"Alpha\\Inner"}},
        {L"al", L"", {}}, // relative, and the folder shown has no path
        {L"::{20d04fe0-3aea-1069-a2d8-08002b30309d}\\", L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.typed));
        EXPECT_EQ(Joined(SuggestFolders(c.typed, c.currentPath)), Joined(c.expected));
    }
}

TEST_F(LocationSuggestions, ArrowsChooseInTheEditAndEnterGoesThere) {
    ExceptionLog errors;
    MainWindow window;
    window.GoTo(files.Root());
    // The ComboBoxEx keeps its text in a child edit, which is where the keys must go.
    HWND edit = reinterpret_cast<HWND>(SendMessageW(window.combo->Handle(), CBEM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    SetWindowTextW(edit, (files.Root() + L"\\al").c_str());
    window.combo->Suggest();
    TSuggestionList* offered = window.combo->Suggestions();
    ASSERT_TRUE(offered->Showing());
    ASSERT_EQ(offered->Count(), 2);
    // lParam 1 is a repeat count of one; 0xC0000001 also sets the previous-state and transition
    // bits of a release. ProcessMessages dispatches both before the next check.
    auto key = [&](UINT vk) {
        PostMessageW(edit, WM_KEYDOWN, vk, 1);
        PostMessageW(edit, WM_KEYUP, vk, 0xC0000001);
        Application->ProcessMessages();
    };
    key(VK_DOWN);
    key(VK_DOWN);
    EXPECT_EQ(offered->Chosen(), 1);
    key(VK_UP);
    EXPECT_EQ(offered->Chosen(), 0);
    // Back at index 1, the second entry, alpine, which Enter should open.
    key(VK_DOWN);
    key(VK_RETURN);
    ASSERT_TRUE(window.WaitListed());
    // The selection arrives through posted messages, so pump for up to 5000 ms until the tree
    // reaches alpine.
    PumpUntil([&] { return PathOf(window.tree->SelectedFolder()) == files.Path(L"alpine"); }, 5000);
    EXPECT_EQ(U8(PathOf(window.tree->SelectedFolder())), U8(files.Path(L"alpine")));
    EXPECT_EQ(U8(window.Form().Caption()), U8(files.Path(L"alpine")));
    EXPECT_FALSE(offered->Showing()) << "the list goes once a place is taken";
    // gtest evaluates the streamed message only when the expectation fails, so messages[0] is read
    // only when it exists.
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);

    // Esc closes the list and leaves the text; the next Esc puts the current folder back.
    SetFocus(edit);
    // A trailing backslash offers ".." and the subfolders, so the list shows again for Esc to
    // close.
    SetWindowTextW(edit, (files.Root() + L"\\").c_str());
    window.combo->Suggest();
    ASSERT_TRUE(offered->Showing());
    key(VK_ESCAPE);
    EXPECT_FALSE(offered->Showing());
}

} // namespace
