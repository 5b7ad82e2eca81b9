// Wine's fault in shaping text, in a program of its own: a plain EDIT window, nothing of Folvane's,
// given a text as hexadecimal code points, for example `edit_shaping_fault 654 636` (an Arabic hamza
// above, then the letter dad). Under Wine 8 the window dies in GPOS_apply_MarkToLigature, reading the
// glyph before the first one. With --guarded it first puts Folvane's edit shaping guard in place, and
// lives. It exits 0 when the window has shown the text, and with the fault's code when it died.
#include "edit_shaping_guard.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    // The fault's code as the exit code, without Wine's crash debugger.
    SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* fault) -> LONG {
        std::printf("died: exception %08lx\n", fault->ExceptionRecord->ExceptionCode);
        std::fflush(stdout);
        ExitProcess(fault->ExceptionRecord->ExceptionCode);
    });
    std::wstring text;
    bool guarded = false;
    for (int i = 1; i < argc; ++i) {
        if (std::wcscmp(argv[i], L"--guarded") == 0) guarded = true;
        else text += wchar_t(std::wcstoul(argv[i], nullptr, 16));
    }
    if (guarded && !edit_shaping_guard::Install()) {
        std::printf("the guard is not in place (not under Wine?)\n");
        return 2;
    }
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 80, nullptr,
                                nullptr, nullptr, nullptr);
    if (!edit) return 3;
    SetWindowTextW(edit, text.c_str());
    UpdateWindow(edit);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    std::printf("shown\n");
    DestroyWindow(edit);
    return 0;
}
