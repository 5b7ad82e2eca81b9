// The search bar: a field of its own and the search's status beside it, docked under the location box
// while a search is asked for, and hidden otherwise. Enter searches below the folder the list shows; the
// results take the list's place (the folder's own model is kept aside meanwhile and handed back when
// the search ends: Esc, Alt+Left, or a folder shown).
#pragma once

#include "control.h"
#include "search/folder_search.h"
#include "std_controls.h"

#include <memory>
#include <string>

class ListModel;
class TCustomShellListView;

class TSearchField : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::wstring ClassName() const override { return L"TSearchField"; }
    std::wstring Text() const;
    void SetText(const std::wstring& text);
    void SetCue(const std::wstring& cue);

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;

private:
    std::wstring m_cue;
};

class TSearchBar : public TWinControl {
public:
    explicit TSearchBar(TComponent* owner);
    ~TSearchBar() override;
    std::wstring ClassName() const override { return L"TSearchBar"; }

    // The list whose rows the results take the place of.
    void SetShellListView(TCustomShellListView* list);

    // Ctrl+F, F3, Ctrl+E from any pane: the bar shows, with the focus in its field.
    bool HandleFormShortcut(const MSG& message) override;
    // In the field: Enter searches, Esc and Alt+Left end the search, F5 runs it again.
    bool HandleShortcut(const MSG& message) override;

    // Shows the bar and puts the focus in the field, its text selected.
    void Open();
    // Searches below the folder the list shows for the field's text (readDisk: nothing answered from
    // what earlier searches read).
    void Search(bool readDisk = false);
    // The search, if any, lets go; the list shows the folder's rows again, with the selection they had;
    // the bar hides and the list has the focus.
    void End();

    TSearchField& Field() noexcept { return *m_field; }
    // "Searching… N found", "N found", or what kept a search from starting.
    const std::wstring& Status() const noexcept { return m_status->Caption(); }
    // The search under way or ended last (null: none since the bar was opened).
    const FolderSearch* CurrentSearch() const noexcept { return m_search.get(); }

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void AlignControls(RECT& rect) override;

private:
    void TakeResults(bool finished);
    void ShowCue();
    bool ResultsKey(const MSG& message);
    void FolderShown();

    TSearchField* m_field;
    TLabel* m_status;
    TCustomShellListView* m_list = nullptr;
    std::unique_ptr<FolderSearch> m_search;
    WPARAM m_searchId = 0;
    std::wstring m_text; // of the search under way or ended last
    // The folder's own rows while results are shown.
    std::shared_ptr<ListModel> m_folderModel;
};
