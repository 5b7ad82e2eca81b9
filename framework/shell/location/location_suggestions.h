// What the location box offers while a path is typed: the subfolders of the part typed so far whose
// names begin with the rest, and "..". Wine's own autocomplete (SHAutoComplete with SHACF_FILESYS_DIRS)
// shows nothing, so the box keeps a small drop list of its own.
#pragma once

#include "control.h"

#include <functional>
#include <string>
#include <vector>

// The completions of `typed`, each as the whole text the box would then hold (the part typed as it was
// typed, then a folder's name). `currentPath` is the file-system path of the folder shown, for a
// relative text. At most `most` names; none for a text that is no file-system path.
std::vector<std::wstring> SuggestFolders(const std::wstring& typed, const std::wstring& currentPath,
                                         size_t most = 200);

// The drop list itself: a list box that floats below the location box's edit without taking the focus
// from it. The arrows choose in it while the edit keeps the keyboard; a click picks.
class TSuggestionList : public TWinControl {
public:
    TSuggestionList(TComponent* owner, TWinControl* below);
    std::wstring ClassName() const override { return L"TSuggestionList"; }

    void Show(const std::vector<std::wstring>& entries);
    void Hide();
    bool Showing() const;
    int Count() const noexcept { return int(m_entries.size()); }
    const std::wstring& Entry(int index) const { return m_entries.at(index); }
    // The entry chosen with the arrows, or -1.
    int Chosen() const;
    void Choose(int step);

    // A click on an entry: it is picked.
    std::function<void(const std::wstring& entry)> OnPick;

protected:
    void CreateParams(TCreateParams& params) override;
    bool Command(WORD code, LRESULT& result) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TWinControl* m_below;
    std::vector<std::wstring> m_entries;
};
