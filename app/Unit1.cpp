#include "Unit1.h"

#include "application.h"
#include "error.h"
#include "list/shell_list_view.h"
#include "location/search_bar.h"
#include "location/shell_combo_box.h"
#include "location/typed_location.h"
#include "tabs/shell_tabs.h"
#include "tree/shell_tree_view.h"

#include <windows.h>

#include <utility>

TForm1* Form1 = nullptr;

namespace {
// The three panes. The window owns them; these only name them.
TShellComboBox* ShellComboBox = nullptr;
TShellTreeView* ShellTreeView = nullptr;
TShellListView* ShellListView = nullptr;
TShellTabs* ShellTabs = nullptr;
TSearchBar* SearchBar = nullptr;
} // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {}

std::span<const TPublishedMethod> TForm1::PublishedMethods() const {
    static const TPublishedMethod published[] = {FOLVANE_PUBLISHED(TForm1, FormCreate)};
    return published;
}

void TForm1::FormCreate(TObject* Sender) {
    ShellComboBox = new TShellComboBox(this);
    ShellTreeView = new TShellTreeView(this);
    ShellListView = new TShellListView(this);
    // Made last, freed first: it lets go of the panes before they go.
    ShellTabs = new TShellTabs(this);

    // The order of parenting is also the Tab order: location box, tree, list (the tabs take no focus),
    // and the order of the top-aligned: the strip of tabs under the location box.
    ShellComboBox->SetParent(this);
    ShellTabs->SetParent(this);
    ShellTreeView->SetParent(this);
    ShellListView->SetParent(this);

    ShellTreeView->SetWidth(Width() / 4);

    ShellComboBox->SetAlign(alTop);
    ShellTabs->SetAlign(alTop);
    ShellTreeView->SetAlign(alLeft);
    ShellListView->SetAlign(alClient);

    ShellTreeView->SetShellComboBox(ShellComboBox);
    ShellListView->SetShellTreeView(ShellTreeView);
    ShellListView->SetViewStyle(vsList);

    // Under the location box (a second top-aligned control: both span the window), hidden until a
    // search is asked for. It comes last in the Tab order, where it is seen only while it shows.
    SearchBar = new TSearchBar(this);
    SearchBar->SetParent(this);
    SearchBar->SetAlign(alTop);
    SearchBar->SetShellListView(ShellListView);
    ShellTreeView->OnChange = Method(this, &TForm1::TreeViewOnChange);
    ShellTabs->SetPanes(ShellTreeView, ShellListView);
}

void TForm1::TreeViewOnChange(TObject* Sender, TTreeNode* Node) {
    // With no node selected (the tree was sent to a folder it has no node for) the title names the
    // program rather than a folder that is no longer selected.
    TShellFolder* folder = ShellTreeView->SelectedFolder();
    SetCaption(folder ? folder->PathName() : L"Folvane");
}

namespace {
std::wstring g_startFolder;

// Once the window is shown and its panes have made their start at the desktop: the tree reads its
// root as its window is made, and a folder chosen before would be dropped for it.
void CALLBACK GoToStartFolder(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    std::wstring text = std::exchange(g_startFolder, std::wstring());
    try {
        const AbsolutePidl folder = ResolveTypedLocation(text, nullptr);
        if (folder && ShellTreeView) ShellTreeView->SelectFolder(folder);
    } catch (const Exception& e) {
        Application->ShowException(e.Message() + L"\n\nFolvane starts at the desktop.");
    } catch (...) {
        Application->ShowException(CurrentExceptionMessage());
    }
}
} // namespace

void TForm1::ShowStartFolder(const std::wstring& typed) {
    std::wstring text = TrimmedLocationText(typed);
    if (text.empty()) return;
    // A relative path is taken from the folder the program was started in, as a shell takes it.
    const bool named =
        text.rfind(L"shell:", 0) == 0 || text.rfind(L"::", 0) == 0 || text.rfind(L"file:", 0) == 0;
    if (!named && text[0] != L'/' && text[0] != L'\\' && text[0] != L'%' &&
        !(text.size() >= 2 && text[1] == L':')) {
        std::wstring full(MAX_PATH, L'\0');
        const DWORD length = GetFullPathNameW(text.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (length > 0 && length < full.size()) text = full.substr(0, length);
    }
    g_startFolder = text;
    SetTimer(nullptr, 0, 0, GoToStartFolder);
}
