// Whatever keys move the focus in and out of the location box and through its drop-down (F4, F6, Tab,
// Down, Up, Esc, in any order), its text afterwards names the folder the tree has selected: an entry
// chosen in the list and left unpicked is not shown as the folder, and no completions are offered for
// a text nobody typed. Each key goes through the message loop to the window with the focus, as the
// keyboard's would (a dropped list has the focus under Wine, not the edit).
#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include "application.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

struct Press {
    UINT key;
    bool shift = false;
};

std::string Named(const std::vector<Press>& keys) {
    std::string name;
    for (const Press& press : keys) {
        if (!name.empty()) name += ", ";
        if (press.shift) name += "Shift+";
        switch (press.key) {
        case VK_F4:
            name += "F4";
            break;
        case VK_F6:
            name += "F6";
            break;
        case VK_TAB:
            name += "Tab";
            break;
        case VK_DOWN:
            name += "Down";
            break;
        case VK_UP:
            name += "Up";
            break;
        case VK_ESCAPE:
            name += "Esc";
            break;
        default:
            name += std::to_string(press.key);
        }
    }
    return name;
}

class BoxTextAfterKeys : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddFolder(L"h");
        files.AddFolder(L"h\\e");
        files.AddFolder(L"h\\f");
        window = std::make_unique<MainWindow>();
        edit = reinterpret_cast<HWND>(SendMessageW(window->combo->Handle(), CBEM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(edit, nullptr);
        // A dropped list follows the pointer: it is put where no list is.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    }

    void Key(const Press& press) {
        HWND to = GetFocus();
        std::unique_ptr<HeldKey> shift = press.shift ? std::make_unique<HeldKey>(VK_SHIFT) : nullptr;
        PostMessageW(to, WM_KEYDOWN, press.key, 1);
        PostMessageW(to, WM_KEYUP, press.key, 0xC0000001);
        Application->ProcessMessages();
    }

    // The name the box shows for the folder the tree has selected.
    std::wstring ShownFolderName() const {
        TShellFolder* folder = window->tree->SelectedFolder();
        return folder ? folder->DisplayName(SHGDN_INFOLDER) : L"(none)";
    }

    ExceptionLog errors;
    TempTree files;
    std::unique_ptr<MainWindow> window;
    HWND edit = nullptr;
};

TEST_F(BoxTextAfterKeys, TheBoxNamesTheFolderShownAfterAnyKeys) {
    const std::vector<std::vector<Press>> sequences = {
        {{VK_F4}, {VK_F6}},
        {{VK_F4}, {VK_DOWN}, {VK_F6}},
        {{VK_F4}, {VK_DOWN}, {VK_DOWN}, {VK_F6}},
        {{VK_F4}, {VK_UP}, {VK_F6}},
        {{VK_F4}, {VK_F6, true}},
        {{VK_F4}, {VK_DOWN}, {VK_F6, true}},
        {{VK_F4}, {VK_TAB}},
        {{VK_F4}, {VK_DOWN}, {VK_TAB}},
        {{VK_F4}, {VK_UP}, {VK_TAB, true}},
        {{VK_F4}, {VK_ESCAPE}},
        {{VK_F4}, {VK_DOWN}, {VK_ESCAPE}},
        {{VK_F4}, {VK_DOWN}, {VK_ESCAPE}, {VK_F6}},
        {{VK_F4}, {VK_F4}, {VK_F6}},
        {{VK_F4}, {VK_DOWN}, {VK_F4}, {VK_F6}},
        {{VK_F4}, {VK_DOWN}, {VK_F4}, {VK_ESCAPE}},
        {{VK_F6}, {VK_F4}, {VK_DOWN}, {VK_F6}, {VK_F6}},
        {{VK_F4}, {VK_F6}, {VK_F4}, {VK_DOWN}, {VK_TAB}},
        {{VK_F4}, {VK_ESCAPE}, {VK_DOWN}, {VK_F6}},
    };
    for (const std::vector<Press>& keys : sequences) {
        SCOPED_TRACE(Named(keys));
        window->GoTo(files.Path(L"h\\e"));
        ::SetFocus(window->list->Handle());
        Application->ProcessMessages();
        for (const Press& press : keys) Key(press);
        ASSERT_TRUE(window->WaitListed());
        Application->ProcessMessages();
        EXPECT_EQ(U8(window->combo->Text()), U8(ShownFolderName()));
        EXPECT_EQ(window->PanesNotAtTheTreesFolder(), "");
        if (GetFocus() != edit)
            EXPECT_FALSE(window->combo->Suggestions()->Showing()) << "completions open outside the box";
        EXPECT_TRUE(errors.messages.empty()) << U8(errors.messages[0]);
        errors.Clear();
        SendMessageW(window->combo->Handle(), CB_SHOWDROPDOWN, FALSE, 0);
        Application->ProcessMessages();
    }
}

} // namespace
