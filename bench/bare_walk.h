// The floor a search is measured against: every entry below a folder met once, with large fetches,
// hidden entries and links left out, nothing done with what is met. For the search's benches.
#pragma once

#include "core/file_system_path.h"

#include <windows.h>

#include <string>
#include <vector>

inline size_t BareWalk(const std::wstring& root) {
    size_t entries = 0;
    std::vector<std::wstring> pending{root};
    while (!pending.empty()) {
        const std::wstring folder = std::move(pending.back());
        pending.pop_back();
        WIN32_FIND_DATAW data;
        HANDLE search = FindFirstFileExW(JoinPath(ExactPath(folder), L"*").c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            const wchar_t* name = data.cFileName;
            if ((name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))) ||
                (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
                continue;
            ++entries;
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                pending.push_back(JoinPath(folder, name));
        } while (FindNextFileW(search, &data));
        FindClose(search);
    }
    return entries;
}
