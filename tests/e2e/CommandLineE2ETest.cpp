// Folvane.exe started with a folder on its command line, from outside: the folder is shown (the title is
// its path), quoted or not, with spaces or not; with none, the desktop is; a text that names no folder is
// told once in a message box and the program goes on at the desktop; a file named there is never run.
#include "Driver.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

namespace {

using namespace e2e;

// A folder of the test's own, with a space in its name, removed with what it holds.
class OwnFolder {
public:
    OwnFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_path = std::wstring(temp) + L"folvane start " + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~OwnFolder() {
        for (const std::wstring& file : m_files) DeleteFileW(file.c_str());
        RemoveDirectoryW(m_path.c_str());
    }
    const std::wstring& Path() const noexcept { return m_path; }
    std::wstring File(const std::wstring& name, const std::string& contents) {
        m_files.push_back(m_path + L"\\" + name);
        HANDLE file =
            CreateFileW(m_files.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, contents.data(), DWORD(contents.size()), &written, nullptr);
        CloseHandle(file);
        return m_files.back();
    }
    void Note(const std::wstring& path) { m_files.push_back(path); }

private:
    std::wstring m_path;
    std::vector<std::wstring> m_files;
};

std::wstring DesktopPath() {
    wchar_t path[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, path);
    return path;
}

// Waits for a box of the process; its text, once it has one; OK pressed on it.
std::wstring AnswerBox(FolvaneDriver& driver) {
    HWND box = driver.WaitForWindow(L"#32770");
    if (!box) return {};
    std::wstring text;
    WaitUntil([&] { return !(text = DialogText(box)).empty(); }, 5000);
    if (HWND ok = DialogButton(box, IDOK)) PostMessageW(ok, BM_CLICK, 0, 0);
    WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000);
    return text;
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        exe = FolvaneExePath();
        ASSERT_FALSE(exe.empty()) << "FOLVANE_EXE is not set";
    }
    // The main window's title once it has settled on `expected`, or the last title seen.
    std::wstring TitleOnceItIs(FolvaneDriver& driver, const std::wstring& expected) {
        HWND window = driver.WaitForWindow(L"TForm1");
        if (!window) return L"(no main window)";
        std::wstring title;
        WaitUntil([&] { return (title = TextOf(window)) == expected; }, 20000);
        return title;
    }
    void Close(FolvaneDriver& driver) {
        if (HWND window = driver.WaitForWindow(L"TForm1", 5000)) driver.PostClose(window);
        std::optional<DWORD> code = driver.WaitForExit();
        ASSERT_TRUE(code) << "still running after WM_CLOSE";
        EXPECT_EQ(*code, 0u);
    }
    std::wstring exe;
};

TEST_F(CommandLine, TheFolderNamedIsShownQuotedOrNot) {
    OwnFolder folder;
    const struct {
        const char* what;
        std::wstring arguments, shown;
    } cases[] = {
        {"a quoted path with a space", L"\"" + folder.Path() + L"\"", folder.Path()},
        {"the same path unquoted", folder.Path(), folder.Path()},
        {"C:\\windows", L"C:\\windows", L"C:\\windows"},
        {"no path: the desktop", L"", DesktopPath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FolvaneDriver driver;
        std::wstring error;
        ASSERT_TRUE(driver.Start(exe, SW_SHOWNORMAL, error, c.arguments)) << Utf8(error);
        EXPECT_EQ(Utf8(TitleOnceItIs(driver, c.shown)), Utf8(c.shown));
        for (HWND window : driver.TopLevelWindows(true))
            EXPECT_NE(Utf8(ClassNameOf(window)), "#32770") << "a message box";
        Close(driver);
    }
}

TEST_F(CommandLine, ATextThatNamesNoFolderIsToldOnceAndTheProgramStartsAtTheDesktop) {
    OwnFolder folder;
    // Run, it would leave a file behind: it must never be.
    const std::wstring marker = folder.Path() + L"\\ran.txt";
    folder.Note(marker);
    const std::wstring script = folder.File(L"run me.bat", "echo ran > \"" + Utf8(marker) + "\"\r\n");
    const struct {
        const char* what;
        std::wstring arguments, told; // told: a part of the message
    } cases[] = {
        {"a drive that is not there", L"Q:\\nowhere", L"Q:"},
        {"a folder that is not there", L"\"" + folder.Path() + L"\\missing\"", L"missing"},
        {"a file", L"\"" + script + L"\"", L"run me.bat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FolvaneDriver driver;
        std::wstring error;
        ASSERT_TRUE(driver.Start(exe, SW_SHOWNORMAL, error, c.arguments)) << Utf8(error);
        const std::wstring text = AnswerBox(driver);
        SCOPED_TRACE("the box says: " + Utf8(text));
        EXPECT_NE(text.find(c.told), std::wstring::npos) << "no message naming it";
        EXPECT_EQ(Utf8(TitleOnceItIs(driver, DesktopPath())), Utf8(DesktopPath()));
        Sleep(500);
        for (HWND window : driver.TopLevelWindows(true))
            EXPECT_NE(Utf8(ClassNameOf(window)), "#32770") << "told twice";
        Close(driver);
    }
    EXPECT_EQ(GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES) << "the file was run";
}

} // namespace
