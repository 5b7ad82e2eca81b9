// Wine's shell gives wrong texts for the details of big files, old files and big drives, in a program
// of its own: nothing of Folvane's. It makes a folder in the temp folder holding files of set sizes
// (5 GiB and 123,456,789,012 bytes among them, sparse, so no disk is used) and dates (1970 among
// them), and prints for each what the shell's IShellFolder2::GetDetailsOf says of its size and date
// beside what the file system says; then the same for My Computer's drives beside GetDiskFreeSpaceExW.
// Under Wine 8 a size wraps at 4 GiB (5 GiB reads "1,048,576 KB"); a date before 1980 reads
// "1/1/1601 12:00 AM", and for an item parsed with its find data (as the list makes its items) a time
// from whatever the stack held ("1/1/1601 12:02 AM" here; in the list, the date of the row drawn just
// before); and a drive's sizes wrap at 32 bits (252 GB reads "3.97 GB"): which is
// why the list shows a file-system item's size and date, and a drive's space, from its own record
// (list/detail_values.h). It exits 1 when any text of the shell's is wrong, 0 when all are right.
#include <shlobj.h>
#include <shlwapi.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
std::wstring TextOf(STRRET& text, PCUITEMID_CHILD child) {
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(StrRetToBufW(&text, child, buffer, MAX_PATH))) return L"(no text)";
    return buffer;
}

// The shell's text for an item in a column, from a STRRET filled beforehand with a mark, so that a
// call that succeeds and writes nothing shows.
std::wstring ShellText(IShellFolder2* folder, PCUITEMID_CHILD child, UINT column) {
    SHELLDETAILS details{};
    details.str.uType = STRRET_CSTR;
    lstrcpyA(details.str.cStr, "(left as it was)");
    const HRESULT result = folder->GetDetailsOf(child, column, &details);
    if (FAILED(result)) return L"(failed)";
    return TextOf(details.str, child);
}

UINT ColumnTitled(IShellFolder2* folder, const wchar_t* title) {
    for (UINT column = 0; column < 32; ++column) {
        SHELLDETAILS header{};
        if (FAILED(folder->GetDetailsOf(nullptr, column, &header))) break;
        if (TextOf(header.str, nullptr) == title) return column;
    }
    return UINT(-1);
}

IShellFolder2* FolderOf(const wchar_t* parsingName) {
    IShellFolder* desktop = nullptr;
    PIDLIST_ABSOLUTE pidl = nullptr;
    IShellFolder2* folder = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)) ||
        FAILED(SHParseDisplayName(parsingName, nullptr, &pidl, 0, nullptr)) ||
        FAILED(desktop->BindToObject(pidl, nullptr, IID_PPV_ARGS(&folder))))
        return nullptr;
    return folder;
}

// A file of that size (sparse: its end is set, nothing written), or a folder for a size of -1, written
// in the middle of that year.
bool MakeEntry(const std::wstring& path, ULONGLONG size, WORD year) {
    const bool folder = size == ULONGLONG(-1);
    if (folder && !CreateDirectoryW(path.c_str(), nullptr)) return false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, folder ? OPEN_EXISTING : CREATE_ALWAYS,
                              folder ? FILE_FLAG_BACKUP_SEMANTICS : 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end{};
    end.QuadPart = LONGLONG(size);
    bool made = folder || (SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = 6;
    time.wDay = 15;
    time.wHour = 12;
    FILETIME written{};
    made = made && SystemTimeToFileTime(&time, &written) && SetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    return made;
}

// The find data an item is parsed with, as a program that reads the directory itself hands it over
// (STR_FILE_SYS_BIND_DATA), so that the shell does not ask the disk again.
class FindData final : public IFileSystemBindData {
public:
    explicit FindData(const WIN32_FIND_DATAW& data) : m_data(data) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = iid == IID_IUnknown || iid == IID_IFileSystemBindData ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE SetFindData(const WIN32_FIND_DATAW* data) override {
        m_data = *data;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFindData(WIN32_FIND_DATAW* data) override {
        *data = m_data;
        return S_OK;
    }

private:
    WIN32_FIND_DATAW m_data;
};

// The shell's date for an entry parsed with its find data, asked right after the date of another entry.
std::wstring DateAfter(IShellFolder2* folder, UINT dateColumn, const std::wstring& root,
                       const wchar_t* before, const wchar_t* name) {
    std::wstring text;
    for (const wchar_t* leaf : {before, name}) {
        WIN32_FIND_DATAW data{};
        HANDLE search = FindFirstFileW((root + L"\\" + leaf).c_str(), &data);
        if (search == INVALID_HANDLE_VALUE) return L"(not found)";
        FindClose(search);
        FindData held(data);
        IBindCtx* bind = nullptr;
        CreateBindCtx(0, &bind);
        bind->RegisterObjectParam(const_cast<wchar_t*>(STR_FILE_SYS_BIND_DATA), &held);
        PIDLIST_RELATIVE child = nullptr;
        const HRESULT parsed =
            folder->ParseDisplayName(nullptr, bind, data.cFileName, nullptr, &child, nullptr);
        bind->Release();
        if (FAILED(parsed)) return L"(not parsed)";
        SHELLDETAILS details{};
        text = SUCCEEDED(folder->GetDetailsOf(PCUITEMID_CHILD(child), dateColumn, &details))
                   ? TextOf(details.str, PCUITEMID_CHILD(child))
                   : L"(failed)";
        CoTaskMemFree(child);
    }
    return text;
}

std::wstring LocalDate(const FILETIME& utc) {
    FILETIME local{};
    SYSTEMTIME time{};
    FileTimeToLocalFileTime(&utc, &local);
    FileTimeToSystemTime(&local, &time);
    wchar_t date[64] = {}, clock[64] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, 64);
    GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock, 64);
    return std::wstring(date) + L" " + clock;
}
} // namespace

