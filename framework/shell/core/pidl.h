// PIDLs as values: an owning absolute or child identifier list. Copying clones, adopting a raw list is
// explicit, put() hands out an out-parameter; there is no implicit conversion to a raw pointer.
#pragma once

#include "handles.h"

#include <shlobj.h>
#include <shtypes.h>

#include <string>
#include <utility>

namespace pidl_detail {
struct PidlTag;
}

template <class Item> class OwnedPidl {
public:
    using pointer = Item*;
    using const_pointer = const Item*;

    OwnedPidl() = default;
    OwnedPidl(const OwnedPidl& other) : m_p(Clone(other.m_p)) {
        if (m_p) ++handles::LiveCount<pidl_detail::PidlTag>::value;
    }
    OwnedPidl(OwnedPidl&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    OwnedPidl& operator=(OwnedPidl other) noexcept {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~OwnedPidl() { reset(); }

    static OwnedPidl Adopt(pointer p) noexcept {
        OwnedPidl r;
        r.m_p = p;
        if (p) ++handles::LiveCount<pidl_detail::PidlTag>::value;
        return r;
    }
    static OwnedPidl CloneOf(const_pointer p) { return Adopt(Clone(p)); }

    const_pointer get() const noexcept { return m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

    // For calls that return a new list through an out-parameter.
    class Out {
    public:
        explicit Out(OwnedPidl& target) : m_target(target) {}
        ~Out() { m_target = OwnedPidl::Adopt(m_raw); }
        operator pointer*() noexcept { return &m_raw; }

    private:
        OwnedPidl& m_target;
        pointer m_raw = nullptr;
    };
    Out put() noexcept {
        reset();
        return Out(*this);
    }

    void reset() noexcept {
        if (m_p) {
            CoTaskMemFree(std::exchange(m_p, nullptr));
            --handles::LiveCount<pidl_detail::PidlTag>::value;
        }
    }

    static long live() noexcept { return handles::LiveCount<pidl_detail::PidlTag>::value; }

private:
    static pointer Clone(const_pointer p) {
        return p ? reinterpret_cast<pointer>(ILClone(reinterpret_cast<PCUIDLIST_RELATIVE>(p))) : nullptr;
    }
    pointer m_p = nullptr;
};

using ChildPidl = OwnedPidl<ITEMID_CHILD>;

class AbsolutePidl : public OwnedPidl<ITEMIDLIST_ABSOLUTE> {
public:
    AbsolutePidl() = default;
    AbsolutePidl(OwnedPidl<ITEMIDLIST_ABSOLUTE> p) : OwnedPidl(std::move(p)) {}

    static AbsolutePidl Desktop();
    // The list of the item that a parsing name (a path, say) names; throws when there is none.
    static AbsolutePidl FromParsingName(const std::wstring& name);

    bool IsDesktop() const noexcept { return !get() || ILIsEmpty(get()); }
    AbsolutePidl Append(PCUITEMID_CHILD child) const;
    AbsolutePidl Parent() const;
    PCUITEMID_CHILD Last() const noexcept { return ILFindLastID(get()); }
    // The first `count` items of this list.
    AbsolutePidl Prefix(int count) const;
    int Depth() const noexcept;
    // The item at a depth (0 is the first below the desktop), as a child of the one before it.
    ChildPidl ItemAt(int depth) const;
    // The same item. ILIsEqual alone is not enough: Wine's compares file names in the ANSI code page,
    // where different non-ASCII names of one length read the same, so a match is confirmed by name.
    bool Equals(const AbsolutePidl& other) const noexcept;
    // The list's bytes: the same bytes are the same item (the same item may have other bytes too).
    std::string Key() const;
};
