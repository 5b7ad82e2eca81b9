#include "commands/transfer/shell_trash.h"

#include "commands/transfer/transfer_names.h"
#include "core/file_system_path.h"
#include "core/shell_folder.h"
#include "error.h"

#include <oleauto.h>

#include <cmath>

namespace {

// The Trash's own details of an item: the folder it was sent from and when (PKEY_DisplacedFrom and
// PKEY_DisplacedDate).
const GUID kDisplaced = {0x9B174B33, 0x40FF, 0x11D2, {0xA2, 0x7E, 0x00, 0xC0, 0x4F, 0xC3, 0x08, 0x71}};
const DWORD kDisplacedFrom = 2, kDisplacedDate = 3;

constexpr UINT kFirstCommand = 1, kLastCommand = 0x7FFF;

std::wstring PlainMenuText(HMENU menu, int position) {
    wchar_t text[128] = L"";
    GetMenuStringW(menu, UINT(position), text, 128, MF_BYPOSITION);
    std::wstring plain;
    for (const wchar_t* c = text; *c && *c != L'\t'; ++c)
        if (*c != L'&') plain += *c;
    return plain;
}

std::wstring VerbOf(IContextMenu* menu, UINT offset) {
    wchar_t verb[64] = L"";
    if (FAILED(menu->GetCommandString(offset, GCS_VERBW, nullptr, reinterpret_cast<char*>(verb), 64)))
        return {};
    verb[63] = 0;
    return verb;
}

// `sent` in local time as an OLE date, to the minute below it: that is all Wine's Trash keeps of it in
// its words.
double MinuteOf(const FILETIME& sent) {
    FILETIME local{};
    SYSTEMTIME time{};
    double date = 0;
    if (!FileTimeToLocalFileTime(&sent, &local) || !FileTimeToSystemTime(&local, &time)) return 0;
    time.wSecond = 0;
    time.wMilliseconds = 0;
    if (!SystemTimeToVariantTime(&time, &date)) return 0;
    return date;
}

} // namespace

ShellTrash::ShellTrash() {
    try {
        Read();
    } catch (const Exception& e) {
        m_unreadable = e.Message();
        m_items.clear();
    }
}

void ShellTrash::Read() {
    AbsolutePidl trash;
    CheckHResult(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, trash.put()), L"Finding the Trash");
    handles::com_ptr<IShellFolder> desktop = TShellFolder::DesktopFolder();
    CheckHResult(desktop->BindToObject(reinterpret_cast<PCUIDLIST_RELATIVE>(trash.get()), nullptr,
                                       IID_PPV_ARGS(m_folder.put())),
                 L"Opening the Trash");
    handles::com_ptr<IEnumIDList> items;
    const HRESULT listed = m_folder->EnumObjects(
        nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, items.put());
    CheckHResult(listed, L"Reading the Trash");
    if (listed != S_OK || !items) return; // an empty Trash may give no list at all
    // Which column holds which detail, for the words of a Trash (Wine's) that gives no values.
    for (UINT column = 0; column < 32; ++column) {
        SHCOLUMNID id{};
        if (FAILED(m_folder->MapColumnToSCID(column, &id))) break;
        if (!IsEqualGUID(id.fmtid, kDisplaced)) continue;
        if (id.pid == kDisplacedFrom) m_fromColumn = column;
        if (id.pid == kDisplacedDate) m_dateColumn = column;
    }
    for (;;) {
        ChildPidl child;
        // The list is adopted when put()'s holder goes, at the end of the statement.
        const HRESULT next = items->Next(1, child.put(), nullptr);
        if (next != S_OK || !child) break;
        m_items.push_back(ItemOf(std::move(child)));
    }
}

