// Folvane.exe from outside, as the shell and the user meet it: how its window first appears for each
// show command, whose taskbar button it has, how it ends, and what it says when its form resource is
// broken.
#include "Driver.h"
#include "support/ExpectedDpi.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace e2e;

std::string Describe(const WindowFacts& f) {
    std::string children;
    for (const std::wstring& c : f.childClasses) children += (children.empty() ? "" : ", ") + Utf8(c);
    return "window of class " + Utf8(f.className) + " titled \"" + Utf8(f.title) + "\", client " +
           std::to_string(f.clientWidth) + " x " + std::to_string(f.clientHeight) +
           (f.zoomed ? ", maximised" : "") + (f.iconic ? ", minimised" : "") +
           "; children: " + (children.empty() ? "none" : children);
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        exe = FolvaneExePath();
        ASSERT_FALSE(exe.empty()) << "FOLVANE_EXE is not set";
        ASSERT_NE(GetFileAttributesW(exe.c_str()), INVALID_FILE_ATTRIBUTES) << "no " << Utf8(exe);
    }

    // Starts the program and waits for its main window.
    HWND Launch(FolvaneDriver& driver, const std::wstring& path, WORD show) {
        std::wstring error;
        if (!driver.Start(path, show, error)) {
            ADD_FAILURE() << Utf8(error);
            return nullptr;
        }
        HWND window = driver.WaitForWindow(L"TForm1");
        if (!window) ADD_FAILURE() << "no visible TForm1 window within " << kStartTimeoutMs / 1000 << " s";
        return window;
    }

    // Closes the window as its close box does and expects the process to end cleanly.
    void CloseAndExpectExitCode(FolvaneDriver& driver, HWND window, DWORD expected) {
        ASSERT_TRUE(driver.PostClose(window));
        std::optional<DWORD> code = driver.WaitForExit();
        ASSERT_TRUE(code) << "still running " << kExitTimeoutMs / 1000 << " s after WM_CLOSE";
        EXPECT_EQ(*code, expected);
    }

    std::wstring exe;
};

struct ShowCase {
    const char* name;
    WORD show;
    bool zoomed, iconic;
};

// Named in test listings by their name rather than their bytes.
void PrintTo(const ShowCase& c, std::ostream* out) { *out << c.name; }

class ShowCommand : public Program, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowCommand, DecidesHowTheWindowFirstAppearsAndWmCloseEndsWithZero) {
    const ShowCase& c = GetParam();
    FolvaneDriver driver;
    HWND window = Launch(driver, exe, c.show);
    ASSERT_NE(window, nullptr);

    // The window manager may take a moment to carry out a maximise or a minimise.
    WaitUntil([&] { return bool(IsZoomed(window)) == c.zoomed && bool(IsIconic(window)) == c.iconic; }, 5000);
    WindowFacts facts = ReadWindow(window);
    RecordProperty("window", Describe(facts));
    SCOPED_TRACE(Describe(facts));
    EXPECT_EQ(Utf8(facts.className), "TForm1");
    EXPECT_EQ(facts.zoomed, c.zoomed);
    EXPECT_EQ(facts.iconic, c.iconic);
    if (!c.zoomed && !c.iconic) {
        const int dpi = ExpectedDpi();
        EXPECT_EQ(facts.clientWidth, MulDiv(734, dpi, 96));
        EXPECT_EQ(facts.clientHeight, MulDiv(406, dpi, 96));
    }
    CloseAndExpectExitCode(driver, window, 0);
}

