#include "search/folder_search.h"

#include "error.h"
#include "search/name_matcher.h"
#include "search/tree_walker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

struct FolderSearch::State final : WalkVisitor {
    State(SearchRequest givenRequest, SearchListener givenListener, KeptNames* givenKept)
        : request(std::move(givenRequest)), listener(std::move(givenListener)), kept(givenKept),
          matcher(request.text) {}

    const SearchRequest request;
    const SearchListener listener;
    KeptNames* const kept;
    const NameMatcher matcher;
    std::atomic<bool> cancel{false};
    std::atomic<size_t> found{0};

    // Held while the listener is called: once the search is let go, it is called no more.
    std::mutex telling;
    bool released = false;

    void Tell(const std::function<void()>& call) {
        std::lock_guard<std::mutex> hold(telling);
        if (!released && call) call();
    }

    mutable std::mutex lock; // over all below
    mutable std::condition_variable ended;
    FoundItems waiting;    // found, not taken yet
    bool told = false;     // `found` called since the last take
    bool finished = false; // the results and counts are all in
    bool over = false;     // and the listener was told: what Wait waits for
    WalkCounts counts;     // once finished

    // The search's thread alone reads and writes these: the walk's folder, given to the results only
    // once one of its entries matches; when the listener was told last.
    const std::wstring* folder = nullptr;
    bool folderGiven = false;
    size_t entriesMet = 0;
    ULONGLONG lastTold = 0;
    static constexpr ULONGLONG kTellEveryMs = 50;

    void Folder(const std::wstring& path) override {
        folder = &path;
        folderGiven = false;
        TellOfWaiting();
    }

    void Entry(std::wstring_view name, const FolderEntries::Entry& entry) override {
        if ((++entriesMet & 1023) == 0) TellOfWaiting();
        if (!matcher.Matches(name)) return;
        {
            std::lock_guard<std::mutex> hold(lock);
            // A batch taken meanwhile took the folder with it: each batch names its own folders.
            if (!folderGiven || waiting.Empty()) waiting.AddFolder(*folder);
            folderGiven = true;
            waiting.Add(name, entry.attributes, entry.size, entry.written);
        }
        found.fetch_add(1, std::memory_order_relaxed);
        TellOfWaiting();
    }

    // Tells the listener of results waiting, when it has not been told of them yet and was told last
    // long enough ago: the first result at once, then a batch at most every kTellEveryMs. Each telling
    // is a call to the Wine server (PostMessage); told of every result, a search that finds 50,000 took
    // half again as long as its walk.
    void TellOfWaiting() {
        if (!listener.found) return;
        const ULONGLONG now = GetTickCount64();
        if (now - lastTold < kTellEveryMs) return;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (told || waiting.Empty()) return;
            told = true;
        }
        lastTold = now;
        Tell(listener.found);
    }

    void Run() {
        WalkCounts done;
        try {
            done = WalkBelow(request.folder, *this, {kept, request.readDisk, request.withHidden, &cancel});
            lastTold = 0;
            TellOfWaiting();              // what the last folders found, before the end is told
        } catch (const std::exception&) { // no memory: what was found stays, the rest is told as not read
            done.skipped = 1;
            done.firstSkipped = E_OUTOFMEMORY;
            done.firstSkippedPath = request.folder;
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            counts = std::move(done);
            counts.cancelled = counts.cancelled || cancel.load();
            finished = true;
        }
        Tell(listener.finished);
        {
            std::lock_guard<std::mutex> hold(lock);
            over = true;
        }
        ended.notify_all();
    }
};

SearchListener PostSearchTo(HWND window, UINT message, WPARAM id) {
    return {[=] { PostMessageW(window, message, id, 0); }, [=] { PostMessageW(window, message, id, 1); }};
}

FolderSearch::FolderSearch(std::shared_ptr<State> state) : m_state(std::move(state)) {}

std::unique_ptr<FolderSearch> FolderSearch::Start(SearchRequest request, SearchListener listener,
                                                  KeptNames* kept) {
    auto state = std::make_shared<State>(std::move(request), std::move(listener), kept);
    std::unique_ptr<FolderSearch> search(new FolderSearch(state));
    // The thread holds the state while it runs: a search let go ends by itself. A thread of the
    // system's own, not a detached std::thread: one of those crashed inside winpthreads as it ended
    // (search_bench, searches cancelled one after another).
    auto* held = new std::shared_ptr<State>(std::move(state));
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* context) -> DWORD {
            std::unique_ptr<std::shared_ptr<State>> mine(static_cast<std::shared_ptr<State>*>(context));
            (*mine)->Run();
            return 0;
        },
        held, 0, nullptr);
    if (!thread) {
        const DWORD error = GetLastError();
        delete held;
        throw EOSError(HRESULT_FROM_WIN32(error), L"Starting the search below", search->Request().folder);
    }
    CloseHandle(thread);
    return search;
}

FolderSearch::~FolderSearch() {
    Cancel();
    std::lock_guard<std::mutex> hold(m_state->telling);
    m_state->released = true;
}

void FolderSearch::Cancel() noexcept { m_state->cancel = true; }

bool FolderSearch::Finished() const noexcept {
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->finished;
}

bool FolderSearch::Wait(DWORD milliseconds) const {
    std::unique_lock<std::mutex> hold(m_state->lock);
    auto done = [this] { return m_state->over; };
    if (milliseconds == INFINITE) {
        m_state->ended.wait(hold, done);
        return true;
    }
    return m_state->ended.wait_for(hold, std::chrono::milliseconds(milliseconds), done);
}

void FolderSearch::TakeResults(FoundItems& into) {
    FoundItems taken;
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        std::swap(taken, m_state->waiting);
        m_state->told = false;
    }
    into.Append(std::move(taken));
}

size_t FolderSearch::Found() const noexcept { return m_state->found.load(std::memory_order_relaxed); }

size_t FolderSearch::Skipped() const noexcept {
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->counts.skipped;
}

HRESULT FolderSearch::FirstSkipped(std::wstring& path) const {
    std::lock_guard<std::mutex> hold(m_state->lock);
    path = m_state->counts.firstSkippedPath;
    return m_state->counts.firstSkipped;
}

bool FolderSearch::Cancelled() const noexcept {
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->counts.cancelled;
}

const SearchRequest& FolderSearch::Request() const noexcept { return m_state->request; }
