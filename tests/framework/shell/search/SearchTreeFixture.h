// What the search's tests share: a link made as the platform can make it, and what a walk met.
#pragma once

#include "search/tree_walker.h"
#include "support/ShellFixture.h"

#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace search_fixture {

// A symbolic link to a folder at `link`, its target `target` as the link holds it (relative to the
// link's folder, "..", say). Under Wine, CreateSymbolicLinkW says it made one and makes nothing
// (tests/wine/create_symbolic_link): the link is then made on the Unix side, by ln through the Z:
// drive. False when neither made one.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target);

// Every entry a walk met, by its path below the root.
struct Met final : WalkVisitor {
    explicit Met(std::wstring rootPath) : root(std::move(rootPath)) {}
    void Folder(const std::wstring& path) override { folder = path; }
    void Entry(std::wstring_view name, const FolderEntries::Entry& entry) override;

    std::wstring root;
    std::wstring folder;
    std::vector<std::wstring> entries; // in the order met
    std::set<std::wstring> links;      // met as reparse points
};

} // namespace search_fixture
