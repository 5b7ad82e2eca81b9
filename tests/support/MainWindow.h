// The main window as the program makes it, with its three panes (and its tabs) found, for the tests of what
// links the panes and for the soak.
#pragma once

#include "app/Unit1.h"
#include "list/shell_list_view.h"
#include "location/shell_combo_box.h"
#include "support/ShellFixture.h"
#include "tabs/shell_tabs.h"
#include "tree/shell_tree_view.h"

#include <memory>
#include <string>

namespace shell_fixture {

// The three panes, as the keys' tests go round them.
enum class Pane { Box, Tree, List };
// "the location box", "the tree", "the list".
const char* NameOf(Pane pane);

// Loaded from its resource, shown, its panes found.
class MainWindow {
public:
    // Takes a form of TForm1's class (a test may hand in a subclass); null makes a plain TForm1.
    explicit MainWindow(std::unique_ptr<TForm1> form = nullptr);
    ~MainWindow();

    TForm1& Form() const noexcept { return *m_form; }
    TShellComboBox* combo = nullptr;
    TShellTreeView* tree = nullptr;
    TShellListView* list = nullptr;
    TShellTabs* tabs = nullptr;
    // The window of a pane that takes the keys typed into it: the location box's is its inner edit.
    HWND FocusWindow(Pane pane) const;

    // Waits for the tree to finish reading its open nodes again (F5) and the way to a folder selected,
    // and for the list to finish the listing in progress.
    bool WaitListed(int timeoutMs = 20000) const;
    // Sends the tree there and waits for the list; throws if the tree has no node for it.
    void GoTo(const std::wstring& path) const;
    // The index of the list's row of that name, or -1.
    int RowOf(const std::wstring& name) const;
    // The child of node whose text is name (its children loaded first), or null.
    TTreeNode* ChildNode(TTreeNode* node, const std::wstring& name) const;

    // Which of the title, the tree's selected folder, the location box's folder and the list's folder
    // do not name `path`, a line for each: empty when the four agree on it.
    std::string PanesNotAt(const std::wstring& path) const;
    // The same against the folder selected in the tree: empty when the panes agree with one another.
    std::string PanesNotAtTheTreesFolder() const;

private:
    std::unique_ptr<TForm1> m_form;
};

} // namespace shell_fixture
