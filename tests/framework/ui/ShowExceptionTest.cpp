// The box in which the application shows a message: whatever the message (one word of 32,767
// characters, thousands of lines), no wider than 640 pixels at 96 DPI and no taller than the screen,
// since a box off the screen cannot be read or dismissed.
#include "application.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

namespace {

RECT g_box{};
bool g_seen = false;
// The box's text control, and the widest of its lines as it draws them, with the room it has.
int g_widestLine = 0, g_room = 0;

int WidestLineOf(HWND text) {
    const int length = GetWindowTextLengthW(text);
    std::wstring shown(size_t(length) + 1, L'\0');
    shown.resize(size_t(GetWindowTextW(text, shown.data(), length + 1)));
    HDC dc = GetDC(text);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(text, WM_GETFONT, 0, 0)));
    int widest = 0;
    for (size_t start = 0; start <= shown.size();) {
        size_t end = shown.find(L'\n', start);
        if (end == std::wstring::npos) end = shown.size();
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, shown.c_str() + start, int(end - start), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        widest = std::max(widest, int(r.right - r.left));
        start = end + 1;
    }
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    return widest;
}

BOOL CALLBACK FindText(HWND child, LPARAM) {
    wchar_t name[16] = L"";
    GetClassNameW(child, name, 16);
    // The message's text control is the widest static of the box (the icon is one too).
    if (std::wstring(name) != L"Static" || GetWindowTextLengthW(child) == 0) return TRUE;
    RECT r{};
    GetClientRect(child, &r);
    g_room = int(r.right);
    g_widestLine = WidestLineOf(child);
    return FALSE;
}

BOOL CALLBACK FindBox(HWND window, LPARAM) {
    wchar_t name[16] = L"";
    GetClassNameW(window, name, 16);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    GetWindowRect(window, &g_box);
    EnumChildWindows(window, FindText, 0);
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
        // Letters the message font may not have, drawn from a font of their own, wider.
        {"a name of 256 wide letters, then the figure",
         L"Renaming \"" + std::wstring(256, L'\xFF37') +
             L"\" failed: the name has 256 characters, 1 more than "
             L"the 255 a name can have."},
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
        EXPECT_LE(g_widestLine, g_room) << "a line is cut at the box's edge";
    }
}

} // namespace