const ShowCase kShowCases[] = {
    {"ShowNormal", SW_SHOWNORMAL, false, false},
    {"ShowMaximized", SW_SHOWMAXIMIZED, true, false},
    {"ShowMinNoActive", SW_SHOWMINNOACTIVE, false, true},
};
INSTANTIATE_TEST_SUITE_P(Startup, ShowCommand, ::testing::ValuesIn(kShowCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The taskbar shows a button for an unowned window without WS_EX_TOOLWINDOW; WS_EX_APPWINDOW makes
// sure of it. Any other visible unowned window would be a second button.
TEST_F(Program, MainWindowOwnsItsTaskbarButton) {
    FolvaneDriver driver;
    HWND window = Launch(driver, exe, SW_SHOWNORMAL);
    ASSERT_NE(window, nullptr);
    WindowFacts facts = ReadWindow(window);
    SCOPED_TRACE(Describe(facts));
    EXPECT_EQ(facts.owner, nullptr);
    EXPECT_EQ(facts.exStyle & WS_EX_APPWINDOW, WS_EX_APPWINDOW);
    EXPECT_EQ(facts.exStyle & WS_EX_TOOLWINDOW, 0);
    for (HWND other : driver.TopLevelWindows(true)) {
        if (other == window) continue;
        EXPECT_NE(GetWindow(other, GW_OWNER), nullptr)
            << "another visible unowned window, of class " << Utf8(ClassNameOf(other));
    }
    CloseAndExpectExitCode(driver, window, 0);
}

// A copy whose TFORM1 resource is broken: the program cannot build its window, says so in a message box
// that names the resource, and ends with exit code 1 once the box is dismissed.
struct BrokenCase {
    const char* name;
    bool removed;           // deleted rather than replaced with garbage
    bool pressOk;           // dismissed with its OK button rather than WM_CLOSE
    const wchar_t* problem; // what the message must say besides the resource's name
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class BrokenFormResource : public Program, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFormResource, IsReportedInAMessageBoxAndTheProgramEndsWithOne) {
    const BrokenCase& c = GetParam();
    ExecutableCopy copy(exe);
    ASSERT_TRUE(copy.Ok()) << Utf8(copy.Error());
    std::string garbage;
    for (int i = 0; i < 512; ++i) garbage += char((i * 37 + 11) & 0xFF);
    if (c.removed) {
        ASSERT_TRUE(copy.RemoveResource(RT_RCDATA, L"TFORM1")) << Utf8(copy.Error());
        ASSERT_FALSE(copy.ReadResource(RT_RCDATA, L"TFORM1")) << "the resource is still there";
    } else {
        ASSERT_TRUE(copy.SetResource(RT_RCDATA, L"TFORM1", garbage.data(), DWORD(garbage.size())))
            << Utf8(copy.Error());
        ASSERT_EQ(copy.ReadResource(RT_RCDATA, L"TFORM1"), garbage) << "the resource was not replaced";
    }
    // The rest of the program is still there: its icon and its manifest.
    ASSERT_TRUE(copy.ReadResource(RT_GROUP_ICON, L"MAINICON")) << "updating the resource lost the others";
    ASSERT_TRUE(copy.ReadResource(RT_MANIFEST, MAKEINTRESOURCEW(1)))
        << "updating the resource lost the others";

    FolvaneDriver driver;
    std::wstring error;
    ASSERT_TRUE(driver.Start(copy.Path(), SW_SHOWNORMAL, error)) << Utf8(error);
    HWND box = driver.WaitForWindow(L"#32770");
    ASSERT_NE(box, nullptr) << "no message box within " << kStartTimeoutMs / 1000 << " s"
                            << (driver.Running() ? "" : " (the program ended without one)");
    std::wstring text;
    WaitUntil([&] { return !(text = DialogText(box)).empty(); }, 5000);
    RecordProperty("message", Utf8(text));
    SCOPED_TRACE("the box says: " + Utf8(text));
    EXPECT_NE(text.find(L"TFORM1"), std::wstring::npos);
    EXPECT_NE(text.find(c.problem), std::wstring::npos);
    for (HWND window : driver.TopLevelWindows(true))
        EXPECT_NE(Utf8(ClassNameOf(window)), "TForm1") << "a main window was shown without its resource";

    if (c.pressOk) {
        HWND ok = DialogButton(box, IDOK);
        ASSERT_NE(ok, nullptr) << "the box has no OK button";
        ASSERT_TRUE(PostMessageW(ok, BM_CLICK, 0, 0));
    } else {
        ASSERT_TRUE(driver.PostClose(box));
    }
    std::optional<DWORD> code = driver.WaitForExit();
    ASSERT_TRUE(code) << "still running " << kExitTimeoutMs / 1000 << " s after the box was dismissed";
    EXPECT_EQ(*code, 1u);
}

const BrokenCase kBrokenCases[] = {
    {"Garbage", false, true, L"not valid"},
    {"GarbageClosedByWmClose", false, false, L"not valid"},
    {"Removed", true, false, L"missing"},
};
INSTANTIATE_TEST_SUITE_P(Startup, BrokenFormResource, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A file browser that only looks must leave the user's profile as it found it: no settings, caches or
// logs of its own. (Wine's registry lives in the prefix, outside the profile.)
TEST_F(Program, NormalRunWritesNothingUnderTheUserProfile) {
    wchar_t profile[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
    ASSERT_TRUE(n > 0 && n < MAX_PATH) << "USERPROFILE is not set";
    const auto before = ListFiles(profile);
    ASSERT_FALSE(before.empty()) << "cannot list " << Utf8(profile);

    FolvaneDriver driver;
    HWND window = Launch(driver, exe, SW_SHOWNORMAL);
    ASSERT_NE(window, nullptr);
    // The panes filled (the list last, once its listing is done) and painted (names and icons are read
    // as rows are drawn): what a start does is done, and nothing after it is set off by the program.
    PaneFacts panes;
    ASSERT_TRUE(
        WaitUntil([&] { return (panes = ReadPanes(window)).Filled() && panes.painted; }, kStartTimeoutMs))
        << "the panes were not filled and painted: " << panes.comboEntries << " location entries, "
        << panes.treeNodes << " nodes, " << panes.listRows << " rows"
        << (panes.painted ? "" : ", not painted");
    CloseAndExpectExitCode(driver, window, 0);

    const auto after = ListFiles(profile);
    std::map<std::wstring, FileState> old(before.begin(), before.end());
    for (const auto& [path, state] : after) {
        auto it = old.find(path);
        if (it == old.end()) ADD_FAILURE() << "created: " << Utf8(path);
        else if (!(it->second == state)) ADD_FAILURE() << "changed: " << Utf8(path);
        if (it != old.end()) old.erase(it);
    }
    for (const auto& [path, state] : old) ADD_FAILURE() << "removed: " << Utf8(path);
}

} // namespace
