// A file opened from the list goes to its type's default program, as in a fresh Wine prefix: the test
// prefix that tools/wine-run.sh makes must have the associations that Wine's set-up registers. A
// prefix made with mshtml left out had no .txt type, and a text file opened from the list failed with
// "Bad EXE format", the shell having tried to run the file itself.
#include "support/ShellFixture.h"

#include "handles.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <shlwapi.h>
#include <windows.h>

#include <cwctype>
#include <string>

using namespace shell_fixture;

namespace {

void CloseKernelHandle(HANDLE h) { CloseHandle(h); }
struct ProcessTag;
using unique_process = handles::unique_any<HANDLE, CloseKernelHandle, ProcessTag>;

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = wchar_t(std::towlower(c));
    return text;
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(FileAssociation, ATextFilesOpenVerbNamesNotepad) {
    wchar_t program[MAX_PATH] = L"";
    DWORD size = MAX_PATH;
    HRESULT hr = AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_EXECUTABLE, L".txt", L"open", program, &size);
    ASSERT_EQ(hr, S_OK) << "the prefix has no program for .txt files";
    EXPECT_TRUE(EndsWith(Lower(program), L"\\notepad.exe")) << U8(program);
}

// As the list opens a file: by its identifier list. The program is ended at once, so no window stays.
TEST(FileAssociation, ATextFileOpenedByItsIdListStartsNotepad) {
    TempTree files;
    files.AddFile(L"notes.txt", "a line of text\r\n");
    AbsolutePidl item = PidlOf(files.Path(L"notes.txt"));

    SHELLEXECUTEINFOW info{sizeof(info)};
    info.fMask = SEE_MASK_IDLIST | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS;
    info.lpIDList = const_cast<PIDLIST_ABSOLUTE>(item.get());
    info.nShow = SW_SHOWMINNOACTIVE;
    BOOL started = ShellExecuteExW(&info);
    DWORD error = started ? 0 : GetLastError();
    unique_process process(info.hProcess);
    ASSERT_TRUE(started) << "ShellExecuteEx failed: " << U8(SystemMessage(HRESULT_FROM_WIN32(error)));
    ASSERT_TRUE(process) << "the shell opened the file without starting a program";

    wchar_t image[MAX_PATH] = L"";
    DWORD length = MAX_PATH;
    BOOL named = QueryFullProcessImageNameW(process.get(), 0, image, &length);
    TerminateProcess(process.get(), 0);
    WaitForSingleObject(process.get(), 10000);
    ASSERT_TRUE(named);
    EXPECT_TRUE(EndsWith(Lower(image), L"\\notepad.exe")) << U8(image);
}

} // namespace
