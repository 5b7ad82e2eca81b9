// The box in which the application shows a message: whatever the message (one word of 32,767
// characters, thousands of lines), no wider than 640 pixels at 96 DPI and no taller than the screen,
// since a box off the screen cannot be read or dismissed.
#include "application.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

RECT g_box{};
bool g_seen = false;

BOOL CALLBACK FindBox(HWND window, LPARAM) {
    wchar_t name[16] = L"";
    GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    GetWindowRect(window, &g_box);
    g_seen = true;
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return FALSE;
}

// Runs inside the box's own message loop.
void CALLBACK LookAtTheBox(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_seen) EnumThreadWindows(GetCurrentThreadId(), FindBox, 0);
}

TEST(ShowException, TheBoxFitsTheScreenWhateverTheMessage) {
    std::wstring lines;
    for (int i = 0; i < 3000; ++i) lines += L"line " + std::to_wstring(i) + L"\n";
    const struct {
        const char* what;
        std::wstring message;
    } cases[] = {
        {"one word of 32,767 characters", std::wstring(32767, L'x')},
        {"3,000 lines", lines},
    };
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_seen = false;
        UINT_PTR timer = SetTimer(nullptr, 0, 100, LookAtTheBox);
        Application->ShowException(c.message);
        KillTimer(nullptr, timer);
        ASSERT_TRUE(g_seen) << "no box";
        EXPECT_LE(g_box.right - g_box.left, MulDiv(640, dpi, 96));
        EXPECT_LE(g_box.bottom - g_box.top, GetSystemMetrics(SM_CYSCREEN));
        EXPECT_GE(g_box.left, 0);
        EXPECT_GE(g_box.top, 0);
    }
}

} // namespace
