// What a copy, a move or a delete among file-system folders is asked to do, what it tells while it
// runs, what it asks, and what it leaves: plain values, so that the engine knows no window and a window
// knows nothing of the engine's threads.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class TransferKind {
    Copy,
    Move,
    Delete, // for good: no Trash, no undo
    Trash   // through the shell's own delete, so that the Trash can restore the items
};

struct TransferRequest {
    TransferKind kind = TransferKind::Copy;
    std::vector<std::wstring> sources; // full paths of files and folders
    std::wstring target;               // the folder they go into (none for a delete or the Trash)
    // How many files at once a copy of small files runs; 0 takes the engine's own choice.
    unsigned smallFileWorkers = 0;
};

// What the engine has done so far, as a window shows it. A copy of the engine's own, taken under its
// lock: reading one never waits for a file.
struct TransferProgress {
    enum class Phase { Discovering, Working, Finished };
    Phase phase = Phase::Discovering;
    uint64_t itemsDone = 0, itemsTotal = 0; // items passed, whatever became of them
    uint64_t bytesDone = 0, bytesTotal = 0;
    std::wstring current; // the path of an item in hand
    bool paused = false;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point now; // when the copy was taken

    // Bytes a second since the work began (0 while nothing is known).
    double Speed() const;
    // What is left at the speed so far, by bytes where there are any, else by items; none while unknown.
    std::optional<std::chrono::seconds> TimeLeft() const;
};

// A file or a folder as a question shows it.
struct ItemFacts {
    std::wstring path;
    bool folder = false;
    uint64_t size = 0;
    FILETIME written{};
};

struct NameTakenQuestion {
    std::wstring name; // the name taken in the target folder
    ItemFacts source, existing;
};
enum class NameTakenAnswer { Replace, Skip, KeepBoth };

struct FailureQuestion {
    std::wstring path;      // the item that failed
    std::wstring operation; // "Copying", "Moving", "Deleting", ...
    DWORD error = 0;        // the system's code
    std::wstring reason;    // in words
};
enum class FailureAnswer { TryAgain, Skip, Cancel };

template <class Answer> struct Choice {
    Answer answer;
    bool forAll = false; // the same answer for the rest of the operation, without asking
};

// What the engine asks, on one of its own threads, which waits for the answer; never two questions at
// once, and a question holds up only its item: the other workers go on meanwhile. A window answers
// through a dialog of its own (posted to its thread, the answer handed back); tests answer from a
// script. A Cancel pressed while a question is open stops the operation once the question is answered.
class TransferQuestions {
public:
    virtual ~TransferQuestions() = default;
    virtual Choice<NameTakenAnswer> NameTaken(const NameTakenQuestion& question) = 0;
    // "Try again" for all is taken for this item only: a fault that stays would be tried for ever.
    virtual Choice<FailureAnswer> Failed(const FailureQuestion& question) = 0;
    // The operation was cancelled (on the thread that cancelled it, the window's, say): a question
    // open now is to be answered soon (Skip or Cancel), since the engine's thread waits for it and a
    // job that goes waits for its thread.
    virtual void Withdraw() {}
};

// What an operation did, in the terms its undo needs. The steps are in the order they were done; an
// undo goes through them backwards.
struct UndoStep {
    enum class Kind {
        Made,       // a copy made at `to` (a folder with everything in it): undone to the Trash
        Moved,      // an item moved (or renamed) from `from` to `to`: undone by moving it back
        MadeFolder, // a folder made at `to` for what was moved into it: undone while it is empty
        Trashed,    // an item sent to the Trash from `from`: undone by the Trash's own restore
    };
    Kind kind = Kind::Made;
    std::wstring from, to;
    ItemFacts made;  // `to` as it was when done (for Trashed, `from` before it went): a file changed
                     // since is not undone
    FILETIME sent{}; // Trashed: when it went (UTC), which tells it from older items of the same place
};

struct UndoRecord {
    enum class Kind { None, Copy, Move, Rename, NewFolder, Trash };
    Kind kind = Kind::None;
    std::vector<UndoStep> steps;
    bool Empty() const noexcept { return kind == Kind::None || steps.empty(); }
};

// "Copy", "Move", "Rename", "New Folder", "Delete" (to the Trash): what an Undo entry names.
std::wstring UndoName(UndoRecord::Kind kind);

struct ItemProblem {
    std::wstring path;
    std::wstring reason;
    // The user was asked about it and chose to go on without it (Skip, or Skip for all): a window has
    // nothing more to tell of it.
    bool asked = false;
};

struct TransferResult {
    bool cancelled = false;
    std::vector<ItemProblem> failed; // with why; for an undo, what could not be undone
    std::vector<std::wstring> skipped;
    uint64_t itemsDone = 0; // items done whole (copied, moved, deleted, undone)
    UndoRecord undo;        // what undoes this operation (none for a delete, nor for an undo)

    // Everything asked was done.
    bool Whole() const noexcept { return !cancelled && failed.empty() && skipped.empty(); }
};
