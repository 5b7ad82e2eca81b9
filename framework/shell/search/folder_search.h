// One search by name below a folder, on a thread of its own: what the search bar starts and the list
// shows. The results come in batches, as they are found, in the order the walk meets them (the list
// sorts them); the window is told through the listener (a PostMessage to it: see PostSearchTo) and
// takes what has come with TakeResults.
//
//   auto search = FolderSearch::Start({L"C:\\work", L"*.log"}, PostSearchTo(window, WM_APP + 2, 3));
//   ... on WM_APP + 2: search->TakeResults(rows); search->Found() for "Searching… N found";
//       lParam 1: search->Skipped() for the folders that could not be read.
//
// A new text is a new search (with a new id, so that a message of the old one is known for stale);
// Esc lets the search go (the unique_ptr reset), which cancels it without waiting; F5 starts it again
// with readDisk.
#pragma once

#include "search/found_items.h"
#include "search/kept_names.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

struct SearchRequest {
    std::wstring folder;     // a full file-system path
    std::wstring text;       // as NameMatcher takes it
    bool readDisk = false;   // F5: every folder read from the disk, none answered from what was kept
    bool withHidden = false; // as the list shows them
};

struct SearchListener {
    // On the search's thread, when results wait to be taken: for the first result at once, then at
    // most every 50 ms, and once more only after TakeResults, so that a busy window is not flooded.
    std::function<void()> found;
    // On the search's thread, once, when it has ended (cancelled too), after the last `found`.
    std::function<void()> finished;
};

// A listener that posts `message` to `window` with wParam `id`: lParam 0 when results wait, 1 at the end.
SearchListener PostSearchTo(HWND window, UINT message, WPARAM id);

class FolderSearch {
public:
    // Starts the search on a thread of its own; throws an EOSError when no thread can be had. `kept`
    // (the run's, unless a test gives its own) outlives the search's thread.
    static std::unique_ptr<FolderSearch> Start(SearchRequest request, SearchListener listener = {},
                                               KeptNames* kept = &KeptNames::ForTheRun());
    // Cancels what still runs without waiting for it: the window goes on at once, even while the
    // platform's one call that reads a big directory goes on (under Wine, 2.4 s for a million
    // entries); the thread ends by itself after that call. Once this returns, the listener is called
    // no more (this waits for a call under way).
    ~FolderSearch();
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;

    // From any thread: the reading stops at the next entry.
    void Cancel() noexcept;
    bool Finished() const noexcept;
    // Waits until the search has ended and its listener was told so; false when `milliseconds` went by
    // first (INFINITE waits).
    bool Wait(DWORD milliseconds = INFINITE) const;

    // Moves the results found since the last call to the end of `into`.
    void TakeResults(FoundItems& into);
    // The results found so far, taken or not.
    size_t Found() const noexcept;
    // Once Finished(): the folders that could not be read, the first one's reason and path, and
    // whether it ended by Cancel.
    size_t Skipped() const noexcept;
    HRESULT FirstSkipped(std::wstring& path) const;
    bool Cancelled() const noexcept;

    const SearchRequest& Request() const noexcept;

private:
    struct State;
    explicit FolderSearch(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};
