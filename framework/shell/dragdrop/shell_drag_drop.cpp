#include "dragdrop/shell_drag_drop.h"

#include "commands/file_operations.h"
#include "commands/file_transfer.h"
#include "control.h"
#include "core/file_system_path.h"
#include "core/platform.h"
#include "core/shell_folder.h"
#include "error.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwctype>
#include <utility>

using handles::com_ptr;

static_assert(SFGAO_CANCOPY == DROPEFFECT_COPY && SFGAO_CANMOVE == DROPEFFECT_MOVE &&
                  SFGAO_CANLINK == DROPEFFECT_LINK,
              "the shell's attributes of what an item allows are the drop effects themselves");

namespace {

FORMATETC FormatOf(CLIPFORMAT format) {
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

CLIPFORMAT ShellIdListFormat() {
    static const auto format = CLIPFORMAT(RegisterClipboardFormatW(CFSTR_SHELLIDLIST));
    return format;
}

std::wstring VolumeOf(const std::wstring& path) {
    wchar_t volume[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(path.c_str(), volume, MAX_PATH + 1)) return {};
    std::wstring name = volume;
    for (auto& c : name) c = wchar_t(std::towlower(c));
    return name;
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// What a drop into a file-system folder does: the files are moved or copied in the background by the
// window's file operations (TransferFiles), or linked here.
class FileDropTarget final : public ComObject<IDropTarget> {
public:
    FileDropTarget(std::wstring folder, HWND window, TWinControl& reporter)
        : m_folder(std::move(folder)), m_window(window), m_reporter(reporter) {}

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL, DWORD* effect) override {
        if (!effect) return E_INVALIDARG;
        try {
            m_paths = FilePathsOf(data);
            std::wstring volume = VolumeOf(m_folder);
            m_sameVolume = !volume.empty();
            for (const std::wstring& path : m_paths) m_sameVolume = m_sameVolume && VolumeOf(path) == volume;
            m_allowed = *effect;
            *effect = Effect(keys, *effect);
            return S_OK;
        } catch (...) {
            m_paths.clear();
            *effect = DROPEFFECT_NONE;
            return E_UNEXPECTED;
        }
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL, DWORD* effect) override {
        if (!effect) return E_INVALIDARG;
        *effect = Effect(keys, *effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        m_paths.clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD keys, POINTL, DWORD* effect) override {
        if (!effect) return E_INVALIDARG;
        // Drop is offered the effects the source allows; a source that offers the last effect instead
        // is held to what it allowed when the drag came in.
        DWORD allowed = *effect & m_allowed;
        DWORD chosen = Effect(keys, allowed ? allowed : m_allowed);
        *effect = DROPEFFECT_NONE;
        try {
            if (chosen == DROPEFFECT_LINK) LinkAll();
            else if (chosen != DROPEFFECT_NONE) Transfer(chosen);
            // A move done here is an optimised move: the source is told nothing moved, so that it does
            // not delete what it sent (a file the user chose not to overwrite is still there).
            *effect = chosen == DROPEFFECT_MOVE ? DROPEFFECT_NONE : chosen;
            m_paths.clear();
            return S_OK;
        } catch (...) {
            m_paths.clear();
            ReportException(&m_reporter);
            return E_FAIL;
        }
    }

private:
    ~FileDropTarget() override = default;

    DWORD Effect(DWORD keys, DWORD allowed) const {
        return m_paths.empty() ? DROPEFFECT_NONE : FileDropEffect(keys, allowed, m_sameVolume);
    }

    void Transfer(DWORD effect) {
        const HWND owner = GetAncestor(m_window, GA_ROOT);
        if (TransferFiles(owner, m_paths, m_folder, effect == DROPEFFECT_MOVE))
            if (TFileOperations* operations = TFileOperations::Find(owner)) operations->NoteDropStarted();
    }

    // Shortcuts named as the shell names them ("name - Shortcut.lnk"), numbered when the name is taken.
    void LinkAll() {
        std::vector<std::wstring> made;
        struct Noted {
            std::vector<std::wstring>& made;
            HWND window;
            ~Noted() {
                if (TFileOperations* operations = TFileOperations::Find(window))
                    operations->NoteItemsMade(std::move(made));
            }
        } noted{made, m_window};
        for (const std::wstring& path : m_paths) {
            std::wstring leaf = path.substr(path.find_last_of(L'\\') + 1);
            std::wstring name = JoinPath(m_folder, leaf + L" - Shortcut.lnk");
            for (int n = 2; FileExists(name); ++n)
                name = JoinPath(m_folder, leaf + L" - Shortcut (" + std::to_wstring(n) + L").lnk");
            com_ptr<IShellLinkW> link;
            CheckHResult(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                          link.put_void()),
                         L"Making a shortcut to", path);
            CheckHResult(link->SetPath(path.c_str()), L"Making a shortcut to", path);
            com_ptr<IPersistFile> file = link.query<IPersistFile>();
            if (!file) throw Exception(L"A shortcut to " + QuotedPath(path) + L" cannot be saved.");
            CheckHResult(file->Save(name.c_str(), TRUE), L"Saving the shortcut", name);
            made.push_back(name);
        }
    }

    std::wstring m_folder;
    HWND m_window;
    TWinControl& m_reporter;
    std::vector<std::wstring> m_paths;
    bool m_sameVolume = false;
    DWORD m_allowed = DROPEFFECT_NONE;
};

// What a drag started here asks of the drag loop: go on while the left button is down, drop when it
// is let go, stop at Esc; the system's cursors tell the effect.
class DragSource final : public ComObject<IDropSource> {
public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    ~DragSource() override = default;
};

// Whether `folder` is `item` or lies inside it.
bool Within(const AbsolutePidl& folder, const AbsolutePidl& item) {
    int depth = item.Depth();
    return folder.Depth() >= depth && folder.Prefix(depth).Equals(item);
}

} // namespace

// ---- what is dragged ----

DragData DragDataOf(HWND owner, IShellFolder* folder, const std::vector<PCUITEMID_CHILD>& items) {
    DragData drag;
    if (!folder || items.empty()) return drag;
    auto array = const_cast<PCUITEMID_CHILD_ARRAY>(items.data());
    SFGAOF attributes = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK;
    if (FAILED(folder->GetAttributesOf(UINT(items.size()), array, &attributes))) return drag;
    drag.effects = attributes & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    if (!drag.effects) return drag;
    HRESULT hr = folder->GetUIObjectOf(owner, UINT(items.size()), array, IID_IDataObject, nullptr,
                                       drag.data.put_void());
    if (FAILED(hr)) drag.data.reset();
    return drag;
}

std::vector<AbsolutePidl> ItemsOfData(IDataObject* data) {
    std::vector<AbsolutePidl> items;
    if (!data) return items;
    FORMATETC format = FormatOf(ShellIdListFormat());
    handles::stg_medium medium;
    if (SUCCEEDED(data->GetData(&format, medium.put())) && medium.get().tymed == TYMED_HGLOBAL) {
        handles::global_lock lock(medium.get().hGlobal);
        auto* bytes = static_cast<const BYTE*>(lock.get());
        const size_t size = lock.size();
        if (bytes && size >= 2 * sizeof(UINT)) {
            auto* ids = reinterpret_cast<const CIDA*>(bytes);
            const UINT count = ids->cidl;
            if (size >= sizeof(UINT) * (size_t(count) + 2) && ids->aoffset[0] < size) {
                AbsolutePidl parent =
                    AbsolutePidl::CloneOf(reinterpret_cast<PCIDLIST_ABSOLUTE>(bytes + ids->aoffset[0]));
                for (UINT i = 1; i <= count; ++i) {
                    if (ids->aoffset[i] >= size) break;
                    auto child = reinterpret_cast<PCUIDLIST_RELATIVE>(bytes + ids->aoffset[i]);
                    PIDLIST_ABSOLUTE combined = ILCombine(parent.get(), child);
                    if (combined) items.push_back(AbsolutePidl(AbsolutePidl::Adopt(combined)));
                }
                return items;
            }
        }
    }
    for (const std::wstring& path : FilePathsOf(data)) {
        try {
            items.push_back(AbsolutePidl::FromParsingName(path));
        } catch (const Exception&) {} // a name the shell cannot find is no item of its
    }
    return items;
}

DWORD FileDropEffect(DWORD keys, DWORD allowed, bool sameVolume) {
    DWORD wanted = DROPEFFECT_NONE;
    if ((keys & MK_ALT) || (keys & (MK_CONTROL | MK_SHIFT)) == (MK_CONTROL | MK_SHIFT))
        wanted = DROPEFFECT_LINK;
    else if (keys & MK_CONTROL) wanted = DROPEFFECT_COPY;
    else if (keys & MK_SHIFT) wanted = DROPEFFECT_MOVE;
    if (wanted) return (allowed & wanted) ? wanted : DROPEFFECT_NONE;
    const DWORD order[] = {sameVolume ? DWORD(DROPEFFECT_MOVE) : DWORD(DROPEFFECT_COPY),
                           sameVolume ? DWORD(DROPEFFECT_COPY) : DWORD(DROPEFFECT_MOVE), DROPEFFECT_LINK};
    for (DWORD effect : order)
        if (allowed & effect) return effect;
    return DROPEFFECT_NONE;
}

// ---- the drop target of a pane's window ----

DropForwarder::DropForwarder(HWND window, DropSite& site) : m_window(window), m_site(&site) {}

DropForwarder::~DropForwarder() = default;

void DropForwarder::Detach() noexcept {
    // The marks go with the pane's window; the pane may be half destroyed and is not asked again.
    m_site = nullptr;
    m_marked = false;
    Leave();
    m_data.reset();
    m_dragged.clear();
    m_inside = false;
}

bool DropForwarder::Refused(const AbsolutePidl& folder) const {
    for (const AbsolutePidl& item : m_dragged)
        if (Within(folder, item) || folder.Equals(item.Parent())) return true;
    return false;
}

void DropForwarder::Leave() noexcept {
    com_ptr<IDropTarget> target = std::move(m_target);
    if (target) target->DragLeave();
    if (std::exchange(m_marked, false) && m_site) m_site->Mark(m_key, false);
    m_key = DropSite::kNowhere;
    m_folder = AbsolutePidl();
}

void DropForwarder::Enter(intptr_t key, DWORD keys, POINTL screen, DWORD allowed, DWORD* effect) {
    *effect = DROPEFFECT_NONE;
    m_key = key;
    if (key == DropSite::kNowhere) return;
    DropPlace place;
    try {
        place = m_site->PlaceOf(key);
    } catch (const Exception&) {
        return; // a place that cannot be opened takes nothing; the cursor says so
    }
    if (!place.target || Refused(place.folder)) return;
    DWORD offered = allowed;
    if (FAILED(place.target->DragEnter(m_data.get(), keys, screen, &offered))) return;
    m_target = std::move(place.target);
    m_folder = std::move(place.folder);
    m_site->Mark(key, true);
    m_marked = true;
    *effect = offered;
}

void DropForwarder::Move(DWORD keys, POINTL screen, DWORD allowed, DWORD* effect) {
    *effect = DROPEFFECT_NONE;
    if (!m_site || !m_inside) return;
    m_keys = keys;
    m_screen = screen;
    m_allowed = allowed;
    POINT client{screen.x, screen.y};
    ScreenToClient(m_window, &client);
    intptr_t key = m_site->PlaceKeyAt(client);
    if (key != m_key) {
        Leave();
        Enter(key, keys, screen, allowed, effect);
    } else if (m_target) {
        DWORD offered = allowed;
        if (SUCCEEDED(m_target->DragOver(keys, screen, &offered))) *effect = offered;
    }
    m_site->Hovering(m_key, client);
}

void DropForwarder::End() {
    Leave();
    m_data.reset();
    m_dragged.clear();
    m_inside = false;
    if (m_site) m_site->HoverEnded();
}

void DropForwarder::Retarget() {
    if (!m_inside || !m_site) return;
    POINT client{m_screen.x, m_screen.y};
    ScreenToClient(m_window, &client);
    intptr_t key = m_site->PlaceKeyAt(client);
    if (key != m_key) {
        Leave();
        DWORD effect = DROPEFFECT_NONE;
        Enter(key, m_keys, m_screen, m_allowed, &effect);
    }
    m_site->Hovering(m_key, client);
}

HRESULT DropForwarder::DragEnter(IDataObject* data, DWORD keys, POINTL screen, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    DWORD allowed = *effect;
    *effect = DROPEFFECT_NONE;
    if (!m_site || !data) return S_OK;
    try {
        End();
        m_data = com_ptr<IDataObject>::share(data);
        m_dragged = ItemsOfData(data);
        m_inside = true;
        Move(keys, screen, allowed, effect);
        return S_OK;
    } catch (...) {
        *effect = DROPEFFECT_NONE;
        ReportException(m_site ? &m_site->Reporter() : nullptr);
        return E_UNEXPECTED;
    }
}

HRESULT DropForwarder::DragOver(DWORD keys, POINTL screen, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    DWORD allowed = *effect;
    try {
        Move(keys, screen, allowed, effect);
        return S_OK;
    } catch (...) {
        *effect = DROPEFFECT_NONE;
        ReportException(m_site ? &m_site->Reporter() : nullptr);
        return E_UNEXPECTED;
    }
}

HRESULT DropForwarder::DragLeave() {
    try {
        End();
        return S_OK;
    } catch (...) {
        ReportException(m_site ? &m_site->Reporter() : nullptr);
        return E_UNEXPECTED;
    }
}

HRESULT DropForwarder::Drop(IDataObject* data, DWORD keys, POINTL screen, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    DWORD allowed = *effect;
    *effect = DROPEFFECT_NONE;
    try {
        if (!m_site) return S_OK;
        if (!m_inside && data) {
            m_data = com_ptr<IDataObject>::share(data);
            m_dragged = ItemsOfData(data);
            m_inside = true;
        }
        // The pointer may have moved since the last DragOver: the place under the drop point takes it.
        POINT client{screen.x, screen.y};
        ScreenToClient(m_window, &client);
        intptr_t key = m_site->PlaceKeyAt(client);
        if (key != m_key) {
            Leave();
            DWORD entered = DROPEFFECT_NONE;
            Enter(key, keys | MK_LBUTTON, screen, allowed, &entered);
        }
        com_ptr<IDropTarget> target = std::move(m_target);
        std::vector<AbsolutePidl> changed;
        if (target) {
            changed.push_back(m_folder);
            for (const AbsolutePidl& item : m_dragged) {
                AbsolutePidl parent = item.Parent();
                bool known = false;
                for (const AbsolutePidl& folder : changed) known = known || folder.Equals(parent);
                if (!known) changed.push_back(std::move(parent));
            }
            DWORD result = allowed;
            HRESULT hr = target->Drop(data ? data : m_data.get(), keys, screen, &result);
            if (SUCCEEDED(hr)) *effect = result;
        }
        End();
        // Whatever the target did, and even if it failed half-way, the folders are read again; but a drop
        // that started an operation in the background has changed nothing yet, and the panes read its
        // folders once it ends. The drop is counted for the window, so that a drag that started in one
        // of its panes knows that a pane took it.
        if (target) {
            TFileOperations* operations = TFileOperations::Find(m_window);
            if (operations) operations->NoteDrop();
            const bool inBackground = operations && operations->TakeDropStarted();
            if (m_site && !inBackground) m_site->Dropped(changed);
        }
        return S_OK;
    } catch (...) {
        *effect = DROPEFFECT_NONE;
        TWinControl* reporter = m_site ? &m_site->Reporter() : nullptr;
        try {
            End();
        } catch (...) {}
        ReportException(reporter);
        return E_UNEXPECTED;
    }
}

// ---- a pane's drag and drop ----

PaneDragDrop::PaneDragDrop(TWinControl& pane) : m_pane(pane) {}

PaneDragDrop::~PaneDragDrop() { Revoke(); }

void PaneDragDrop::Register(HWND window) {
    Revoke();
    m_window = window;
    m_forwarder = com_ptr<DropForwarder>::adopt(new DropForwarder(window, *this));
    // A window that cannot take drops (no OLE on this thread) still browses; it only takes no drops.
    m_registered = SUCCEEDED(RegisterDragDrop(window, m_forwarder.get()));
    Registered();
}

void PaneDragDrop::Revoke() noexcept {
    if (m_registered) RevokeDragDrop(m_window);
    m_registered = false;
    if (m_forwarder) m_forwarder->Detach();
    m_forwarder.reset();
    m_window = nullptr;
}

void PaneDragDrop::Retarget() {
    if (m_forwarder) m_forwarder->Retarget();
}

void PaneDragDrop::Drag(const DragData& drag, const AbsolutePidl& folder) {
    if (!drag.data || !drag.effects) return;
    com_ptr<IDropSource> source = com_ptr<IDropSource>::adopt(new DragSource);
    TFileOperations* operations = TFileOperations::Find(m_window);
    const unsigned dropsBefore = operations ? operations->DropsTaken() : 0;
    DWORD effect = DROPEFFECT_NONE;
    HRESULT hr = DoDragDrop(drag.data.get(), source.get(), drag.effects, &effect);
    // Dropped into another program (or onto a target that did not count it): this folder may have lost
    // what was dragged. A drop into a pane has told every pane already.
    if (hr == DRAGDROP_S_DROP && (!operations || operations->DropsTaken() == dropsBefore)) Dropped({folder});
}

com_ptr<IDropTarget> PaneDragDrop::TargetOf(TShellFolder& item, bool asView) {
    com_ptr<IDropTarget> target;
    // Files into a file-system folder go to our own engine, on Windows as under Wine, where the shell's
    // targets of such folders do nothing.
    if (item.IsFolder()) {
        std::wstring path = item.FileSystemPath();
        if (!path.empty()) return com_ptr<IDropTarget>::adopt(new FileDropTarget(path, m_window, m_pane));
    }
    const bool desktop = item.AbsoluteID().IsDesktop();
    if (asView || desktop) {
        if (SUCCEEDED(item.ShellFolder()->CreateViewObject(m_window, IID_IDropTarget, target.put_void())) &&
            target)
            return target;
        target.reset();
        if (desktop) return target;
    }
    PCUITEMID_CHILD child = item.RelativeID();
    if (FAILED(item.ParentShellFolder()->GetUIObjectOf(m_window, 1, &child, IID_IDropTarget, nullptr,
                                                       target.put_void())))
        target.reset();
    return target;
}
