/*
 * Builds the program's main window from its resource and finds its location box, tree, list and
 * tabs among the form's controls. If one is missing, construction throws. WaitListed pumps
 * messages until background file operations and the panes' reading are done. GoTo, RowOf and
 * ChildNode drive the panes and look things up in them. PanesNotAt compares what four places show.
 */
#include "support/MainWindow.h"

#include "commands/file_operations.h"

#include "application.h"

#include <commctrl.h>

#include <limits>
#include <stdexcept>

namespace shell_fixture {

MainWindow::MainWindow(std::unique_ptr<TForm1> form)
    : m_form(form ? std::move(form) : std::make_unique<TForm1>(nullptr)) {
    m_form->LoadFromResource();
    m_form->Show();
    // Lets the Show take effect before the panes are searched and waited on.
    Application->ProcessMessages();
    // Only the form's direct controls are searched. If two share a class, the later one is kept.
    for (int i = 0; i < m_form->ControlCount(); ++i) {
        TControl* control = m_form->Controls(i);
        if (auto* c = dynamic_cast<TShellComboBox*>(control)) combo = c;
        if (auto* t = dynamic_cast<TShellTreeView*>(control)) tree = t;
        if (auto* l = dynamic_cast<TShellListView*>(control)) list = l;
        if (auto* t = dynamic_cast<TShellTabs*>(control)) tabs = t;
    }
    if (!combo || !tree || !list || !tabs)
        throw std::runtime_error("the main window lacks one of its three panes or its tabs");
    // The way to a folder is read within the move, however long this machine takes; its slices have
    // tests of their own.
    tree->SelectWithinMs = std::numeric_limits<double>::infinity();
    // Waits up to the default 20 s for the first listing. The result is not checked.
    WaitListed();
}

const char* NameOf(Pane pane) {
    switch (pane) {
    case Pane::Box:
        return "the location box";
    case Pane::Tree:
        return "the tree";
    case Pane::List:
        return "the list";
    }
    // Reached only for a value outside the enum.
    return "?";
}

HWND MainWindow::FocusWindow(Pane pane) const {
    switch (pane) {
    case Pane::Box:
        return reinterpret_cast<HWND>(SendMessageW(combo->Handle(), CBEM_GETEDITCONTROL, 0, 0));
    case Pane::Tree:
        return tree->Handle();
    case Pane::List:
        return list->Handle();
    }
    return nullptr;
}

MainWindow::~MainWindow() {
    // The form goes first, then the pump handles whatever its teardown posted, so it cannot reach
    // the next test's window.
    m_form.reset();
    Application->ProcessMessages();
}

bool MainWindow::WaitListed(int timeoutMs) const {
    // A copy, a move or a delete runs in the background: the panes read what it changed once it ends.
    if (TFileOperations* operations = TFileOperations::Find(m_form->Handle())) {
        // Each PumpUntil gets its own timeout, so the whole call can take up to twice `timeoutMs`.
        // On a timeout here, ended operations are not collected.
        if (!PumpUntil([operations] { return !operations->AnyRunning(); }, timeoutMs)) return false;
        operations->CollectEnded();
    }
    return PumpUntil([this] { return !tree->Rereading() && !tree->Selecting() && !list->Listing(); },
                     timeoutMs);
}

void MainWindow::GoTo(const std::wstring& path) const {
    if (!tree->SelectFolder(PidlOf(path)))
        throw std::runtime_error("the tree has no node for " + ToUtf8(path));
    if (!WaitListed()) throw std::runtime_error("the list did not finish listing " + ToUtf8(path));
}

int MainWindow::RowOf(const std::wstring& name) const {
    for (int i = 0; i < list->ItemCount(); ++i)
        if (list->ItemName(i) == name) return i;
    return -1;
}

TTreeNode* MainWindow::ChildNode(TTreeNode* node, const std::wstring& name) const {
    if (!node) return nullptr;
    // Expanded first so that the node's children are loaded before they are searched.
    tree->ExpandNode(node);
    for (TTreeNode* child : node->Children())
        if (child->Text() == name) return child;
    return nullptr;
}

std::string MainWindow::PanesNotAt(const std::wstring& path) const {
    // Each place whose path differs from `path` adds a line, for example "the list shows C:\a, not
    // C:\b".
    const std::pair<const char*, std::wstring> shown[] = {
        {"the title", m_form->Caption()},
        {"the tree", PathOf(tree->SelectedFolder())},
        {"the location box", PathOf(combo->Folder())},
        {"the list", PathOf(list->RootFolder())},
    };
    std::string wrong;
    for (const auto& [pane, at] : shown)
        if (at != path) wrong += std::string(pane) + " shows " + U8(at) + ", not " + U8(path) + "\n";
    return wrong;
}

std::string MainWindow::PanesNotAtTheTreesFolder() const {
    // Measured against the tree's own folder, so the tree's line can never appear. Only the title,
    // the box and the list can disagree.
    return PanesNotAt(PathOf(tree->SelectedFolder()));
}

} // namespace shell_fixture
