#include "search/tree_walker.h"

#include "core/file_system_path.h"
#include "core/shell_faults.h"

#include <deque>
#include <memory>

namespace {
struct Pending {
    std::wstring path;
    FILETIME written; // as its parent's listing gave it
    // That listing was read from the disk just now. (On Windows a parent's entry for a folder may lag
    // behind the folder's own time; a later search then finds the times differ and reads the folder
    // again, which costs a reading and never shows what is gone.)
    bool fresh;
};

bool Cancelled(const WalkOptions& options) {
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
}

bool IsDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

class Walk {
public:
    Walk(WalkVisitor& visitor, const WalkOptions& options) : m_visitor(visitor), m_options(options) {}

    void Run(std::wstring root) {
        // One form of each folder's path, whatever the root's: no trailing backslash but a drive's own.
        while (root.size() > 3 && root.back() == L'\\') root.pop_back();
        m_pending.push_back({std::move(root), {}, false});
        while (!m_pending.empty() && !Cancelled(m_options)) {
            Pending folder = std::move(m_pending.front());
            m_pending.pop_front();
            Visit(folder);
        }
        m_counts.cancelled = Cancelled(m_options);
    }

    WalkCounts& Counts() { return m_counts; }

private:
    void Skip(const std::wstring& path, DWORD error) {
        if (m_counts.skipped++ == 0) {
            m_counts.firstSkipped = HRESULT_FROM_WIN32(error);
            m_counts.firstSkippedPath = path;
        }
    }

    // An entry the list shows is met, and a folder of those walked.
    void Meet(const std::wstring& folder, std::wstring_view name, const FolderEntries::Entry& entry,
              bool fresh) {
        if ((entry.attributes & FILE_ATTRIBUTE_HIDDEN) && !m_options.withHidden) return;
        m_visitor.Entry(name, entry);
        Queue(folder, name, entry, fresh);
    }

    void Queue(const std::wstring& folder, std::wstring_view name, const FolderEntries::Entry& entry,
               bool fresh) {
        const bool descends = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                              !(entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        if (descends)
            m_pending.push_back({JoinPath(folder, std::wstring(name)), WriteTime(entry.written), fresh});
    }

    void Visit(const Pending& folder) {
        FILETIME written = folder.written;
        if (!folder.fresh) {
            // Its time as its parent's listing kept it may be old: asked now, before it is read.
            WIN32_FILE_ATTRIBUTE_DATA data;
            if (!GetFileAttributesExW(ExactPath(folder.path).c_str(), GetFileExInfoStandard, &data)) {
                Skip(folder.path, GetLastError());
                return;
            }
            written = data.ftLastWriteTime;
        }
        m_visitor.Folder(folder.path);
        if (m_options.kept && !m_options.readDisk) {
            if (std::shared_ptr<const FolderEntries> kept = m_options.kept->Take(folder.path, written)) {
                ++m_counts.foldersKept;
                for (size_t index = 0; index < kept->Count(); ++index) {
                    if (Cancelled(m_options)) return;
                    Meet(folder.path, kept->NameOf(index), kept->At(index), false);
                }
                return;
            }
        }
        ReadFromDisk(folder.path, written);
    }

    void ReadFromDisk(const std::wstring& path, FILETIME written) {
        FILETIME readStarted;
        GetSystemTimeAsFileTime(&readStarted);
        if (ShellFaultsSet()) {
            const HRESULT fault = ShellFault(ShellCall::Enumerate, path);
            if (FAILED(fault)) {
                Skip(path, HRESULT_CODE(fault));
                return;
            }
        }
        WIN32_FIND_DATAW data;
        HANDLE search = FindFirstFileExW(JoinPath(ExactPath(path), L"*").c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (search == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            Skip(path, error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
            return;
        }
        ++m_counts.foldersRead;
        auto entries = std::make_shared<FolderEntries>();
        DWORD ended = 0;
        for (;;) {
            if (Cancelled(m_options)) {
                ended = ERROR_CANCELLED;
                break;
            }
            if (!IsDotOrDotDot(data.cFileName)) { // hidden ones too: kept for a walk that shows them
                const std::wstring_view name(data.cFileName);
                entries->Add(name, data.dwFileAttributes,
                             (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow, data.ftLastWriteTime);
                Meet(path, name, entries->At(entries->Count() - 1), true);
            }
            if (!FindNextFileW(search, &data)) {
                ended = GetLastError();
                break;
            }
        }
        FindClose(search);
        // A listing cut short is not kept: the next search reads the folder again.
        if (ended == ERROR_NO_MORE_FILES && m_options.kept) {
            entries->Fit();
            m_options.kept->Keep(path, written, readStarted, std::move(entries));
        } else if (ended != ERROR_NO_MORE_FILES && ended != ERROR_CANCELLED) {
            Skip(path, ended);
        }
    }

    WalkVisitor& m_visitor;
    const WalkOptions& m_options;
    std::deque<Pending> m_pending;
    WalkCounts m_counts;
};
} // namespace

WalkCounts WalkBelow(const std::wstring& root, WalkVisitor& visitor, const WalkOptions& options) {
    Walk walk(visitor, options);
    walk.Run(root);
    return std::move(walk.Counts());
}
