// What the user types in the location box is theirs: a navigation that ends after they have typed
// there (the tree reads its way to a far folder a slice at a time) leaves the text and its selection
// as they are, and an Enter pressed meanwhile goes where its own text says. The box shows the new
// folder only when its text is still the one it had at Enter.
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include "application.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <limits>
#include <string>

using namespace shell_fixture;

namespace {

class TypedTextStays : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* folder : {L"far", L"far\\away", L"far\\away\\down", L"far\\away\\down\\here"})
            files.AddFolder(folder);
        files.AddFolder(L"near");
        window = std::make_unique<MainWindow>();
        edit = reinterpret_cast<HWND>(SendMessageW(window->combo->Handle(), CBEM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(edit, nullptr);
        window->GoTo(files.Root());
        // Every node on the way is read in a slice of its own: the navigation ends some slices later.
        window->tree->SelectWithinMs = 0;
        ::SetFocus(edit);
        Application->ProcessMessages();
    }

    void Enter(const std::wstring& text) {
        SetWindowTextW(edit, text.c_str());
        SendMessageW(edit, EM_SETSEL, text.size(), text.size());
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageW(edit, WM_CHAR, L'\r', 1);
        PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
    }

    // Dispatches messages one at a time until the tree waits for a node on the way (false if the
    // navigation ended first).
    bool PumpUntilSelecting() {
        for (int i = 0; i < 10000 && !window->tree->Selecting(); ++i) {
            MSG message;
            if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                Sleep(1);
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return window->tree->Selecting();
    }

    // Typed into the edit as the keyboard types, at once.
    void Type(const std::wstring& text) {
        for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 1);
    }

    std::pair<DWORD, DWORD> Selection() const {
        DWORD start = 0, end = 0;
        SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        return {start, end};
    }

    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
    HWND edit = nullptr;
};

TEST_F(TypedTextStays, ALateNavigationLeavesWhatWasTypedSinceEnter) {
    const std::wstring farFolder = files.Path(L"far\\away\\down\\here");
    Enter(farFolder);
    ASSERT_TRUE(PumpUntilSelecting()) << "the navigation did not wait for a node";
    SendMessageW(edit, EM_SETSEL, 0, -1);
    Type(L"C:\\windo");
    SendMessageW(edit, EM_SETSEL, 3, 5); // and a part of it selected, as a user may
    ASSERT_TRUE(window->WaitListed());
    Application->ProcessMessages();
    EXPECT_EQ(window->PanesNotAt(farFolder), "") << "the navigation itself ends";
    EXPECT_EQ(U8(window->combo->Text()), "C:\\windo") << "what was typed stays";
    EXPECT_EQ(Selection(), std::make_pair(DWORD(3), DWORD(5))) << "and its selection";
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(TypedTextStays, ANavigationEndingOnTheTextOfItsEnterShowsTheFolder) {
    const std::wstring farFolder = files.Path(L"far\\away\\down\\here");
    Enter(farFolder);
    ASSERT_TRUE(PumpUntilSelecting());
    EXPECT_EQ(window->combo->Text(), farFolder) << "the text entered stays while the way is read";
    ASSERT_TRUE(window->WaitListed());
    Application->ProcessMessages();
    EXPECT_EQ(window->PanesNotAt(farFolder), "");
    EXPECT_EQ(U8(window->combo->Text()), "here");
    EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
}

TEST_F(TypedTextStays, AnEnterPressedMeanwhileGoesWhereItsTextSays) {
    const std::wstring nearFolder = files.Path(L"near");
    const struct {
        const char* what;
        std::wstring second; // entered while the first goes on; "" for the first's own text
        bool refused;
    } cases[] = {
        {"another folder", nearFolder, false},
        {"the same folder again", L"", false},
        {"a text refused", files.Path(L"nowhere"), true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A way of its own each time, read by none before.
        const std::wstring way = L"way" + std::to_wstring(++n);
        for (const wchar_t* below : {L"", L"\\a", L"\\a\\b"}) files.AddFolder(way + below);
        const std::wstring farFolder = files.Path(way + L"\\a\\b");
        const std::wstring second = c.second.empty() ? farFolder : c.second;
        ::SetFocus(edit);
        Enter(farFolder);
        ASSERT_TRUE(PumpUntilSelecting());
        SendMessageW(edit, EM_SETSEL, 0, -1);
        Type(second);
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageW(edit, WM_CHAR, L'\r', 1);
        PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
        PumpUntilQuiet();
        ASSERT_TRUE(window->WaitListed());
        PumpUntilQuiet();
        // A refused text does not stop the way already going on; the text stays to be mended.
        EXPECT_EQ(window->PanesNotAt(c.refused ? farFolder : second), "");
        EXPECT_EQ(U8(window->combo->Text()),
                  c.refused ? U8(second) : U8(window->combo->ItemText(window->combo->ItemIndex())));
        EXPECT_EQ(errors.messages.size(), c.refused ? 1u : 0u);
        errors.Clear();
    }
}

} // namespace
