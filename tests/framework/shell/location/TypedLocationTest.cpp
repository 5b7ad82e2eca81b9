// What the location box does with what a user types: the text is made plain before the shell's parser
// sees it (quotes, variables, Unix paths, forward slashes, "\\?\", "." and ".."), and every text gets
// an answer: the panes go there, or they stay where they are and one message says why, naming the
// text, while the typed text stays in the box, selected, to be mended.
#include "support/MainWindow.h"

#include "application.h"
#include "core/file_system_path.h"
#include "location/typed_location.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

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
    // Beside "Dotted", a folder whose name ends in a dot, as only the exact form of a path can make it.
    files.AddFolder(L"Dotted");
    ASSERT_TRUE(CreateDirectoryW(ExactPath(files.Path(L"Dotted.")).c_str(), nullptr));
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
        {L"file:///" + root + L"/Alpha/Inner", files.Path(L"Alpha\\Inner")},
        // Dots and spaces that end the last name are dropped as Windows drops them, unless a folder
        // really has that name.
        {L"C:\\windows.", L"C:\\windows"},
        {root + L"\\Alpha\\Inner. .", files.Path(L"Alpha\\Inner")},
        {L"Dotted.", files.Path(L"Dotted.")},
        {root + L"\\Dotted", files.Path(L"Dotted")},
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
    // A folder that is there, past the length the shell opens; removed by its long form, since the
    // usual paths stop short of it.
    struct LongFolders {
        std::vector<std::wstring> made;
        ~LongFolders() {
            for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
                RemoveDirectoryW((L"\\\\?\\" + *folder).c_str());
        }
    } longFolders;
    std::wstring tooLong = root;
    while (tooLong.size() <= 300) {
        tooLong += L"\\" + std::wstring(50, L'd');
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + tooLong).c_str(), nullptr));
        longFolders.made.push_back(tooLong);
    }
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
        {tooLong, L"characters: it is longer than the 259 characters the shell can open."},
        {L"COM1", L"\"COM1\" is a device, not a folder."},
        {L"/dev/null", L"\"Z:\\dev\\null\" is a device, not a folder."},
        // No such server: the shell's own answer, never "is there".
        {L"\\\\server\\" + std::wstring(130, L'a') + L"\\share\\folder",
         L"Opening the folder \"\\\\server\\"},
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
