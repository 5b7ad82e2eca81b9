// Wine's CopyFileExW, in a program of its own: nothing of Folvane's. On Windows the progress routine is
// called as the bytes go (and at once with CALLBACK_STREAM_SWITCH), PROGRESS_CANCEL or the cancel flag
// stops the copy with ERROR_REQUEST_ABORTED and removes the part copied. Under Wine 8 the routine is
// never called and the flag is never read: the copy runs to its end whatever is asked. The transfer
// engine (framework/shell/commands/transfer/file_copy.cpp) copies a big file under Wine with a loop of
// its own, which looks at Cancel between its blocks. Prints, under Wine 8:
//   copied: 1, progress routine called 0 times
//   cancelled by the routine: 1 (error 0), the copy left: yes
//   cancelled by the flag: 1 (error 0), the copy left: yes
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
int calls = 0;
bool cancelInRoutine = false;

DWORD CALLBACK Progress(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE,
                        HANDLE, LPVOID) {
    ++calls;
    return cancelInRoutine ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

bool There(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
} // namespace

int wmain() {
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    const std::wstring source = std::wstring(temp) + L"copy_file_progress.bin",
                       copy = std::wstring(temp) + L"copy_file_progress copy.bin";
    HANDLE file = CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::vector<char> block(1 << 20, 'x');
    DWORD written = 0;
    for (int i = 0; i < 8; ++i) WriteFile(file, block.data(), DWORD(block.size()), &written, nullptr);
    CloseHandle(file);

    BOOL cancel = FALSE;
    BOOL done = CopyFileExW(source.c_str(), copy.c_str(), Progress, nullptr, &cancel, 0);
    std::printf("copied: %d, progress routine called %d times\n", done, calls);
    DeleteFileW(copy.c_str());

    cancelInRoutine = true;
    done = CopyFileExW(source.c_str(), copy.c_str(), Progress, nullptr, &cancel, 0);
    std::printf("cancelled by the routine: %d (error %lu), the copy left: %s\n", done,
                done ? 0 : GetLastError(), There(copy) ? "yes" : "no");
    DeleteFileW(copy.c_str());

    cancelInRoutine = false;
    cancel = TRUE;
    done = CopyFileExW(source.c_str(), copy.c_str(), Progress, nullptr, &cancel, 0);
    std::printf("cancelled by the flag: %d (error %lu), the copy left: %s\n", done, done ? 0 : GetLastError(),
                There(copy) ? "yes" : "no");
    DeleteFileW(copy.c_str());
    DeleteFileW(source.c_str());
    return 0;
}
