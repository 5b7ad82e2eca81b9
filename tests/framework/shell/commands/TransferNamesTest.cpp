// The name "Keep both" gives a copy whose name is taken, as Explorer names it.
#include "commands/transfer/transfer_names.h"
#include "error.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Each case gives a leaf, whether it is a folder, the names already taken and the name expected.
// The lambda answers "taken" from that set alone, so the search for a free number runs without a
// disk: with "a (2).txt" and "a (3).txt" taken, "a.txt" goes on to "a (4).txt".
TEST(TransferNames, KeepBothNumbersTheNameBeforeItsExtension) {
    const struct {
        const char* what;
        std::wstring leaf;
        bool folder;
        std::set<std::wstring> taken;
        std::wstring expected;
    } cases[] = {
        {"a file", L"a.txt", false, {}, L"a (2).txt"},
        {"a file whose next name is taken too", L"a.txt", false, {L"a (2).txt", L"a (3).txt"}, L"a (4).txt"},
        {"two extensions: the last one counts", L"pack.tar.gz", false, {}, L"pack.tar (2).gz"},
        {"a name that starts with its only dot", L".profile", false, {}, L".profile (2)"},
        {"no extension", L"README", false, {}, L"README (2)"},
        {"a folder with a dot", L"Folder.v2", true, {L"Folder.v2 (2)"}, L"Folder.v2 (3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides go through ToUtf8 so that a mismatch prints as readable text.
        EXPECT_EQ(ToUtf8(KeepBothName(c.leaf, c.folder,
                                      [&](const std::wstring& name) { return c.taken.count(name) > 0; })),
                  ToUtf8(c.expected));
    }
}

} // namespace
