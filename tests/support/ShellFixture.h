// What the tests of the shell panes share: a folder tree of their own in a temp folder, what the file
// system itself says is in a folder, a message pump that waits for a condition, and (through
// support/ExceptionLog.h) a log of what is reported. The main window with its three panes is in
// support/MainWindow.h.
#pragma once

#include "application.h"
#include "core/pidl.h"
#include "core/shell_faults.h"
#include "core/shell_folder.h"
#include "error.h"
#include "form.h"

#include <commctrl.h>
#include "support/ExceptionLog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TShellComboBox;

namespace shell_fixture {

// A fresh, uniquely named folder in the system's temp folder, removed with everything in it when the
// object goes (hidden and read-only entries too; links removed, not followed).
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

// Folders and files in the tree's root whose names a wrong code page, a byte-wise comparison or a sort
// that ignores the shell would mangle or misplace, more than a few dozen of each kind so that a sort of
// them merges, and hidden ones of both kinds: "Hidden Folder" and "hidden.txt" by their attribute,
// ".dotfolder" and ".dotfile" by Wine's rule for names that start with a dot. Among the folders are
// "Alpha", "beta", "Ünïcødé ñame" and two CJK names of one length ("日本語フォルダ", "中文文件夹测试"),
// which in the ANSI code page both read "???????" (Wine's CompareIDs and ILIsEqual compare them there).
void AddNamesThatSortHard(const TempTree& tree);

// Folders that a tree which has read the root's folders has no node for: "Hidden Folder" (from
// AddNamesThatSortHard) and a folder inside it. (A folder made after the tree read the root is found:
// the tree reads the root again before it gives up.)
struct FolderWithoutANode {
    const char* what;
    std::wstring path;
};
std::vector<FolderWithoutANode> AddFoldersWithoutANode(const TempTree& tree);

// The system's temp folder by its long name, without a trailing backslash: where test fixtures live.
std::wstring TempFolder();
// The last part of a path.
std::wstring LeafOf(const std::wstring& path);
AbsolutePidl PidlOf(const std::wstring& path);
// A folder's PathName, or "(none)" for no folder, so that comparisons print something readable.
std::wstring PathOf(const TShellFolder* folder);
// A wide string as gtest can print it.
inline std::string U8(const std::wstring& text) { return ToUtf8(text); }

// One entry of a folder as the file system itself gives it, without "." and "..".
struct DiskEntry {
    std::wstring name;
    bool folder = false;
    bool hidden = false;
};
// Nothing when the folder cannot be read.
std::vector<DiskEntry> EntriesOnDisk(const std::wstring& folder);

// A directory's last-write time, read and set (a folder's time put back after a change made behind a
// pane's back); an hour before now.
FILETIME WriteTimeOf(const std::wstring& path);
bool SetWriteTime(const std::wstring& path, FILETIME written);
FILETIME HourAgo();

// What a tree window or a list window shows for an item: the text it asks its pane for.
std::wstring ShownText(HWND tree, HTREEITEM node);
std::wstring ShownText(HWND list, int row);

// The location box's entry for a folder on its current path (the folder's name at its depth), or -1.
int ComboEntryOf(TShellComboBox& combo, const std::wstring& path);

// A key pressed in a pane, as the application's message loop hands it to the pane's shortcuts (alt: with
// Alt held, WM_SYSKEYDOWN); what it raises is reported as the loop reports it. True when the pane took it.
bool PressKey(TWinControl& pane, WPARAM key, bool alt = false);

// Holds a key down (Ctrl, Shift) while the object lives, as the panes read it with GetKeyState: a key
// posted or pressed meanwhile comes with it.
class HeldKey {
public:
    explicit HeldKey(int key) : m_key(key) { Set(0x80); }
    ~HeldKey() { Set(0); }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    void Set(BYTE state) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[m_key] = state;
        SetKeyboardState(keys);
    }
    int m_key;
};

// Sets the fault hook for one scope, so a failed assertion never leaves it set for the next test.
struct FaultScope {
    explicit FaultScope(std::function<HRESULT(ShellCall, const std::wstring&)> hook) {
        SetShellFault(std::move(hook));
    }
    ~FaultScope() { SetShellFault(nullptr); }
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;
};

// Dispatches messages until done() holds or about timeoutMs have gone by; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000);
// Dispatches until the thread's queue is empty: every message posted so far (a report deferred from a
// paint or a display-info notification among them) has been handled and every window has painted.
// This is as near as a test comes to "nothing more will happen": what the system sends later, in
// answer to something outside the process, cannot be waited for.
bool PumpUntilQuiet(int timeoutMs = 5000);

// One pane alone on a small hidden form (which owns it), its window made: for the tests of what is the
// pane's own, with no other pane linked to it.
template <class Pane> class LonePane {
public:
    LonePane() : m_form(std::make_unique<TForm>(nullptr)) {
        m_form->SetClientWidth(480);
        m_form->SetClientHeight(360);
        pane = new Pane(m_form.get());
        pane->SetParent(m_form.get());
        pane->SetAlign(alClient);
        m_form->HandleNeeded(); // which makes the pane's window too
    }
    ~LonePane() {
        m_form.reset();
        Application->ProcessMessages();
    }
    LonePane(const LonePane&) = delete;
    LonePane& operator=(const LonePane&) = delete;

    Pane* pane = nullptr;

private:
    std::unique_ptr<TForm> m_form;
};

} // namespace shell_fixture
