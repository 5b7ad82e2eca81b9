// The shell's Trash (the Recycle Bin's folder) as an undo of a delete to it sees it: its items by the
// place each was sent from and when, and each put back by the Trash's own Restore. On a thread with COM
// started (a TransferJob's own).
#pragma once

#include "core/pidl.h"
#include "handles.h"

#include <shlobj.h>

#include <optional>
#include <string>
#include <vector>

class ShellTrash {
public:
    // Lists the Trash once: an undo of many items looks them up in one reading, which under Wine
    // costs a read of every record in the user's trash.
    ShellTrash();

    // Why the Trash could not be read; empty when it was.
    const std::wstring& Unreadable() const noexcept { return m_unreadable; }

    // The item sent from `original` at `sent` (UTC): the newest one of that place deleted then or
    // later, since an older one of the same place is another item. An item found is not found again.
    std::optional<size_t> Find(const std::wstring& original, const FILETIME& sent);

    // Asks the Trash to put the item back where it came from; empty when the Trash took the request,
    // else why not. Whether the item is back is for the caller to see on the disk.
    std::wstring Restore(size_t item);

private:
    struct Item {
        ChildPidl child;
        std::wstring original; // the full path it was sent from
        double deleted = 0;    // when, in local time (an OLE date); to the minute under Wine
        bool hasDeleted = false;
        bool found = false;
    };
    void Read();
    Item ItemOf(ChildPidl child) const;

    handles::com_ptr<IShellFolder2> m_folder;
    std::vector<Item> m_items;
    UINT m_fromColumn = UINT(-1), m_dateColumn = UINT(-1);
    std::wstring m_unreadable;
};
