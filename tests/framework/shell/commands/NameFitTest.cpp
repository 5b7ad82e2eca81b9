// The rule that a new name (a rename, a copy's or a moved item's, a new folder's) is checked by before
// anything changes: the names the shell would cut or change without a word are told, with by how much.
#include "commands/name_fit.h"
#include "error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string U8(const std::wstring& text) { return ToUtf8(text); }

TEST(NameFit, NamesTheShellWouldChangeAreToldWithByHowMuch) {
    const std::wstring folder = L"C:\\users\\someone\\Folder"; // 23 characters, as the report's folder
    const std::wstring room(kLongestShellPath - folder.size() - 1, L'n');
    const struct {
        const char* what;
        std::wstring name;
        size_t deepestBelow;
        std::string told; // a part of the misfit, "" when the name fits
    } cases[] = {
        {"a plain name", L"beta.txt", 0, ""},
        {"a path of the longest length", room, 0, ""},
        {"one character more", room + L"n", 0, "its path would have 260 characters, 1 more than the 259"},
        {"the report's name: 251 characters and .txt", std::wstring(251, L'n') + L".txt", 0,
         "its path would have 279 characters, 20 more than the 259"},
        {"a name of 256 characters", std::wstring(256, L'n'), 0, "256 characters, 1 more than the 255"},
        {"a folder whose own path fits but an item inside does not", room.substr(10), 11,
         "the path of an item inside it would have 260 characters, 1 more"},
        {"a folder whose items fit exactly", room.substr(10), 10, ""},
        {"a trailing dot", L"notes.", 0, "end with a dot or a space"},
        {"a trailing space", L"notes ", 0, "end with a dot or a space"},
        {"dots alone", L"..", 0, "end with a dot"},
        {"a leading space and a dot inside", L" .notes.txt", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring misfit = NameMisfit(folder, c.name, c.deepestBelow);
        if (c.told.empty()) EXPECT_EQ(U8(misfit), "");
        else EXPECT_NE(U8(misfit).find(c.told), std::string::npos) << U8(misfit);
    }
    // A drive's root ends in its backslash: the name follows it directly.
    EXPECT_EQ(U8(NameMisfit(L"C:\\", std::wstring(kLongestName, L'n'))), "");
}

TEST(NameFit, TheCheckThrowsTheMessageThatNamesTheOperation) {
    try {
        CheckNameFits(L"Renaming \"beta.txt\" to \"notes.\"", L"C:\\x", L"notes.");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(U8(e.Message()).rfind("Renaming \"beta.txt\" to \"notes.\" failed: a name cannot end", 0),
                  0u)
            << U8(e.Message());
    }
    EXPECT_NO_THROW(CheckNameFits(L"Renaming", L"C:\\x", L"notes.txt"));
}

} // namespace
