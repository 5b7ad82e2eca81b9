// Wine's SHCreateDirectoryExW given an owner window, in a program of its own: nothing of Folvane's. On
// Windows a failure with a window shows the shell's own message and answers ERROR_CANCELLED. Under Wine 8
// it answers ERROR_CANCELLED (1223) for every failure but ERROR_ALREADY_EXISTS and shows nothing, so
// nobody is told why; without a window it answers the failure itself. MakeNewFolder
// (framework/shell/commands/new_folder.cpp) asks again without a window under Wine. Prints, under Wine 8:
//   a name taken, with a window: 183
//   a name taken, without one: 183
//   a name no folder may have, with a window: 1223
//   a name no folder may have, without one: 123
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <string>

int wmain() {
    HWND window = CreateWindowExW(0, L"STATIC", L"create directory owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    const std::wstring taken = std::wstring(temp) + L"create_directory_owner";
    CreateDirectoryW(taken.c_str(), nullptr);
    const std::wstring bad = taken + L"\\bad<name";
    std::printf("a name taken, with a window: %d\n", SHCreateDirectoryExW(window, taken.c_str(), nullptr));
    std::printf("a name taken, without one: %d\n", SHCreateDirectoryExW(nullptr, taken.c_str(), nullptr));
    std::printf("a name no folder may have, with a window: %d\n",
                SHCreateDirectoryExW(window, bad.c_str(), nullptr));
    std::printf("a name no folder may have, without one: %d\n",
                SHCreateDirectoryExW(nullptr, bad.c_str(), nullptr));
    RemoveDirectoryW(taken.c_str());
    DestroyWindow(window);
    return 0;
}
