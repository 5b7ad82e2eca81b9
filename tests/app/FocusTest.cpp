// Where the keyboard focus is: in the location box, the first pane in Tab order, when the window first
// shows, so that keys work from the start; and back in the pane that had it when a modal window over
// the main one closes, be it the application's report of an error that pane raised or a dialog that
// the shell opened for it (a confirmation, the Properties of a file).
#include "support/MainWindow.h"

#include "application.h"
#include "core/shell_faults.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

using namespace shell_fixture;

namespace {

// Closes the dialogs (message boxes, property sheets) that this thread shows, with their OK button as a
// user would, and notes the title and text of each and whether the keyboard focus was in it while it showed.
// A dialog that a test did not expect is closed too, so that it fails the test instead of stopping the run.
class DialogCloser {
public:
    explicit DialogCloser(UINT afterMs = 150) {
        s_current = this;
        m_timer = SetTimer(nullptr, 0, afterMs, Tick);
    }
    ~DialogCloser() {
        KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }
    DialogCloser(const DialogCloser&) = delete;
    DialogCloser& operator=(const DialogCloser&) = delete;

    std::vector<std::wstring> texts;
    std::vector<bool> focusInBox;

private:
    // The timer's message is dispatched by the dialog's own modal loop.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (!s_current) return;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM) -> BOOL {
                wchar_t name[16] = L"";
                GetClassNameW(window, name, 16);
                if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
                wchar_t title[256] = L"", text[512] = L"";
                GetWindowTextW(window, title, 256);
                GetDlgItemTextW(window, 0xFFFF, text, 512); // a message box's text
                HWND focus = GetFocus();
                s_current->texts.push_back(std::wstring(title) + L": " + text);
                s_current->focusInBox.push_back(focus && (focus == window || IsChild(window, focus)));
                SendMessageW(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
                return TRUE;
            },
            0);
    }

    UINT_PTR m_timer = 0;
    static inline DialogCloser* s_current = nullptr;
};

// A modal property sheet of one empty page over `parent`, as the shell's Properties are.
void ShowPropertySheet(HWND parent, const wchar_t* caption) {
    struct alignas(DWORD) {
        DLGTEMPLATE dialog{WS_CHILD | WS_VISIBLE | DS_CONTROL, 0, 0, 0, 0, 200, 100};
        WORD menu = 0, windowClass = 0, title = 0;
    } page;
    PROPSHEETPAGEW sheetPage{sizeof(sheetPage)};
    sheetPage.dwFlags = PSP_DLGINDIRECT;
    sheetPage.pResource = &page.dialog;
    sheetPage.pfnDlgProc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
    PROPSHEETHEADERW sheet{sizeof(sheet)};
    sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    sheet.hwndParent = parent;
    sheet.pszCaption = caption;
    sheet.nPages = 1;
    sheet.ppsp = &sheetPage;
    PropertySheetW(&sheet);
}

std::string FocusName(const MainWindow& window, HWND edit) {
    HWND focus = GetFocus();
    if (!focus) return "nothing";
    if (focus == edit) return "the location box's edit";
    if (window.combo->Focused()) return "the location box";
    if (window.tree->Focused()) return "the tree";
    if (window.list->Focused()) return "the list";
    if (focus == window.Form().Handle()) return "the main window itself";
    wchar_t name[64] = L"";
    GetClassNameW(focus, name, 64);
    return "a window of class " + U8(name);
}

class Focus : public ::testing::Test {
protected:
    void SetUp() override {
        files.AddFolder(L"sub");
        files.AddFile(L"notes.txt", "x");
        window = std::make_unique<MainWindow>();
        edit = reinterpret_cast<HWND>(SendMessageW(window->combo->Handle(), CBEM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(edit, nullptr);
    }

    TempTree files;
    std::unique_ptr<MainWindow> window;
    HWND edit = nullptr;
};

TEST_F(Focus, TheShownWindowHasTheFocusInTheLocationBox) {
    PumpUntil([&] { return GetFocus() == edit; }, 5000);
    EXPECT_EQ(FocusName(*window, edit), "the location box's edit");
}

TEST_F(Focus, GoesBackToThePaneThatHadItWhenAModalWindowOverTheMainOneCloses) {
    window->GoTo(files.Root());
    ListView_SetItemState(window->list->Handle(), 0, LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
    const std::wstring missing = files.Path(L"missing");
    auto menuFails = [](TWinControl* pane) {
        FaultScope fault([](ShellCall call, const std::wstring&) {
            return call == ShellCall::ContextMenu ? E_ACCESSDENIED : S_OK;
        });
        // The menu key: the pane's menu for its selected item, which fails and is reported.
        SendMessageW(pane->Handle(), WM_CONTEXTMENU, WPARAM(pane->Handle()), LPARAM(-1));
    };
    const struct {
        const char* what;
        TWinControl* pane;
        std::function<void(TWinControl*)> open;
        std::wstring says;
        UINT closedAfterMs = 150;
    } cases[] = {
        {"the tree's menu fails", window->tree, menuFails, SystemMessage(E_ACCESSDENIED)},
        {"the list's menu fails", window->list, menuFails, SystemMessage(E_ACCESSDENIED)},
        {"a path typed into the location box leads nowhere", window->combo,
         [&](TWinControl*) {
             SetWindowTextW(edit, missing.c_str());
             PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
             PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
             PumpUntilQuiet(20000);
         },
         L"missing"},
        // What the shell does for a confirmation or the Properties of an item: a dialog owned by the
        // pane's window, and so by the main window.
        {"a dialog that the shell opens for the list", window->list,
         [](TWinControl* pane) { MessageBoxW(pane->Handle(), L"Are you sure?", L"Shell", MB_OKCANCEL); },
         L"Are you sure?"},
        {"a dialog that the shell opens for the tree", window->tree,
         [](TWinControl* pane) { MessageBoxW(pane->Handle(), L"Are you sure?", L"Shell", MB_OKCANCEL); },
         L"Are you sure?"},
        // The Properties of an item, as its context menu opens them under Wine: a modal property sheet
        // that disables the window it is given, the pane, which so loses the focus before the sheet
        // takes it.
        {"the Properties of a file in the list", window->list,
         [](TWinControl* pane) { ShowPropertySheet(pane->Handle(), L"Properties for notes.txt"); },
         L"Properties for notes.txt"},
        {"the Properties of a folder in the tree", window->tree,
         [](TWinControl* pane) { ShowPropertySheet(pane->Handle(), L"Properties for sub"); },
         L"Properties for sub"},
        // Gone before the window manager has even focused it, as a dialog that ends by itself can be.
        {"a dialog that the shell opens for the list and closes at once", window->list,
         [](TWinControl* pane) { MessageBoxW(pane->Handle(), L"Copying", L"Shell", MB_OKCANCEL); },
         L"Copying", USER_TIMER_MINIMUM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.pane->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return c.pane->Focused(); }, 5000))
            << "could not give the pane the focus";
        HWND had = GetFocus(); // of the location box, its inner edit
        DialogCloser closer(c.closedAfterMs);
        c.open(c.pane);
        ASSERT_EQ(closer.texts.size(), 1u) << "one dialog was to show";
        EXPECT_NE(closer.texts[0].find(c.says), std::wstring::npos) << U8(closer.texts[0]);
        EXPECT_TRUE(closer.focusInBox[0]) << "the dialog never had the focus: the test proves nothing";
        Application->ProcessMessages();
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == had; }, 3000))
            << "the focus is on " << FocusName(*window, edit);
    }
}

} // namespace
