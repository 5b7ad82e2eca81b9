#include "Unit1.h"

#include "list/shell_list_view.h"
#include "location/shell_combo_box.h"
#include "tree/shell_tree_view.h"

TForm1* Form1 = nullptr;

namespace {
// The three panes. The window owns them; these only name them.
TShellComboBox* ShellComboBox = nullptr;
TShellTreeView* ShellTreeView = nullptr;
TShellListView* ShellListView = nullptr;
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

    // The order of parenting is also the Tab order: location box, tree, list.
    ShellComboBox->SetParent(this);
    ShellTreeView->SetParent(this);
    ShellListView->SetParent(this);

    ShellTreeView->SetWidth(Width() / 4);

    ShellComboBox->SetAlign(alTop);
    ShellTreeView->SetAlign(alLeft);
    ShellListView->SetAlign(alClient);

    ShellTreeView->SetShellComboBox(ShellComboBox);
    ShellListView->SetShellTreeView(ShellTreeView);
    ShellListView->SetViewStyle(vsList);
    ShellTreeView->OnChange = Method(this, &TForm1::TreeViewOnChange);
}

void TForm1::TreeViewOnChange(TObject* Sender, TTreeNode* Node) {
    // With no node selected (the tree was sent to a folder it has no node for) the title names the
    // program rather than a folder that is no longer selected.
    TShellFolder* folder = ShellTreeView->SelectedFolder();
    SetCaption(folder ? folder->PathName() : L"Folvane");
}