ShellTrash::Item ShellTrash::ItemOf(ChildPidl child) const {
    Item item;
    const UINT fromColumn = m_fromColumn, dateColumn = m_dateColumn;
    auto detail = [&](DWORD pid, UINT column, VARIANT& value) {
        const SHCOLUMNID id{kDisplaced, pid};
        if (SUCCEEDED(m_folder->GetDetailsEx(child.get(), &id, &value))) return;
        VariantClear(&value);
        SHELLDETAILS text{};
        if (column == UINT(-1) || FAILED(m_folder->GetDetailsOf(child.get(), column, &text))) return;
        try {
            const std::wstring words = StrRetToString(text.str, child.get());
            value.vt = VT_BSTR;
            value.bstrVal = SysAllocString(words.c_str());
        } catch (const Exception&) {}
    };
    VARIANT from, date, converted;
    VariantInit(&from);
    VariantInit(&date);
    VariantInit(&converted);
    detail(kDisplacedFrom, fromColumn, from);
    detail(kDisplacedDate, dateColumn, date);
    std::wstring folder = from.vt == VT_BSTR && from.bstrVal ? from.bstrVal : L"";
    // The name as it is to be edited keeps its extension, where the shell hides extensions.
    std::wstring name;
    try {
        name = NameOf(m_folder.get(), child.get(), SHGDN_INFOLDER | SHGDN_FOREDITING);
    } catch (const Exception&) {}
    if (!folder.empty() && !name.empty()) item.original = JoinPath(folder, name);
    if (SUCCEEDED(VariantChangeType(&converted, &date, 0, VT_DATE))) {
        item.deleted = converted.date;
        item.hasDeleted = true;
    }
    VariantClear(&from);
    VariantClear(&date);
    VariantClear(&converted);
    item.child = std::move(child);
    return item;
}

std::optional<size_t> ShellTrash::Find(const std::wstring& original, const FILETIME& sent) {
    // A second less than the minute: a date read back from words may come out a hair below it.
    const double since = MinuteOf(sent) - 1.0 / 86400;
    std::optional<size_t> newest;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (item.found || !SamePath(item.original, original)) continue;
        if (item.hasDeleted && item.deleted < since) continue;
        if (!newest || (item.hasDeleted && item.deleted > m_items[*newest].deleted)) newest = i;
    }
    if (newest) m_items[*newest].found = true;
    return newest;
}

std::wstring ShellTrash::Restore(size_t index) {
    const Item& item = m_items.at(index);
    PCUITEMID_CHILD child = item.child.get();
    handles::com_ptr<IContextMenu> menu;
    HRESULT hr = m_folder->GetUIObjectOf(nullptr, 1, &child, IID_IContextMenu, nullptr, menu.put_void());
    if (FAILED(hr) || !menu) return SystemMessage(FAILED(hr) ? hr : E_NOINTERFACE);
    handles::unique_hmenu popup(CreatePopupMenu());
    if (!popup) return SystemMessage(HRESULT_FROM_WIN32(GetLastError()));
    hr = menu->QueryContextMenu(popup.get(), 0, kFirstCommand, kLastCommand, CMF_NORMAL);
    if (FAILED(hr)) return SystemMessage(hr);
    // Windows names the item's Restore "undelete"; Wine's names no verb of its menu and takes none by
    // name (the verb "undelete" does nothing and says S_OK: tests/wine/recycle_bin_restore.cpp), so
    // there it is the item of that name.
    std::optional<UINT> chosen, byName;
    for (int i = 0, count = GetMenuItemCount(popup.get()); i < count && !chosen; ++i) {
        const UINT id = GetMenuItemID(popup.get(), i);
        if (id == UINT(-1) || id < kFirstCommand) continue;
        if (VerbOf(menu.get(), id - kFirstCommand) == L"undelete") chosen = id - kFirstCommand;
        else if (!byName && PlainMenuText(popup.get(), i) == L"Restore") byName = id - kFirstCommand;
    }
    if (!chosen) chosen = byName;
    if (!chosen) return L"the Trash offers no Restore for it";
    CMINVOKECOMMANDINFO invoke{sizeof(invoke)};
    // No question: the place is seen to be free before, and the engine's thread has no window to ask on.
    invoke.fMask = CMIC_MASK_FLAG_NO_UI;
    invoke.lpVerb = MAKEINTRESOURCEA(*chosen);
    invoke.nShow = SW_SHOWNORMAL;
    hr = menu->InvokeCommand(&invoke);
    return FAILED(hr) ? SystemMessage(hr) : std::wstring();
}
