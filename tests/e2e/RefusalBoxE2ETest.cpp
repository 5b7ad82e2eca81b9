// Folvane.exe from outside: whatever is typed into its location box, the message that refuses it is
// one a user can read and dismiss: a box no wider than 640 pixels at 96 DPI, no taller than the
// screen, on the screen, that names the text typed by both its ends.
#include "Driver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace e2e;

TEST(RefusalBox, FitsTheScreenWhateverIsTyped) {
    const std::wstring exe = FolvaneExePath();
    ASSERT_FALSE(exe.empty()) << "FOLVANE_EXE is not set";
    FolvaneDriver driver;
    std::wstring error;
    ASSERT_TRUE(driver.Start(exe, SW_SHOWNORMAL, error)) << Utf8(error);
    HWND window = driver.WaitForWindow(L"TForm1");
    ASSERT_NE(window, nullptr);
    HWND combo = FirstChildOfClass(window, L"ComboBoxEx32");
    ASSERT_NE(combo, nullptr);
    HWND edit = FirstChildOfClass(combo, L"Edit");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ReadPanes(window).Filled(); }, kStartTimeoutMs));

    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const RECT desktop{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const struct {
        const char* what;
        std::wstring typed, shown; // shown: a part the message must hold
    } cases[] = {
        {"32,767 characters", std::wstring(32760, L'x') + L"-end", L"xxxx-end"},
        {"a long network path", L"\\\\server\\" + std::wstring(3000, L's') + L"\\share", L"\\\\server\\"},
        {"a long text with spaces", std::wstring(L"C:\\a folder ").append(6000, L'w') + L" end", L"end\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessageTimeoutW(edit, WM_SETTEXT, 0, LPARAM(c.typed.c_str()), SMTO_ABORTIFHUNG, 5000, nullptr);
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
        HWND box = driver.WaitForWindow(L"#32770", 20000);
        ASSERT_NE(box, nullptr) << "no message box";
        std::wstring text;
        WaitUntil([&] { return !(text = DialogText(box)).empty(); }, 5000);
        SCOPED_TRACE("the box says: " + Utf8(text.substr(0, 300)));
        // The lines as the program broke them, joined again (a line broken at a space loses it).
        std::wstring joined;
        for (wchar_t ch : text)
            if (ch != L'\n' && ch != L'\r') joined += ch;
        text = joined;
        EXPECT_EQ(text.find(L"Cannot go"), 0u);
        EXPECT_NE(text.find(c.shown), std::wstring::npos);
        RECT at{};
        GetWindowRect(box, &at);
        EXPECT_LE(at.right - at.left, MulDiv(640, dpi, 96)) << "wide";
        EXPECT_LE(at.bottom - at.top, desktop.bottom) << "tall";
        EXPECT_GE(at.left, desktop.left);
        EXPECT_GE(at.top, desktop.top);
        EXPECT_LE(at.right, desktop.right);
        EXPECT_LE(at.bottom, desktop.bottom);
        HWND ok = DialogButton(box, IDOK);
        ASSERT_NE(ok, nullptr);
        PostMessageW(ok, BM_CLICK, 0, 0);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000));
    }
    ASSERT_TRUE(driver.PostClose(window));
    std::optional<DWORD> code = driver.WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0u);
}

} // namespace
