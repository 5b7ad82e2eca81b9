// The folder shown is removed or renamed from outside: the next thing done in it does not report each
// row on its own; the panes move to the nearest folder above it that is still there, and say so once.
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include "application.h"
#include "core/file_system_path.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

using namespace shell_fixture;

namespace {

class GoneFolder : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddFolder(L"Outer");
        window = std::make_unique<MainWindow>();
    }

    void ExpectAt(const std::wstring& path) { EXPECT_EQ(window->PanesNotAt(path), ""); }

    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
};

TEST_F(GoneFolder, AnActionInItMovesThePanesToTheNearestFolderThatIsLeftAndSaysSoOnce) {
    const std::wstring deepest = files.Path(L"Outer\\Inner\\Deepest");
    AbsolutePidl deepestPidl;
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a row opened", [&] { window->list->OpenItem(window->RowOf(L"note.txt")); }},
        {"its node in the tree selected again",
         [&] {
             window->GoTo(files.Path(L"Outer"));
             window->tree->SelectFolder(deepestPidl);
         }},
        {"F5 in the list", [&] { PressKey(*window->list, VK_F5); }},
        {"F5 in the tree", [&] { PressKey(*window->tree, VK_F5); }},
        {"F5 in the location box", [&] { PressKey(*window->combo, VK_F5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.AddFolder(L"Outer\\Inner");
        files.AddFolder(L"Outer\\Inner\\Deepest");
        files.AddFile(L"Outer\\Inner\\Deepest\\note.txt", "x");
        window->GoTo(deepest);
        deepestPidl = PidlOf(deepest);
        ASSERT_GE(window->RowOf(L"note.txt"), 0);
        // Renamed away with what is in it: both levels are gone from where the panes look.
        TempTree::RemoveAll(files.Path(L"Outer\\Inner"));
        errors.messages.clear();
        // As a window procedure does with what its handler throws.
        try {
            c.act();
        } catch (...) {
            Application->HandleException(nullptr);
        }
        ASSERT_TRUE(window->WaitListed());
        ASSERT_TRUE(PumpUntil([&] { return !errors.messages.empty(); }, 2000));
        Application->ProcessMessages();
        ASSERT_EQ(errors.messages.size(), 1u) << U8(errors.messages[0]);
        EXPECT_NE(errors.messages[0].find(L"is no longer there"), std::wstring::npos)
            << U8(errors.messages[0]);
        EXPECT_NE(errors.messages[0].find(files.Path(L"Outer")), std::wstring::npos)
            << U8(errors.messages[0]);
        ExpectAt(files.Path(L"Outer"));
    }
}

} // namespace
