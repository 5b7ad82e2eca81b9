// What the location box makes of the text a user types before the shell's parser sees it, without a
// window: the text made plain (quotes, variables, Unix paths, forward slashes, "\\?\", "." and ".."),
// or refused with a short message that says why.
#include "support/ShellFixture.h"

#include "location/typed_location.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using namespace shell_fixture;
using Kind = PlainLocation::Kind;

namespace {

struct PlainCase {
    const wchar_t* typed;
    const wchar_t* currentPath; // "" for a folder without a path
    bool atDesktop;
    Kind kind;
    const wchar_t* text;
    int levels = 0;
};

TEST(TypedLocationText, IsMadePlainBeforeTheShellSeesIt) {
    SetEnvironmentVariableW(L"FOLVANE_TYPED", L"C:\\from variable");
    const PlainCase cases[] = {
        {L"", L"C:\\a\\b", false, Kind::Nothing, L""},
        {L"  \t ", L"C:\\a\\b", false, Kind::Nothing, L""},
        {L"\"\"", L"C:\\a\\b", false, Kind::Nothing, L""},
        {L"  \"C:/x/./y/../z/\"  ", L"C:\\a\\b", false, Kind::Path, L"C:\\x\\z"},
        {L"\"C:\\unmatched", L"C:\\a\\b", false, Kind::Path, L"C:\\unmatched"},
        {L"c:", L"C:\\a\\b", false, Kind::Path, L"C:\\"},
        {L"C:folder", L"C:\\a\\b", false, Kind::Path, L"C:\\folder"},
        {L"C:\\windows\\..\\users", L"C:\\a\\b", false, Kind::Path, L"C:\\users"},
        {L"C:\\..\\..", L"C:\\a\\b", false, Kind::Path, L"C:\\"},
        {L"..", L"C:\\a\\b", false, Kind::Path, L"C:\\a"},
        {L"..\\..\\..\\..", L"C:\\a\\b", false, Kind::Path, L"C:\\"},
        {L".\\c\\.\\d\\..", L"C:\\a\\b", false, Kind::Path, L"C:\\a\\b\\c"},
        {L"Inner", L"C:\\users\\me\\Documents\\", false, Kind::Path, L"C:\\users\\me\\Documents\\Inner"},
        {L"\\x", L"D:\\a\\b", false, Kind::Path, L"D:\\x"},
        {L"\\", L"D:\\a\\b", false, Kind::Path, L"D:\\"},
        {L"\\\\?\\C:\\x\\", L"C:\\a\\b", false, Kind::Path, L"C:\\x"},
        {L"\\\\?\\UNC\\server\\share\\d", L"C:\\a\\b", false, Kind::Path, L"\\\\server\\share\\d"},
        {L"//server/share", L"C:\\a\\b", false, Kind::Path, L"\\\\server\\share\\"},
        {L"%FOLVANE_TYPED%\\y", L"C:\\a\\b", false, Kind::Path, L"C:\\from variable\\y"},
        {L"%FOLVANE_NO_SUCH_VARIABLE%", L"C:\\a\\b", false, Kind::Path,
         L"C:\\a\\b\\%FOLVANE_NO_SUCH_VARIABLE%"},
        {L"shell:Desktop", L"C:\\a\\b", false, Kind::ShellName, L"shell:Desktop"},
        {L"::{20d04fe0-3aea-1069-a2d8-08002b30309d}", L"", false, Kind::ShellName,
         L"::{20d04fe0-3aea-1069-a2d8-08002b30309d}"},
        // At the desktop ".." stays there; in a folder without a path it goes up the namespace.
        {L"..", L"C:\\users\\me\\Desktop", true, Kind::InFolder, L""},
        {L"x\\..\\..", L"C:\\users\\me\\Desktop", true, Kind::InFolder, L""},
        {L"Documents", L"C:\\users\\me\\Desktop", true, Kind::InFolder, L"Documents"},
        {L"..\\..", L"", false, Kind::InFolder, L"", 2},
        {L"..\\Documents", L"", false, Kind::InFolder, L"Documents", 1},
        {L"C:", L"", false, Kind::Path, L"C:\\"},
        // A file: URL, as the shell reads it: its escapes decoded, nothing in it taken for a variable.
        {L"file:///C:/windows", L"C:\\a\\b", false, Kind::Path, L"C:\\windows"},
        {L" FILE:///c:/My%20Files/x/../y/ ", L"C:\\a\\b", false, Kind::Path, L"C:\\My Files\\y"},
        {L"file:///C:/100%25%FOLVANE_TYPED%", L"C:\\a\\b", false, Kind::Path, L"C:\\100%%FOLVANE_TYPED%"},
        {L"file://server/share/d", L"C:\\a\\b", false, Kind::Path, L"\\\\server\\share\\d"},
        // Its escapes spell UTF-8, as a URL's do; the escapes of plain characters are the shell's to read.
        {L"file:///C:/h/%C3%A9", L"", false, Kind::Path, L"C:\\h\\\u00E9"},
        {L"file:///C:/%E6%97%A5%E6%9C%AC/%F0%9F%98%80%20x", L"", false, Kind::Path,
         L"C:\\\u65E5\u672C\\\U0001F600 x"},
        {L"file:///C:/a%2541%C3%A9%25", L"", false, Kind::Path, L"C:\\a%41\u00E9%"},
        // Bytes that spell no UTF-8 are read as the shell reads them.
        {L"file:///C:/h/%E9", L"", false, Kind::Path, L"C:\\h\\\u00E9"},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(U8(c.typed));
        PlainLocation plain = MakeLocationPlain(c.typed, c.currentPath, c.atDesktop);
        EXPECT_EQ(int(plain.kind), int(c.kind));
        EXPECT_EQ(U8(plain.text), U8(c.text));
        EXPECT_EQ(plain.levels, c.levels);
    }
}

TEST(TypedLocationText, RefusesWhatCanBeNoPlaceNamingTheTextShortly) {
    const std::wstring longName(5000, L'x');
    struct Refused {
        std::wstring typed;
        const wchar_t* reason;
    };
    const Refused cases[] = {
        {L"\\\\", L"network path names a server and a share"},
        {L"\\\\server", L"network path names a server and a share"},
        {L"\\\\..\\share", L"network path names a server and a share"},
        {L"\\\\?\\", L"names no folder"},
        {L"\\\\.\\PhysicalDrive0", L"device"},
        {L"a\x01"
         L"b",
         L"control character"},
        {L"C:\\a\nb", L"control character"},
        {L"\\" + longName, L"folder shown is on no drive"},
        {L"file:", L"not a file URL"},
        {L"file:///C:/h/z%00x", L"%00"},
        {L"file:///C:/h/%C3%00", L"%00"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(U8(c.typed.substr(0, 40)));
        try {
            MakeLocationPlain(c.typed, L"", false);
            ADD_FAILURE() << "not refused";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(c.reason), std::wstring::npos) << U8(e.Message());
            EXPECT_EQ(e.Message().find_first_of(L"\x01\n"), std::wstring::npos) << "control characters shown";
            EXPECT_LT(e.Message().size(), 200u) << "a message as wide as the text typed";
        }
    }
}

} // namespace
