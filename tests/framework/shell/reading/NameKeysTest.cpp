// The keys a listing sorts a file-system folder's names by, against the folder's own CompareIDs asked
// here at run time: every pair of the names that sort hard, and of names that differ only where the
// rules of one platform or another differ, comes out in the same order; and a folder that orders
// otherwise is not sorted by the keys.
#include "support/ShellFixture.h"

#include "core/shell_folder.h"
#include "reading/file_system_listing.h"
#include "reading/name_keys.h"

#include <gtest/gtest.h>

#include <shlwapi.h>

#include <memory>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

int Sign(int value) { return (value > 0) - (value < 0); }

// Names of one kind that a sort by code points, by digits' values, with case, with punctuation counted
// or passed over, or by Unicode where the folder compares in the ANSI code page would each misplace; a
// line of names parted by "|" for each.
const wchar_t* const kHardNames[] = {
    L"readme|README|ReadMe.txt|Abc|\u0100bc|item000010.txt|item000009.txt|item00001.txt|ITEM000010.TXT",
    L"a2|a10|a02|a1b|a 2|A10",
    L"r\u00e9sum\u00e9|resume|R\u00e9sum\u00e9|r\u00e8sume|res-ume|resu'me|re_sume|ab\u0301",
    L"a-b|ab|a_b|a'b|a b|a.b|a,b|(a)|[a]|#a|~a|a~|a!",
    L"\u00df|ss|st|\u00e6|ae|af|\u0153|oe|\u00ff|\u00d0IR-3|Dir 3|dir_3",
    L"\u65e5\u672c|\u4e2d\u6587|\ud55c\uad6d|??|\u03b1\u03b2"};

struct Items {
    std::unique_ptr<TShellFolder> folder;
    std::vector<std::wstring> names;
    std::vector<ChildPidl> items;
};

// Items of a fresh folder for the names the fixture puts on disk, for kHardNames and for the characters
// of the ANSI code page, made from find data alone (so that names of one spelling in two cases, or with
// characters no file name may hold, can be had).
Items ItemsOfHardNames(const TempTree& tree) {
    AddNamesThatSortHard(tree);
    Items made;
    made.folder = TShellFolder::FromPidl(PidlOf(tree.Root()));
    for (const DiskEntry& entry : EntriesOnDisk(tree.Root())) made.names.push_back(entry.name);
    for (std::wstring line : kHardNames) {
        for (size_t bar; (bar = line.find(L'|')) != std::wstring::npos; line.erase(0, bar + 1))
            made.names.push_back(line.substr(0, bar));
        made.names.push_back(line);
    }
    // Every character of the ANSI code page, alone and inside a name (the path's separators aside).
    for (int byte = 0x20; byte <= 0xff; ++byte) {
        const char ansi[2] = {char(byte), 0};
        wchar_t wide[4] = {};
        if (byte == '\\' || byte == '/' || MultiByteToWideChar(CP_ACP, 0, ansi, 1, wide, 4) != 1) continue;
        made.names.push_back(wide);
        made.names.push_back(L"a" + std::wstring(wide) + L"b");
    }
    FileSystemListing listing(made.folder->ShellFolder(), tree.Root(), true);
    for (const std::wstring& name : made.names) {
        made.items.push_back(listing.ItemNamed(name));
        EXPECT_TRUE(made.items.back()) << U8(name);
    }
    return made;
}

TEST(NameKeys, OrderEveryPairOfHardNamesAsTheFoldersCompareIDs) {
    TempTree tree;
    const Items made = ItemsOfHardNames(tree);
    IShellFolder* folder = made.folder->ShellFolder();
    NameKeys keys;
    for (const std::wstring& name : made.names) keys.Add(name.c_str());
    ASSERT_TRUE(keys.Usable());
    ASSERT_EQ(keys.Count(), made.names.size());
    int ties = 0;
    for (uint32_t a = 0; a < made.names.size(); ++a)
        for (uint32_t b = 0; b < made.names.size(); ++b) {
            const int byKeys = Sign(keys.Compare(a, b));
            const int byFolder = Sign(CompareItems(folder, made.items[a].get(), made.items[b].get()));
            // Two names of one key are left to the folder: under Wine it finds them equal too.
            if (byKeys == 0 && a != b) ++ties;
            EXPECT_EQ(byKeys, byFolder) << U8(made.names[a]) << " against " << U8(made.names[b]);
        }
    EXPECT_GT(ties, 0) << "no two names of one key (the cases of one name) were compared";
    // One name alone gives the same key as among others.
    EXPECT_EQ(NameKeys::KeyOf(L"a10"), NameKeys::KeyOf(L"A10"));
    EXPECT_LT(NameKeys::KeyOf(L"a10"), NameKeys::KeyOf(L"a2"));
}

TEST(NameKeys, AreUsedOnlyWhereTheFolderOrdersAsTheyDo) {
    TempTree tree;
    const Items made = ItemsOfHardNames(tree);
    IShellFolder* folder = made.folder->ShellFolder();
    FileSystemListing listing(folder, tree.Root(), true);
    auto itemNamed = [&](const std::wstring& name) { return listing.ItemNamed(name); };
    auto name = [folder](PCUITEMID_CHILD item) {
        return NameOf(folder, item, SHGDN_INFOLDER | SHGDN_FORPARSING);
    };
    struct Case {
        const char* what;
        std::function<int(PCUITEMID_CHILD, PCUITEMID_CHILD)> compare;
        bool orderedByKeys;
    };
    const Case cases[] = {
        {"the folder's CompareIDs",
         [folder](PCUITEMID_CHILD a, PCUITEMID_CHILD b) { return CompareItems(folder, a, b); }, true},
        {"numbers by their value (Windows' order)",
         [&](PCUITEMID_CHILD a, PCUITEMID_CHILD b) {
             return StrCmpLogicalW(name(a).c_str(), name(b).c_str());
         },
         false},
        {"names by Unicode, case ignored",
         [&](PCUITEMID_CHILD a, PCUITEMID_CHILD b) {
             return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name(a).c_str(), -1, name(b).c_str(),
                                   -1) -
                    CSTR_EQUAL;
         },
         false},
        {"code points", [&](PCUITEMID_CHILD a, PCUITEMID_CHILD b) { return name(a).compare(name(b)); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KeysOrderLike(c.compare, itemNamed), c.orderedByKeys);
    }
    // A folder that takes none of the names is not sorted by keys either.
    EXPECT_FALSE(KeysOrderLike(cases[0].compare, [](const std::wstring&) { return ChildPidl(); }));
}

} // namespace