int wmain() {
    CoInitialize(nullptr);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"shell_detail_texts";
    CreateDirectoryW(root.c_str(), nullptr);
    struct File {
        const wchar_t* name;
        ULONGLONG size;
        WORD year;
    };
    const File made[] = {
        {L"empty", 0, 2010},
        {L"one byte", 1, 2010},
        {L"a kilobyte and one", 1025, 2010},
        {L"a million", 1234567, 2010},
        {L"four gigabytes less one", 0xffffffffull, 2010},
        {L"five gigabytes", 5ull << 30, 2010},
        {L"123,456,789,012 bytes", 123456789012ull, 2010},
        {L"dated 1970", 10, 1970},
        {L"dated 1979", 10, 1979},
        {L"dated 1980", 10, 1980},
        {L"folder dated 2010", ULONGLONG(-1), 2010},
        {L"folder dated 1970", ULONGLONG(-1), 1970},
    };
    for (const File& file : made)
        if (!MakeEntry(root + L"\\" + file.name, file.size, file.year))
            std::printf("could not make %ls (error %lu)\n", file.name, GetLastError());

    int status = 0;
    IShellFolder2* folder = FolderOf(root.c_str());
    if (!folder) return 3;
    const UINT sizeColumn = ColumnTitled(folder, L"Size"), dateColumn = ColumnTitled(folder, L"Modified");
    std::printf("size column %u, date column %u\n", sizeColumn, dateColumn);
    IEnumIDList* items = nullptr;
    if (folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items) != S_OK) return 3;
    for (PITEMID_CHILD child = nullptr; items->Next(1, &child, nullptr) == S_OK;) {
        STRRET name{};
        folder->GetDisplayNameOf(child, SHGDN_INFOLDER | SHGDN_FORPARSING, &name);
        const std::wstring leaf = TextOf(name, child);
        WIN32_FILE_ATTRIBUTE_DATA data{};
        GetFileAttributesExW((root + L"\\" + leaf).c_str(), GetFileExInfoStandard, &data);
        const ULONGLONG size = (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        wchar_t kilobytes[64] = {};
        const bool isFolder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        if (!isFolder) StrFormatKBSizeW(LONGLONG(size), kilobytes, 64);
        const std::wstring shellSize = ShellText(folder, child, sizeColumn);
        const std::wstring shellDate = ShellText(folder, child, dateColumn);
        const std::wstring date = LocalDate(data.ftLastWriteTime);
        const bool right = shellSize == kilobytes && shellDate == date;
        if (!right) status = 1;
        std::printf(
            "%-24ls %15llu bytes: shell \"%ls\", \"%ls\"; StrFormatKBSize \"%ls\", own date \"%ls\"%s\n",
            leaf.c_str(), size, shellSize.c_str(), shellDate.c_str(), kilobytes, date.c_str(),
            right ? "" : "  <- wrong");
        CoTaskMemFree(child);
    }
    items->Release();
    // Parsed with its find data, an entry dated 1970 is given the date of the entry asked before it.
    for (const wchar_t* old : {L"dated 1970", L"folder dated 1970"}) {
        const std::wstring after2010 = DateAfter(folder, dateColumn, root, L"a million", old);
        const std::wstring after1980 = DateAfter(folder, dateColumn, root, L"dated 1980", old);
        WIN32_FILE_ATTRIBUTE_DATA data{};
        GetFileAttributesExW((root + L"\\" + old).c_str(), GetFileExInfoStandard, &data);
        const std::wstring date = LocalDate(data.ftLastWriteTime);
        const bool right = after2010 == date && after1980 == date;
        if (!right) status = 1;
        std::printf("%ls parsed with its find data: shell \"%ls\" after a file of 2010, \"%ls\" after one of "
                    "1980; own date \"%ls\"%s\n",
                    old, after2010.c_str(), after1980.c_str(), date.c_str(), right ? "" : "  <- wrong");
    }
    folder->Release();

    IShellFolder2* computer = FolderOf(L"::{20d04fe0-3aea-1069-a2d8-08002b30309d}");
    if (!computer) return 3;
    const UINT totalColumn = ColumnTitled(computer, L"Size"),
               freeColumn = ColumnTitled(computer, L"Size available");
    std::printf("My Computer: total column %u, free column %u; columns:", totalColumn, freeColumn);
    for (UINT column = 0; column < 32; ++column) {
        SHELLDETAILS header{};
        if (FAILED(computer->GetDetailsOf(nullptr, column, &header))) break;
        SHCOLUMNID key{};
        const bool mapped = SUCCEEDED(computer->MapColumnToSCID(column, &key));
        std::printf(" \"%ls\"%s", TextOf(header.str, nullptr).c_str(), mapped ? " (mapped)" : "");
    }
    std::printf("\n");
    if (computer->EnumObjects(nullptr, SHCONTF_FOLDERS, &items) != S_OK) return 3;
    for (PITEMID_CHILD child = nullptr; items->Next(1, &child, nullptr) == S_OK;) {
        STRRET name{};
        computer->GetDisplayNameOf(child, SHGDN_FORPARSING, &name);
        const std::wstring path = TextOf(name, child);
        ULARGE_INTEGER available{}, total{}, free{};
        if (path.size() < 2 || path[1] != L':' ||
            !GetDiskFreeSpaceExW(path.c_str(), &available, &total, &free)) {
            CoTaskMemFree(child);
            continue;
        }
        wchar_t totalText[64] = {}, freeText[64] = {};
        StrFormatByteSizeW(LONGLONG(total.QuadPart), totalText, 64);
        StrFormatByteSizeW(LONGLONG(free.QuadPart), freeText, 64);
        const std::wstring shellTotal =
            totalColumn == UINT(-1) ? L"" : ShellText(computer, child, totalColumn);
        const std::wstring shellFree = freeColumn == UINT(-1) ? L"" : ShellText(computer, child, freeColumn);
        wchar_t cutTotal[64] = {}, cutFree[64] = {};
        StrFormatByteSizeW(LONGLONG(total.LowPart), cutTotal, 64);
        StrFormatByteSizeW(LONGLONG(free.LowPart), cutFree, 64);
        std::printf("  cut to 32 bits: \"%ls\", \"%ls\"\n", cutTotal, cutFree);
        const bool right = shellTotal == totalText && shellFree == freeText;
        if (!right) status = 1;
        std::printf(
            "%ls %llu bytes, %llu free: shell \"%ls\", \"%ls\"; StrFormatByteSize \"%ls\", \"%ls\"%s\n",
            path.c_str(), total.QuadPart, free.QuadPart, shellTotal.c_str(), shellFree.c_str(), totalText,
            freeText, right ? "" : "  <- wrong");
        CoTaskMemFree(child);
    }
    items->Release();
    computer->Release();
    for (const File& file : made)
        if (!DeleteFileW((root + L"\\" + file.name).c_str()))
            RemoveDirectoryW((root + L"\\" + file.name).c_str());
    RemoveDirectoryW(root.c_str());
    std::printf(status ? "the shell's texts are wrong\n" : "the shell's texts are right\n");
    return status;
}
