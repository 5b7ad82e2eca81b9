// What the transfer engine's tests share: questions answered from a script, a job run to its end,
// the fault hook for one scope, and a folder's whole contents read back for comparing.
#pragma once

#include "commands/transfer/transfer_faults.h"
#include "commands/transfer/transfer_job.h"
#include "error.h"
#include "support/ShellFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace transfer_fixture {

using shell_fixture::U8;

// Answers in the order scripted; a question nobody scripted fails the test and cancels.
class ScriptedQuestions : public TransferQuestions {
public:
    std::deque<Choice<NameTakenAnswer>> nameAnswers;
    std::deque<Choice<FailureAnswer>> failureAnswers;
    std::vector<NameTakenQuestion> nameAsked;
    std::vector<FailureQuestion> failureAsked;
    std::function<void()> whenAsked; // called on the engine's thread before each answer
    std::vector<DWORD> askedOn;      // the threads the questions came on

    Choice<NameTakenAnswer> NameTaken(const NameTakenQuestion& question) override {
        std::lock_guard<std::mutex> held(m_lock);
        nameAsked.push_back(question);
        askedOn.push_back(GetCurrentThreadId());
        if (whenAsked) whenAsked();
        if (nameAnswers.empty()) {
            ADD_FAILURE() << "an unexpected question about the name " << U8(question.name);
            return {NameTakenAnswer::Skip, true};
        }
        Choice<NameTakenAnswer> answer = nameAnswers.front();
        nameAnswers.pop_front();
        return answer;
    }
    Choice<FailureAnswer> Failed(const FailureQuestion& question) override {
        std::lock_guard<std::mutex> held(m_lock);
        failureAsked.push_back(question);
        askedOn.push_back(GetCurrentThreadId());
        if (whenAsked) whenAsked();
        if (failureAnswers.empty()) {
            ADD_FAILURE() << "an unexpected failure of " << U8(question.path) << ": " << U8(question.reason);
            return {FailureAnswer::Cancel, false};
        }
        Choice<FailureAnswer> answer = failureAnswers.front();
        failureAnswers.pop_front();
        return answer;
    }

private:
    std::mutex m_lock;
};

