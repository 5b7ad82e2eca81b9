#include "commands/in_place_rename.h"

#include "commands/file_operations.h"
#include "commands/pane_commands.h"
#include "commands/shell_rename.h"
#include "commands/transfer/transfer_undo.h"
#include "core/file_system_path.h"
#include "core/shell_folder.h"
#include "error.h"

#include <algorithm>
#include <utility>

namespace {
// Posted to the pane: the name is edited again once the notification that ended the edit has returned.
const UINT kEditAgainMessage = WM_APP + 25;
// Posted to the pane: the edits it finished while it moved are set, now that the move has returned.
const UINT kFinishedMessage = WM_APP + 26;

// A name as it is typed to rename the item: its file name, where it has one.
SHGDNF RenameFlags(bool fileSystem) {
    return SHGDN_INFOLDER | (fileSystem ? SHGDN_FORPARSING : SHGDN_FOREDITING);
}

std::wstring ExtensionOf(const std::wstring& name) {
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

// A folder has no extension to ask about (a zip file, folder and stream at once, has one).
bool IsPlainFolder(IShellFolder* folder, PCUITEMID_CHILD item) {
    SFGAOF attributes = SFGAO_FOLDER | SFGAO_STREAM;
    if (FAILED(folder->GetAttributesOf(1, &item, &attributes))) return false;
    return (attributes & SFGAO_FOLDER) && !(attributes & SFGAO_STREAM);
}

bool MayChangeExtension(HWND owner) {
    return MessageBoxW(
               owner,
               L"If you change a file name extension, the file might become unusable.\n\nAre you sure "
               L"you want to change it?",
               L"Rename", MB_YESNO | MB_ICONWARNING) == IDYES;
}

std::wstring TextOf(HWND edit) {
    std::wstring text(size_t(std::max(0, GetWindowTextLengthW(edit))) + 1, L'\0');
    text.resize(size_t(std::max(0, GetWindowTextW(edit, text.data(), int(text.size())))));
    return text;
}
} // namespace

bool EditedItem::SameAs(const EditedItem& other) const {
    return folder && item && other.item && folderID.Equals(other.folderID) &&
           CompareItems(folder.get(), item.get(), other.item.get()) == 0 &&
           SameChildItem(folder.get(), item.get(), other.item.get());
}

bool InPlaceRename::Begin(HWND edit, EditedItem item) {
    // An edit opened again after No to the question of an extension shows the name typed, on its own
    // item only; whatever edit opens next uses that up.
    std::optional<Finished> again = std::exchange(m_editAgain, std::nullopt);
    m_open.reset();
    if (!edit || !item.folder || !item.item) return false;
    PCUITEMID_CHILD child = item.item.get();
    SFGAOF attributes = SFGAO_CANRENAME;
    if (FAILED(item.folder->GetAttributesOf(1, &child, &attributes)) || !(attributes & SFGAO_CANRENAME))
        return false;
    std::wstring name;
    try {
        name = NameOf(item.folder.get(), child, RenameFlags(item.fileSystem));
    } catch (const Exception&) {
        return false;
    }
    if (again && again->edited.SameAs(item)) name = again->text;
    SetWindowTextW(edit, name.c_str());
    SendMessageW(edit, EM_LIMITTEXT, MAX_PATH - 1, 0);
    const size_t dot = name.rfind(L'.');
    const LPARAM end = item.selectStem && dot != std::wstring::npos && dot > 0 ? LPARAM(dot) : LPARAM(-1);
    if (item.selectLater) PostMessageW(edit, EM_SETSEL, 0, end);
    else SendMessageW(edit, EM_SETSEL, 0, end);
    m_open = std::move(item);
    return true;
}

void InPlaceRename::End(const wchar_t* text) {
    std::optional<EditedItem> edited = std::exchange(m_open, std::nullopt);
    if (!edited || !text) return; // finished already, or Esc
    Commit(*edited, text);
}

void InPlaceRename::Finish(HWND edit, const std::function<void()>& closeEditor) {
    if (!m_open) return;
    std::wstring text = edit ? TextOf(edit) : std::wstring();
    EditedItem edited = std::move(*std::exchange(m_open, std::nullopt));
    closeEditor();
    if (!edit) return;
    m_finished.push_back({std::move(edited), std::move(text)});
    // Once: a message already posted sets every edit finished by then.
    if (m_finished.size() == 1) PostMessageW(m_pane.CommandWindow(), kFinishedMessage, 0, 0);
}

bool InPlaceRename::HandleMessage(UINT message, LRESULT& result) {
    if (message == kFinishedMessage) {
        result = 0;
        for (Finished& finished : std::exchange(m_finished, {})) {
            // An item gone meanwhile (removed from outside, or its folder) keeps nothing of the edit.
            if (!ItemStillThere(finished.edited.ID())) continue;
            Commit(finished.edited, finished.text);
        }
        return true;
    }
    if (message == kEditAgainMessage) {
        result = 0;
        if (m_editAgain) m_pane.RenameWhenShown(m_editAgain->edited.ID());
        return true;
    }
    return false;
}

// A rename on the disk is undone as the window's other operations are (Ctrl+Z), by its paths.
void InPlaceRename::RememberUndo(const EditedItem& edited, const std::wstring& before,
                                 const ChildPidl& renamed, const std::wstring& typed) {
    std::wstring after = typed;
    if (renamed) {
        try {
            after = NameOf(edited.folder.get(), renamed.get(), SHGDN_INFOLDER | SHGDN_FORPARSING);
        } catch (const Exception&) {}
    }
    TFileOperations::Of(m_pane.CommandWindow())
        .Remember(RenameUndo(JoinPath(edited.folderPath, before), JoinPath(edited.folderPath, after)));
}

void InPlaceRename::Commit(const EditedItem& edited, const std::wstring& text) {
    IShellFolder* folder = edited.folder.get();
    PCUITEMID_CHILD item = edited.item.get();
    const std::wstring before = NameOf(folder, item, RenameFlags(edited.fileSystem));
    if (text == before) return;
    const bool asks = edited.fileSystem &&
                      lstrcmpiW(ExtensionOf(before).c_str(), ExtensionOf(text).c_str()) != 0 &&
                      !IsPlainFolder(folder, item);
    ChildPidl renamed;
    try {
        // A name that cannot be is refused before the question: no answer to it would help.
        if (asks) {
            CheckNewName(folder, item, text, edited.folderPath);
            if (!MayChangeExtension(m_pane.CommandWindow())) {
                m_editAgain = Finished{edited, text};
                PostMessageW(m_pane.CommandWindow(), kEditAgainMessage, 0, 0);
                return;
            }
        }
        renamed = RenameItem(m_pane.CommandWindow(), folder, item, text, edited.folderPath);
        if (edited.fileSystem && !edited.folderPath.empty()) RememberUndo(edited, before, renamed, text);
    } catch (...) {
        m_pane.RenameDone(edited, ChildPidl());
        throw;
    }
    m_pane.RenameDone(edited, std::move(renamed));
}
