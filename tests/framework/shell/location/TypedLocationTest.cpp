// What the location box does with what a user types: the text is made plain before the shell's parser
// sees it (quotes, variables, Unix paths, forward slashes, "\\?\", "." and ".."), and every text gets
// an answer: the panes go there, or they stay where they are and one message says why, naming the
// text, while the typed text stays in the box, selected, to be mended.
#include "support/MainWindow.h"

#include "application.h"
#include "location/typed_location.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <functional>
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

// A drive letter that this machine does not have.
std::wstring MissingDrive() {
    DWORD drives = GetLogicalDrives();
    for (wchar_t letter = L'Q'; letter <= L'Y'; ++letter)
        if (!(drives & (1u << (letter - L'A')))) return std::wstring(1, letter) + L":";
    return L"";
}

class TypedLocation : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddFolder(L"Alpha");
        files.AddFolder(L"Alpha\\Inner");
        files.AddFolder(L"beta");
        files.AddFile(L"Apple.txt", "x");
        window = std::make_unique<MainWindow>();
        window->GoTo(files.Root());
        edit = reinterpret_cast<HWND>(SendMessageW(window->combo->Handle(), CBEM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(edit, nullptr);
    }

    // Types the text into the box and presses Enter, as a user does, and waits for the answer: the key,
    // the typed text and the listing that follows all go through posted messages, so the answer (a
    // move or a message) is complete once the queue is empty.
    void Type(const std::wstring& text) {
        SetFocus(edit);
        SetWindowTextW(edit, text.c_str());
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
        ASSERT_TRUE(PumpUntilQuiet(20000));
        ASSERT_TRUE(window->WaitListed());
    }

    std::wstring EditText() const {
        std::wstring text(size_t(GetWindowTextLengthW(edit)) + 1, L'\0');
        text.resize(size_t(GetWindowTextW(edit, text.data(), int(text.size()))));
        return text;
    }

    void ExpectPanesAt(const std::wstring& path) { EXPECT_EQ(window->PanesNotAt(path), ""); }

    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
    HWND edit = nullptr;
};

TEST_F(TypedLocation, GoesWhereThePlainTextLeads) {
    const std::wstring root = files.Root();
    SetEnvironmentVariableW(L"FOLVANE_FIXTURE", root.c_str());
    struct Go {
        std::wstring typed;
        std::wstring path;
    };
    const Go cases[] = {
        {L"/", L"Z:\\"},
        {L"/usr", L"Z:\\usr"},
        {L"Z:/usr/lib", L"Z:\\usr\\lib"},
        {L"C:/windows/system32", L"C:\\windows\\system32"},
        {L"C:\\windows\\..\\users", L"C:\\users"},
        {L"\"" + root + L"\\Alpha", files.Path(L"Alpha")},
        {L" \"" + root + L"/Alpha/Inner/\" ", files.Path(L"Alpha\\Inner")},
        {root + L"\\Alpha\\..\\beta", files.Path(L"beta")},
        {L"\\\\?\\" + root + L"\\beta", files.Path(L"beta")},
        {L"Alpha\\Inner\\..\\.", files.Path(L"Alpha")},
        {L"..", root.substr(0, root.find_last_of(L'\\'))},
        {L"\\", root.substr(0, 3)},
        {L"%FOLVANE_FIXTURE%\\beta", files.Path(L"beta")},
        {L"%SystemRoot%", L"C:\\windows"},
        {L"shell:Desktop", TShellFolder::Desktop()->PathName()},
        {L"::{20d04fe0-3aea-1069-a2d8-08002b30309d}", L"My Computer"},
    };
    for (const Go& c : cases) {
        SCOPED_TRACE(U8(c.typed));
        window->GoTo(root);
        Type(c.typed);
        ASSERT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
        ExpectPanesAt(c.path);
    }
}

TEST_F(TypedLocation, RefusesInPlaceSayingWhyAndKeepsTheTextToMend) {
    const std::wstring root = files.Root();
    const std::wstring longText(5000, L'a');
    struct Refused {
        std::wstring typed;
        std::wstring reason;
    };
    std::vector<Refused> cases = {
        {root + L"\\missing\\deeper", L"There is no folder \"missing\" in \"" + root + L"\""},
        {L"Apple.txt", L"is a file, not a folder"},
        {L"CON", L"There is no folder \"CON\""},
        {L"NUL", L"There is no folder \"NUL\""},
        {L"...", L"There is no folder \"...\""},
        {L"a\"b", L"There is no folder"},
        {L"::{bogus}", L"is not a class identifier"},
        {L"shell:NoSuchFolderAnywhere", L"knows no folder called"},
        {L"\\\\", L"network path"},
        {L"//", L"network path"},
        {L"\\\\?\\", L"names no folder"},
        {L"Al\x01pha", L"control character"},
        {longText, L"There is no folder"},
        {L"%FOLVANE_NO_SUCH_VARIABLE%", L"There is no folder"},
    };
    if (std::wstring drive = MissingDrive(); !drive.empty())
        cases.push_back({drive + L"\\somewhere", L"There is no drive " + drive + L"."});
    for (const Refused& c : cases) {
        SCOPED_TRACE(U8(c.typed.substr(0, 60)));
        window->GoTo(root);
        errors.Clear();
        Type(c.typed);
        ASSERT_EQ(errors.messages.size(), 1u) << "one message for one typed text";
        const std::wstring& message = errors.messages[0];
        EXPECT_NE(message.find(c.reason), std::wstring::npos) << U8(message);
        EXPECT_EQ(message.find(L"Cannot go to \""), 0u) << U8(message);
        EXPECT_LT(message.size(), 400u) << "the message is as wide as the text";
        ExpectPanesAt(root);
        const std::wstring& kept = c.typed;
        EXPECT_TRUE(EditText() == kept)
            << "the typed text stays to be mended: " << U8(EditText().substr(0, 60));
        DWORD start = 0, end = 0;
        SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, DWORD(kept.size())) << "the typed text is selected";
    }
    // Esc still puts the current folder back.
    SetFocus(edit);
    PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 1);
    PumpUntil([&] { return EditText() == LeafOf(root); }, 2000);
    EXPECT_EQ(U8(EditText()), U8(LeafOf(root)));
}

TEST_F(TypedLocation, ParentOfTheDesktopIsTheDesktop) {
    std::unique_ptr<TShellFolder> desktop = TShellFolder::Desktop();
    ASSERT_TRUE(window->tree->SelectFolder(AbsolutePidl::Desktop()));
    ASSERT_TRUE(window->WaitListed());
    Type(L"..");
    EXPECT_TRUE(errors.messages.empty());
    ExpectPanesAt(desktop->PathName());
}

} // namespace
