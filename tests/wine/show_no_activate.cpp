// Wine's SW_SHOWNOACTIVATE under a window manager, in a program of its own: nothing of Folvane's. On
// Windows a top-level window shown with SW_SHOWNOACTIVATE comes up without taking the foreground: the
// window the user is typing into keeps the keys. Under Wine 8 with a window manager (openbox here) the
// new window becomes the foreground window all the same, and what the user types next goes to it. A
// window with WS_EX_NOACTIVATE is left alone. The progress window (commands/progress/) is made with
// WS_EX_NOACTIVATE under Wine for that: it comes up while the user browses and types. Prints, under
// Wine 8 with openbox:
//   plain: the window shown is the foreground window: 1, the main window still: 0
//   WS_EX_NOACTIVATE: the window shown is the foreground window: 0, the main window still: 1
#include <windows.h>

#include <cstdio>

namespace {
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

void Pump(DWORD milliseconds) {
    const DWORD end = GetTickCount() + milliseconds;
    MSG message;
    while (GetTickCount() < end) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        Sleep(10);
    }
}
} // namespace

int wmain() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ShowNoActivate";
    windowClass.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    RegisterClassW(&windowClass);
    HWND main = CreateWindowExW(0, L"ShowNoActivate", L"main", WS_OVERLAPPEDWINDOW, 50, 50, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
    ShowWindow(main, SW_SHOW);
    SetForegroundWindow(main);
    Pump(800);
    const struct {
        const char* what;
        DWORD exStyle;
    } cases[] = {{"plain", 0}, {"WS_EX_NOACTIVATE", WS_EX_NOACTIVATE}};
    for (const auto& c : cases) {
        HWND shown = CreateWindowExW(c.exStyle, L"ShowNoActivate", L"shown", WS_OVERLAPPEDWINDOW, 500, 50,
                                     300, 100, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(shown, SW_SHOWNOACTIVATE);
        Pump(1000);
        std::printf("%s: the window shown is the foreground window: %d, the main window still: %d\n", c.what,
                    GetForegroundWindow() == shown, GetForegroundWindow() == main);
        DestroyWindow(shown);
        SetForegroundWindow(main);
        Pump(800);
    }
    DestroyWindow(main);
    return 0;
}