// A job that a hook on the engine's thread can reach: Get waits until the test has it.
class JobCell {
public:
    void Set(TransferJob* job) {
        {
            std::lock_guard<std::mutex> held(m_lock);
            m_job = job;
        }
        m_set.notify_all();
    }
    TransferJob& Get() {
        std::unique_lock<std::mutex> held(m_lock);
        m_set.wait(held, [this] { return m_job != nullptr; });
        return *m_job;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_set;
    TransferJob* m_job = nullptr;
};

struct TransferFaultScope {
    explicit TransferFaultScope(std::function<DWORD(TransferCall, const std::wstring&)> hook) {
        SetTransferFault(std::move(hook));
    }
    ~TransferFaultScope() { SetTransferFault(nullptr); }
    TransferFaultScope(const TransferFaultScope&) = delete;
    TransferFaultScope& operator=(const TransferFaultScope&) = delete;
};

// Runs the request to its end (failing the test after 30 s) and hands back its result.
inline TransferResult RunToEnd(TransferRequest request,
                               std::shared_ptr<ScriptedQuestions> questions = nullptr,
                               JobCell* cell = nullptr) {
    if (!questions) questions = std::make_shared<ScriptedQuestions>();
    std::unique_ptr<TransferJob> job = TransferJob::Start(std::move(request), questions);
    if (cell) cell->Set(job.get());
    EXPECT_TRUE(job->Wait(30000)) << "the operation did not end";
    job->Wait();
    const TransferProgress progress = job->Progress();
    EXPECT_EQ(progress.phase, TransferProgress::Phase::Finished);
    return job->Result();
}

inline TransferResult UndoToEnd(const UndoRecord& record) {
    std::unique_ptr<TransferJob> job = TransferJob::StartUndo(record);
    EXPECT_TRUE(job->Wait(30000)) << "the undo did not end";
    job->Wait();
    return job->Result();
}

inline std::string ContentsOf(const std::wstring& path) {
    std::string contents;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<none>";
    char block[65536];
    DWORD read = 0;
    while (ReadFile(file, block, sizeof block, &read, nullptr) && read) contents.append(block, read);
    CloseHandle(file);
    return contents;
}

// Every item below `root`, by its path from there: a file's contents, "<folder>" for a folder.
inline std::map<std::wstring, std::string> TreeOf(const std::wstring& root) {
    std::map<std::wstring, std::string> tree;
    std::function<void(const std::wstring&)> walk = [&](const std::wstring& relative) {
        const std::wstring folder = relative.empty() ? root : root + L"\\" + relative;
        for (const shell_fixture::DiskEntry& entry : shell_fixture::EntriesOnDisk(folder)) {
            const std::wstring inner = relative.empty() ? entry.name : relative + L"\\" + entry.name;
            if (entry.folder) {
                tree[inner] = "<folder>";
                walk(inner);
            } else {
                tree[inner] = ContentsOf(root + L"\\" + inner);
            }
        }
    };
    walk(std::wstring());
    return tree;
}

inline bool There(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Contents no two files share, of `size` bytes.
inline std::string Filler(size_t size, char seed) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = char(seed + i * 31 + (i >> 12));
    return text;
}

inline std::string Names(const std::vector<ItemProblem>& problems) {
    std::string names;
    for (const ItemProblem& problem : problems)
        names += U8(shell_fixture::LeafOf(problem.path)) + " (" + U8(problem.reason) + ") ";
    return names;
}

// Wine's Trash is the user's trash on the Unix side (XDG: files/ and info/ under ~/.local/share/Trash),
// which every Wine prefix shares: a test looks at its own items alone, by the unique name of its tree.
// The folder in Windows form, under the home that Wine names in WINEHOMEDIR; empty where that is
// unknown.
inline std::wstring UnixTrashFolder() {
    wchar_t value[MAX_PATH] = L"";
    if (GetEnvironmentVariableW(L"XDG_DATA_HOME", value, MAX_PATH)) {
        std::wstring unix = value;
        std::replace(unix.begin(), unix.end(), L'/', L'\\');
        return L"Z:" + unix + L"\\Trash";
    }
    if (!GetEnvironmentVariableW(L"WINEHOMEDIR", value, MAX_PATH)) return {};
    std::wstring home = value;
    if (home.rfind(L"\\??\\", 0) == 0) home.erase(0, 4);
    return home + L"\\.local\\share\\Trash";
}

// A record of the Unix trash: its .trashinfo file, the item it keeps in files/, and the line that
// names where the item came from ("Path=/.../name", as Unix names it).
struct TrashRecord {
    std::wstring info, item;
    std::string path;
};

// The records of the trash whose original place holds `tag` (a tree's unique name).
inline std::vector<TrashRecord> TrashRecordsOf(const std::wstring& tag) {
    std::vector<TrashRecord> records;
    const std::wstring trash = UnixTrashFolder();
    if (trash.empty() || tag.empty()) return records;
    const std::string narrowTag = U8(tag);
    for (const shell_fixture::DiskEntry& entry : shell_fixture::EntriesOnDisk(trash + L"\\info")) {
        const std::wstring info = trash + L"\\info\\" + entry.name;
        const std::wstring suffix = L".trashinfo";
        if (entry.folder || entry.name.size() <= suffix.size() ||
            entry.name.compare(entry.name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        FILE* in = _wfopen(info.c_str(), L"rb");
        if (!in) continue;
        char line[4096];
        std::string path;
        while (std::fgets(line, sizeof line, in))
            if (std::string(line).rfind("Path=", 0) == 0) path = line;
        std::fclose(in);
        if (path.find(narrowTag) == std::string::npos) continue;
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
        records.push_back(
            {info, trash + L"\\files\\" + entry.name.substr(0, entry.name.size() - suffix.size()), path});
    }
    return records;
}

// The item of a record gone from the trash for good, as an emptied Trash leaves it.
inline void EraseFromTrash(const TrashRecord& record) {
    shell_fixture::TempTree::RemoveAll(record.item);
    DeleteFileW(record.item.c_str());
    DeleteFileW(record.info.c_str());
}

// Whatever a test sent from its tree to the shared trash and left there goes for good at the end.
class TrashLeftovers {
public:
    explicit TrashLeftovers(const std::wstring& root) : m_tag(shell_fixture::LeafOf(root)) {}
    ~TrashLeftovers() {
        for (const TrashRecord& record : TrashRecordsOf(m_tag)) EraseFromTrash(record);
    }
    TrashLeftovers(const TrashLeftovers&) = delete;
    TrashLeftovers& operator=(const TrashLeftovers&) = delete;

private:
    std::wstring m_tag;
};

} // namespace transfer_fixture
