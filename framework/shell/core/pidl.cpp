/*
 * Builds and takes apart owning absolute identifier lists: the desktop's empty list, a list parsed
 * from a name, a list with an item appended, and a parent or prefix cut short. It walks items by
 * depth and compares lists. Each list is walked item by item with ILNext up to the item whose cb
 * is zero, the terminator. Each new list is adopted, so its memory is freed along with the value.
 */
#include "core/pidl.h"

#include "error.h"

#include <shlwapi.h>

#include <cstring>

AbsolutePidl AbsolutePidl::Desktop() {
    // The desktop's list is the empty one: just the terminator.
    auto* empty = static_cast<ITEMIDLIST_ABSOLUTE*>(CoTaskMemAlloc(sizeof(USHORT)));
    if (!empty) throw std::bad_alloc();
    empty->mkid.cb = 0;
    return AbsolutePidl(Adopt(empty));
}

AbsolutePidl AbsolutePidl::FromParsingName(const std::wstring& name) {
    AbsolutePidl result;
    CheckHResult(SHParseDisplayName(name.c_str(), nullptr, result.put(), 0, nullptr), L"Finding", name);
    return result;
}

AbsolutePidl AbsolutePidl::Append(PCUITEMID_CHILD child) const {
    PIDLIST_ABSOLUTE combined = ILCombine(get(), child);
    if (!combined) throw std::bad_alloc();
    return AbsolutePidl(Adopt(combined));
}

AbsolutePidl AbsolutePidl::Parent() const {
    AbsolutePidl parent = *this;
    // The copy is cut in place, so this list stays whole. The desktop's empty list has nothing to
    // remove.
    if (!parent.IsDesktop()) ILRemoveLastID(const_cast<PIDLIST_ABSOLUTE>(parent.get()));
    return parent;
}

int AbsolutePidl::Depth() const noexcept {
    int depth = 0;
    for (PCUIDLIST_RELATIVE item = get(); item && item->mkid.cb; item = ILNext(item)) ++depth;
    return depth;
}

AbsolutePidl AbsolutePidl::Prefix(int count) const {
    AbsolutePidl prefix = *this;
    PUIDLIST_RELATIVE item = reinterpret_cast<PUIDLIST_RELATIVE>(const_cast<PIDLIST_ABSOLUTE>(prefix.get()));
    // At most count items are passed on the copy, and a terminator is written where the walk
    // stops. A count at or past the end stops on the terminator itself, so the list stays whole.
    for (int i = 0; i < count && item && item->mkid.cb; ++i) item = ILNext(item);
    if (item) item->mkid.cb = 0;
    return prefix;
}

ChildPidl AbsolutePidl::ItemAt(int depth) const {
    PCUIDLIST_RELATIVE item = get();
    for (int i = 0; i < depth && item && item->mkid.cb; ++i) item = ILNext(item);
    // A depth at or past the end gives an empty child.
    if (!item || !item->mkid.cb) return {};
    return ChildPidl::Adopt(ILCloneFirst(item));
}

namespace {
// The desktop's parsing name for a full list, or empty when it has none.
std::wstring ParsingNameOf(PCIDLIST_ABSOLUTE pidl) {
    handles::com_ptr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.put())) || !desktop) return {};
    STRRET value{};
    auto child = reinterpret_cast<PCUITEMID_CHILD>(pidl);
    if (FAILED(desktop->GetDisplayNameOf(child, SHGDN_FORPARSING, &value))) return {};
    wchar_t* text = nullptr;
    HRESULT hr = StrRetToStrW(&value, child, &text);
    // Takes ownership of the string that StrRetToStrW allocated, so it is freed on every return.
    handles::unique_cotaskmem owned(text);
    return SUCCEEDED(hr) && text ? std::wstring(text) : std::wstring();
}
} // namespace

bool AbsolutePidl::Equals(const AbsolutePidl& other) const noexcept {
    // If ILIsEqual says the lists differ, that settles it; only a match needs confirming.
    if (!ILIsEqual(get(), other.get())) return false;
    UINT size = ILGetSize(get());
    // Identical bytes settle a match without reading either parsing name.
    if (size == ILGetSize(other.get()) && std::memcmp(get(), other.get(), size) == 0) return true;
    std::wstring mine = ParsingNameOf(get()), theirs = ParsingNameOf(other.get());
    // An empty name means the name could not be read. The two lists are then taken as one, because
    // nothing is left to tell them apart by.
    if (mine.empty() || theirs.empty()) return true; // nothing to tell them apart by
    // With case: Wine's Z: drive is case-sensitive, where Case, CASE and case are three folders.
    return CompareStringOrdinal(mine.c_str(), int(mine.size()), theirs.c_str(), int(theirs.size()), FALSE) ==
           CSTR_EQUAL;
}

// A null list gives an empty key. Otherwise the size from ILGetSize includes the terminator, so
// the key holds the whole list.
std::string AbsolutePidl::Key() const {
    if (!get()) return {};
    return std::string(reinterpret_cast<const char*>(get()), ILGetSize(get()));
}
