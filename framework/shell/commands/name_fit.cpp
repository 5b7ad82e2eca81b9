/*
 * Tells, in words that give the count, why a name in a file-system folder would not stay the name
 * asked for: too long on its own, ending in a dot or space, or making its own path or a path
 * inside it too long. DeepestBelow walks a folder to measure how far its items reach below it,
 * NameMisfit weighs that against the joined path, and CheckNameFits turns any misfit into an
 * Exception.
 */
#include "commands/name_fit.h"

#include "core/file_system_path.h"
#include "error.h"
#include "handles.h"

#include <windows.h>

#include <algorithm>
#include <vector>

std::wstring NameMisfit(const std::wstring& folderPath, const std::wstring& name, size_t deepestBelow) {
    if (!name.empty() && (name.back() == L'.' || name.back() == L' '))
        return L"a name cannot end with a dot or a space, which the system would drop";
    // A 300-character name gives "the name has 300 characters, 45 more than the 255 a name can
    // have".
    if (name.size() > kLongestName)
        return L"the name has " + std::to_wstring(name.size()) + L" characters, " +
               std::to_wstring(name.size() - kLongestName) + L" more than the " +
               std::to_wstring(kLongestName) + L" a name can have";
    const size_t own = JoinPath(folderPath, name).size(), longest = own + deepestBelow;
    if (longest <= kLongestShellPath) return {};
    const std::wstring over = std::to_wstring(longest) + L" characters, " +
                              std::to_wstring(longest - kLongestShellPath) + L" more than the " +
                              std::to_wstring(kLongestShellPath) + L" the shell can open";
    // When the item's own path fits but the deepest path under it does not, the message lays the
    // fault on an item inside it.
    if (own <= kLongestShellPath) return L"the path of an item inside it would have " + over;
    return L"its path would have " + over;
}

size_t DeepestBelow(const std::wstring& path) {
    // Depth first, with a stack of its own: a deep tree must not take the stack with it.
    size_t deepest = 0;
    std::vector<std::wstring> folders{path};
    while (!folders.empty()) {
        const std::wstring folder = std::move(folders.back());
        folders.pop_back();
        WIN32_FIND_DATAW found;
        handles::unique_hfind search =
            handles::adopt_find(FindFirstFileW(ExactPath(JoinPath(folder, L"*")).c_str(), &found));
        if (!search) continue;
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring inner = JoinPath(folder, name);
            // Measured from the starting path, so this is how much longer an inner path is; min
            // keeps the subtraction from wrapping below zero.
            deepest = std::max(deepest, inner.size() - std::min(inner.size(), path.size()));
            // Reparse points are counted but not entered, so a link back to a folder above cannot
            // keep the walk going round.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                folders.push_back(inner);
        } while (FindNextFileW(search.get(), &found));
    }
    return deepest;
}

void CheckNameFits(const std::wstring& what, const std::wstring& folderPath, const std::wstring& name,
                   size_t deepestBelow) {
    std::wstring misfit = NameMisfit(folderPath, name, deepestBelow);
    if (!misfit.empty()) throw Exception(what + L" failed: " + misfit + L".");
}
