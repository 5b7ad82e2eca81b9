// A directory read a block of entries at a time gives what FindFirstFile and FindNextFile give, over
// many blocks, however its first block (read by a worker) is waited for; a reader let go while that
// block is read frees what it held once the worker is done; a directory not there is told as
// FindFirstFile tells it.
#include "support/ShellFixture.h"

#include "error.h"
#include "reading/directory_entries.h"
#include "reading/slice_pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using namespace shell_fixture;

namespace {

// What a listing keeps of an entry.
using Entry = std::tuple<std::wstring, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD>;

Entry Of(const WIN32_FIND_DATAW& data) {
    return {data.cFileName,
            data.dwFileAttributes,
            data.nFileSizeHigh,
            data.nFileSizeLow,
            data.ftLastWriteTime.dwLowDateTime,
            data.ftLastWriteTime.dwHighDateTime,
            data.ftCreationTime.dwLowDateTime,
            data.ftCreationTime.dwHighDateTime};
}

std::vector<Entry> ByFindNextFile(const std::wstring& folder) {
    std::vector<Entry> entries;
    WIN32_FIND_DATAW data{};
    HANDLE search = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                     nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do entries.push_back(Of(data));
    while (FindNextFileW(search, &data));
    FindClose(search);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// polled: the first block is waited for as a window's slices wait, a deadline already past at a time.
std::vector<Entry> ByBlocks(const std::wstring& folder, bool polled = false) {
    std::vector<Entry> entries;
    DirectoryEntries directory(folder, L"Listing the folder");
    while (polled && !directory.FirstBlockIn(SliceClockMs())) Sleep(1);
    WIN32_FIND_DATAW data{};
    while (directory.Next(data)) entries.push_back(Of(data));
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST(DirectoryEntries, GiveWhatFindNextFileGivesOverManyBlocks) {
    TempTree tree;
    // Long names, so that the entries fill more blocks than are read ahead (some 1.2 MB); files of sizes
    // of their own, folders, hidden entries, and names that are not ASCII.
    const std::wstring padding(200, L'x');
    for (int i = 0; i < 2400; ++i) {
        const std::wstring name = std::to_wstring(i) + padding;
        if (i % 10 == 0) tree.AddFolder(name, i % 20 == 0);
        else tree.AddFile(name + L".txt", std::string(size_t(i), 'a'), i % 7 == 0);
    }
    tree.AddFile(L"r\u00e9sum\u00e9 \u65e5\u672c.txt", "x");
    const std::vector<Entry> expected = ByFindNextFile(tree.Root());
    ASSERT_EQ(expected.size(), 2403u); // with "." and ".."
    EXPECT_EQ(ByBlocks(tree.Root()), expected);
    EXPECT_EQ(ByBlocks(tree.Root(), true), expected);

    // Readers let go at once, their first blocks still being read or not, and after a first entry, the
    // worker waiting for room to read ahead: what they shared with the worker goes once it stops.
    for (int i = 0; i < 20; ++i) DirectoryEntries(tree.Root(), L"Listing the folder");
    for (int i = 0; i < 5; ++i) {
        DirectoryEntries directory(tree.Root(), L"Listing the folder");
        WIN32_FIND_DATAW data{};
        EXPECT_TRUE(directory.Next(data));
        Sleep(50);
    }
    for (int wait = 0; wait < 500 && DirectoryEntries::ReadingsHeld() > 0; ++wait) Sleep(10);
    EXPECT_EQ(DirectoryEntries::ReadingsHeld(), 0);
}

TEST(DirectoryEntries, AFolderNotThereIsToldAsFindFirstFileTellsIt) {
    TempTree tree;
    tree.AddFolder(L"empty");
    EXPECT_EQ(ByBlocks(tree.Path(L"empty")), ByFindNextFile(tree.Path(L"empty")));
    for (const std::wstring& gone : {tree.Path(L"gone"), tree.Path(L"gone\\deeper")}) {
        try {
            DirectoryEntries directory(gone, L"Listing the folder");
            ADD_FAILURE() << "read a folder not there";
        } catch (const EOSError& error) {
            EXPECT_EQ(error.Code(), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
            EXPECT_NE(error.Message().find(gone), std::wstring::npos);
        }
    }
}

} // namespace
