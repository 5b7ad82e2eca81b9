// What the tests of the shell panes share: a folder tree of their own in a temp folder, the main
// window with its three panes, a message pump that waits for a condition, and a log of what reaches
// Application->OnException (so an error shows up as a test failure instead of a modal message box).
#pragma once

#include "app/Unit1.h"
#include "pidl.h"
#include "shell_combo_box.h"
#include "shell_folder.h"
#include "shell_list_view.h"
#include "shell_tree_view.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shell_fixture {

// A fresh, uniquely named folder in the system's temp folder, removed with everything in it when the
// object goes (hidden and read-only entries too).
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::wstring& Root() const noexcept { return m_root; }
    // The full path of an entry given relative to the root ("" is the root).
    std::wstring Path(const std::wstring& relative) const;
    void AddFolder(const std::wstring& relative, bool hidden = false) const;
    void AddFile(const std::wstring& relative, const std::string& contents = {}, bool hidden = false) const;

    static void RemoveAll(const std::wstring& path);

private:
    std::wstring m_root;
};

// The system's temp folder by its long name, without a trailing backslash: where test fixtures live.
std::wstring TempFolder();
// The last part of a path.
std::wstring LeafOf(const std::wstring& path);
AbsolutePidl PidlOf(const std::wstring& path);
// A folder's PathName, or "(none)" for no folder, so that comparisons print something readable.
std::wstring PathOf(const TShellFolder* folder);

// Dispatches messages until done() holds or about timeoutMs have gone by; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000);
void PumpFor(int ms);

// The main window as the program makes it: loaded from its resource, shown, its panes found.
class MainWindow {
public:
    // Takes a form of TForm1's class (a test may hand in a subclass); null makes a plain TForm1.
    explicit MainWindow(std::unique_ptr<TForm1> form = nullptr);
    ~MainWindow();

    TForm1& Form() const noexcept { return *m_form; }
    TShellComboBox* combo = nullptr;
    TShellTreeView* tree = nullptr;
    TShellListView* list = nullptr;

    // Waits for the list to finish the listing in progress.
    bool WaitListed(int timeoutMs = 20000) const;
    // Sends the tree there and waits for the list; throws if the tree has no node for it.
    void GoTo(const std::wstring& path) const;
    // The index of the list's row of that name, or -1.
    int RowOf(const std::wstring& name) const;
    // The child of node whose text is name (its children loaded first), or null.
    TTreeNode* ChildNode(TTreeNode* node, const std::wstring& name) const;

private:
    std::unique_ptr<TForm1> m_form;
};

// Collects what Application->HandleException reports while alive; the previous hook comes back after.
class ExceptionLog {
public:
    ExceptionLog();
    ~ExceptionLog();
    std::vector<std::wstring> messages;

private:
    std::function<void(TObject*, const std::wstring&)> m_previous;
};

} // namespace shell_fixture
