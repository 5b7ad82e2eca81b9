// The columns of a folder whose shell has no IShellFolder2 (or no folder at all): the name column
// alone, left-aligned, and no value for any item; the same column of two folders found again by its
// property key, else by its title.
#include "list/list_columns.h"

#include "error.h"

#include <gtest/gtest.h>

namespace {

// A folder's shell that offers IShellFolder alone, and nothing through it.
class PlainFolder : public IShellFolder {
public:
    // Only IUnknown and IShellFolder are answered; any other iid, IShellFolder2 among them, gets
    // E_NOINTERFACE with *out nulled, so ReadListColumns meets a shell with no details to offer.
    // Each success adds a reference that the caller has to release.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IShellFolder) return E_NOINTERFACE;
        *out = static_cast<IShellFolder*>(this);
        AddRef();
        return S_OK;
    }
    // The counts only move up and down and never free the object, which lives on the test's stack;
    // the count is read afterwards to check that each reference was given back.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    // Every other method fails with E_NOTIMPL, so the one name column the test expects comes
    // without any answer from the folder.
    HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, PIDLIST_RELATIVE*,
                                               ULONG*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnumObjects(HWND, SHCONTF, IEnumIDList**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM, PCUIDLIST_RELATIVE, PCUIDLIST_RELATIVE) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateViewObject(HWND, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT, PCUITEMID_CHILD_ARRAY, SFGAOF*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD_ARRAY, REFIID, UINT*,
                                            void**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD, SHGDNF, STRRET*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF, PITEMID_CHILD*) override {
        return E_NOTIMPL;
    }
    ULONG references = 1;
};

TEST(ListColumns, AFolderWithoutDetailsHasTheNameColumnAloneAndNoValues) {
    PlainFolder plain;
    // The same checks run for a shell lacking IShellFolder2 and for nullptr, so ReadListColumns
    // must cope with having no folder at all.
    for (IShellFolder* folder : {static_cast<IShellFolder*>(&plain), static_cast<IShellFolder*>(nullptr)}) {
        SCOPED_TRACE(folder ? "a shell without IShellFolder2" : "no folder");
        const std::vector<ListColumn> columns = ReadListColumns(folder);
        ASSERT_EQ(columns.size(), 1u);
        EXPECT_EQ(columns[0].shellColumn, 0u);
        EXPECT_EQ(columns[0].format, LVCFMT_LEFT);
        EXPECT_TRUE(columns[0].onByDefault);
        EXPECT_FALSE(columns[0].title.empty());
        EXPECT_EQ(RecordKeyOf(columns[0]), RecordKey::None) << "no key: sorted by the folder's CompareIDs";
    }
    // A count of 1 means every QueryInterface that succeeded inside ReadListColumns was matched by
    // a Release.
    EXPECT_EQ(plain.references, 1u) << "the folder was not let go";
    // With no folder and no child, a cell's text is empty rather than a failure.
    EXPECT_EQ(ColumnText(nullptr, nullptr, 0), L"");
}

TEST(ListColumns, TheSameColumnIsFoundByItsKeyElseByItsTitle) {
    const GUID storage = {0xb725f130, 0x47ef, 0x101a, {0xa5, 0xf1, 0x02, 0x60, 0x8c, 0x9e, 0xeb, 0xac}};
    ListColumn size{.shellColumn = 1, .title = L"Size", .hasKey = true, .key = {storage, 12}};
    ListColumn sizeElsewhere{.shellColumn = 2, .title = L"Total size", .hasKey = true, .key = {storage, 12}};
    ListColumn untitledKey{.shellColumn = 1, .title = L"Size"};
    ListColumn written{.shellColumn = 3, .title = L"Modified", .hasKey = true, .key = {storage, 14}};
    // sizeElsewhere differs in shell column and title but shares the key, so the key decides;
    // untitledKey has no key, so the match falls back to the title "Size"; written is keyed
    // differently and does not match.
    EXPECT_TRUE(SameColumn(size, sizeElsewhere));
    EXPECT_TRUE(SameColumn(size, untitledKey));
    EXPECT_FALSE(SameColumn(size, written));
    EXPECT_EQ(RecordKeyOf(size), RecordKey::Size);
    EXPECT_EQ(RecordKeyOf(written), RecordKey::Written);
    // untitledKey has the title "Size" yet maps to None, so RecordKeyOf goes by the key alone,
    // never by a title.
    EXPECT_EQ(RecordKeyOf(untitledKey), RecordKey::None);
}

// A drive's size and free space are known by the volume's keys, else by the titles of Wine's My
// Computer, which maps no key for them; a file's size, keyed as the file system's, is no drive's.
TEST(ListColumns, ADrivesSpaceIsFoundByItsKeyElseByWinesTitles) {
    const GUID volume = {0x9b174b35, 0x40ff, 0x11d2, {0xa2, 0x7e, 0x00, 0xc0, 0x4f, 0xc3, 0x08, 0x71}};
    const GUID storage = {0xb725f130, 0x47ef, 0x101a, {0xa5, 0xf1, 0x02, 0x60, 0x8c, 0x9e, 0xeb, 0xac}};
    struct Case {
        ListColumn column;
        DriveSpace space;
    };
    // The keyed cases map by property id under the volume GUID, with pid 4 mapping to none; the
    // unkeyed titles map Total and Free by title; the last case shows a key from another GUID
    // outranks a matching title and gives None.
    const Case cases[] = {
        {{.title = L"Total Size", .hasKey = true, .key = {volume, 3}}, DriveSpace::Total},
        {{.title = L"Free Space", .hasKey = true, .key = {volume, 2}}, DriveSpace::Free},
        {{.title = L"File System", .hasKey = true, .key = {volume, 4}}, DriveSpace::None},
        {{.title = L"Size"}, DriveSpace::Total},
        {{.title = L"Size available"}, DriveSpace::Free},
        {{.title = L"Type"}, DriveSpace::None},
        {{.title = L"Size", .hasKey = true, .key = {storage, 12}}, DriveSpace::None},
    };
    // Several cases share the title "Size", so the message says whether the failing one was keyed.
    for (const Case& c : cases)
        EXPECT_EQ(DriveSpaceOf(c.column), c.space)
            << ToUtf8(c.column.title) << (c.column.hasKey ? " (keyed)" : "");
}

} // namespace
