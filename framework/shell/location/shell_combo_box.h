// The location box: an extended combo box with the shell's icons, showing the current folder. Its list
// holds the desktop, the desktop's folders and the path to the current folder, indented by depth.
// Picking an entry or typing a path asks the tree to go there.
#pragma once

#include "control.h"
#include "core/shell_folder.h"
#include "location/location_suggestions.h"
#include "navigation/shell_navigation.h"

#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

enum TComboBoxExStyle { csExDropDown, csExDropDownList };

class TShellComboBox : public TWinControl, public ShellFolderListener {
public:
    explicit TShellComboBox(TComponent* owner);
    ~TShellComboBox() override;
    std::wstring ClassName() const override { return L"TShellComboBox"; }

    TRootFolder Root() const noexcept { return rfDesktop; }
    TShellObjectTypes ObjectTypes() const noexcept { return otFolders; }
    TComboBoxExStyle Style() const noexcept { return csExDropDown; }
    bool UseShellImages = true;

    // The folder shown, or null before the first one.
    TShellFolder* Folder() const noexcept { return m_folder.get(); }
    std::wstring Text();
    int ItemCount() const noexcept { return int(m_entries.size()); }
    std::wstring ItemText(int index) const { return m_entries.at(index).name; }
    int ItemIndent(int index) const { return m_entries.at(index).indent; }
    int ItemIndex();

    // The folders offered while a path is typed (empty when none are).
    TSuggestionList* Suggestions() const noexcept { return m_suggestions; }
    // Reads what is typed and offers its completions now (typing does it after a short pause).
    void Suggest();

    // What a pick in the drop-down or a typed path with Enter does.
    void PickItem(int index);
    void GoToPath(const std::wstring& text);

    int Height() const override;

    void FolderSelected(const TShellFolder& folder) override;
    bool HandleShortcut(const MSG& message) override;
    // Alt+D and Ctrl+L from any pane put the focus here with the text selected; F4 from another pane
    // also drops the list down (in the box, F4 is the box's own).
    bool HandleFormShortcut(const MSG& message) override;
    void NavigatorLinked(ShellNavigator* navigator) override { m_navigator = navigator; }
    void NavigatorUnlinked() override { m_navigator = nullptr; }

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    void BoundsChanged() override;
    void FontChanged() override;
    bool Command(WORD code, LRESULT& result) override;
    bool Notify(NMHDR& header, LRESULT& result) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void FocusCameFrom(TWinControl* from) override;

private:
    struct Entry {
        AbsolutePidl pidl;
        std::wstring name;
        int image = 0;
        int openImage = 0;
        int indent = 0;
    };
    Entry MakeEntry(const TShellFolder& item, int indent);
    Entry EntryOnThePath(const AbsolutePidl& current, int level);
    std::optional<Entry> KnownEntry(const std::string& key, int indent) const;
    void ReadDesktop();
    void Rebuild();
    std::vector<Entry> EntriesFor(const AbsolutePidl& current, int& currentIndex);
    void FillWindow();
    void ShowCurrentText();
    bool TextIsTheUsers(const std::wstring& text);
    void KeepTypedText(const std::wstring& typed);
    void ListClosed();
    void GoToLater(std::wstring typed);
    HWND Edit();
    void EnterBox();
    bool LeaveBox();
    void Navigate(const AbsolutePidl& target);
    void ReadHeight();
    int DropDownHeight() const;

    ShellNavigator* m_navigator = nullptr;
    std::unique_ptr<TShellFolder> m_folder;
    std::vector<Entry> m_entries;
    std::vector<Entry> m_desktopEntries;            // the desktop, then its folders
    std::unordered_map<std::string, Entry> m_known; // by the folders' IDs
    int m_current = -1;
    bool m_filling = false;
    std::deque<std::wstring> m_typed; // the texts entered, each to go to once its key is over
    // The text the box last put in its edit itself: the folder's name, or a text as it was at Enter.
    // Any other text in the edit is the user's.
    std::wstring m_shownText;
    bool m_keepTyped = false;
    bool m_picked = false;                    // the drop-down closed on an entry picked
    TSuggestionList* m_suggestions = nullptr; // owned as a component
    HWND m_cameFrom = nullptr;                // the pane that had the focus before the box, for Esc
};
