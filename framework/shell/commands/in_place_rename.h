// Renaming an item in place, in a tree's or a list's own editor. The editor belongs to the item it was
// opened on, not to the row or node that showed it: the control says which row or node an edit ended on,
// and by then the row may show another folder's item (the list moved on while the editor was open) or
// the node may be gone. So the item is taken when the editor opens, what is typed is set on that item
// alone, and a pane that moves to another folder, or reads its own again, first finishes the edit for
// its item: committed, as Explorer commits an edit that is left, or dropped when the item is gone.
#pragma once

#include "core/pidl.h"
#include "handles.h"

#include <shlobj.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CommandPane;

// The item an edit renames, held apart from the pane that shows it.
struct EditedItem {
    handles::com_ptr<IShellFolder> folder; // the folder that holds it
    AbsolutePidl folderID;
    ChildPidl item;
    bool fileSystem = false;  // its name as typed is its file name, extension included
    std::wstring folderPath;  // the folder's file-system path, "" when it has none
    bool selectStem = false;  // only the part before the extension is selected at first (a file's)
    bool selectLater = false; // selected once the control's notification has returned (the list's)

    AbsolutePidl ID() const { return folderID.Append(item.get()); }
    // Whether `other` is the same item of the same folder.
    bool SameAs(const EditedItem& other) const;
};

class InPlaceRename {
public:
    explicit InPlaceRename(CommandPane& pane) : m_pane(pane) {}

    // The control's begin-edit notification, once the pane has let it through: fills the control's
    // editor with the name as it is typed to rename the item, and takes the item as the edit's own.
    // False when the item cannot be renamed: no edit opens.
    bool Begin(HWND edit, EditedItem item);
    // The control's end-edit notification: the text typed (null: Esc) is set on the edit's own item,
    // whatever row or node the control names. Nothing when the edit was finished already.
    void End(const wchar_t* text);
    // Before the pane shows another folder or reads its own again: when an edit is open, what is typed
    // is kept for its item, closeEditor closes the control's editor (its end-edit notification then does
    // nothing), and the rename runs once the pane's move has returned (posted to the pane's window).
    void Finish(HWND edit, const std::function<void()>& closeEditor);
    bool Open() const noexcept { return m_open.has_value(); }
    // The edit's item, while one is open.
    const EditedItem* Item() const noexcept { return m_open ? &*m_open : nullptr; }

    // For the pane's window procedure: true when it was one of the rename's own posted messages.
    bool HandleMessage(UINT message, LRESULT& result);

private:
    void Commit(const EditedItem& edited, const std::wstring& text);
    void RememberUndo(const EditedItem& edited, const std::wstring& before, const ChildPidl& renamed,
                      const std::wstring& typed);

    CommandPane& m_pane;
    std::optional<EditedItem> m_open;
    struct Finished {
        EditedItem edited;
        std::wstring text;
    };
    std::vector<Finished> m_finished; // left while open, to be set once the pane's move has returned
    // The name typed, edited again on its own item after No to the question of its extension.
    std::optional<Finished> m_editAgain;
};
