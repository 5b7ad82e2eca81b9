// Owning types for Win32 handles and COM pointers. Each owner frees exactly what it holds, once, and
// keeps a live count per kind so that soak tests can see a leak as a number that keeps growing.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>

#include <cstddef>
#include <utility>

namespace handles {

// Live objects of one owning kind. Plain ints: every owner lives on the main thread.
template <class Tag> struct LiveCount { static inline long value = 0; };

// unique_any<H, Close, Tag>: owns one handle of type H, closed by Close; null (or the sentinel) owns
// nothing. Move-only.
template <class H, auto Close, class Tag, H Invalid = H{}> class unique_any {
public:
    unique_any() = default;
    explicit unique_any(H h) noexcept : m_h(h) {
        if (m_h != Invalid) ++LiveCount<Tag>::value;
    }
    unique_any(const unique_any&) = delete;
    unique_any& operator=(const unique_any&) = delete;
    unique_any(unique_any&& other) noexcept : m_h(std::exchange(other.m_h, Invalid)) {}
    unique_any& operator=(unique_any&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~unique_any() { reset(); }

    H get() const noexcept { return m_h; }
    explicit operator bool() const noexcept { return m_h != Invalid; }

    // Adopts h; whatever was held before is freed first.
    void reset(H h = Invalid) noexcept {
        if (m_h != Invalid) {
            Close(m_h);
            --LiveCount<Tag>::value;
        }
        m_h = h;
        if (m_h != Invalid) ++LiveCount<Tag>::value;
    }
    H release() noexcept {
        if (m_h != Invalid) --LiveCount<Tag>::value;
        return std::exchange(m_h, Invalid);
    }

    static long live() { return LiveCount<Tag>::value; }

private:
    H m_h = Invalid;
};

inline void close_window(HWND h) { ::DestroyWindow(h); }
inline void delete_gdi(HGDIOBJ h) { ::DeleteObject(h); }
inline void destroy_icon(HICON h) { ::DestroyIcon(h); }
inline void destroy_menu(HMENU h) { ::DestroyMenu(h); }
inline void destroy_image_list(HIMAGELIST h) { ::ImageList_Destroy(h); }
inline void free_task_mem(void* p) { ::CoTaskMemFree(p); }
inline void delete_dc(HDC h) { ::DeleteDC(h); }
inline void free_process_heap(void* p) { ::HeapFree(::GetProcessHeap(), 0, p); }
inline void free_local(void* p) { ::LocalFree(p); }
inline void close_find(HANDLE h) { ::FindClose(h); }
inline void close_handle(HANDLE h) { ::CloseHandle(h); }

struct WindowTag;
struct FontTag;
struct BrushTag;
struct BitmapTag;
struct IconTag;
struct MenuTag;
struct ImageListTag;
struct TaskMemTag;
struct DcTag;
struct HeapTag;
struct LocalTag;
struct FindTag;
struct FileTag;
struct ComTag;

using unique_hwnd = unique_any<HWND, close_window, WindowTag>;
using unique_hfont = unique_any<HFONT, delete_gdi, FontTag>;
using unique_hbrush = unique_any<HBRUSH, delete_gdi, BrushTag>;
using unique_hbitmap = unique_any<HBITMAP, delete_gdi, BitmapTag>;
using unique_hicon = unique_any<HICON, destroy_icon, IconTag>;
using unique_hmenu = unique_any<HMENU, destroy_menu, MenuTag>;
using unique_himagelist = unique_any<HIMAGELIST, destroy_image_list, ImageListTag>;
using unique_cotaskmem = unique_any<void*, free_task_mem, TaskMemTag>;
// A memory device context of our own (CreateCompatibleDC), not one borrowed from a window.
using unique_hdc = unique_any<HDC, delete_dc, DcTag>;
// Memory that a system call allocated on the process heap for the caller to free.
using unique_process_heap = unique_any<void*, free_process_heap, HeapTag>;
// Memory that a system call allocated with LocalAlloc (FormatMessage's buffer).
using unique_hlocal = unique_any<void*, free_local, LocalTag>;
// A FindFirstFile search. Null owns nothing: adopt through adopt_find, which takes INVALID_HANDLE_VALUE
// (no constant a template can take) as nothing.
using unique_hfind = unique_any<HANDLE, close_find, FindTag>;
inline unique_hfind adopt_find(HANDLE h) { return unique_hfind(h == INVALID_HANDLE_VALUE ? nullptr : h); }
// A file opened by CreateFile, adopted through adopt_file for the same reason.
using unique_hfile = unique_any<HANDLE, close_handle, FileTag>;
inline unique_hfile adopt_file(HANDLE h) { return unique_hfile(h == INVALID_HANDLE_VALUE ? nullptr : h); }

// The device context of one WM_PAINT: BeginPaint now, EndPaint when it goes.
class paint_dc {
public:
    explicit paint_dc(HWND window) noexcept : m_window(window), m_dc(::BeginPaint(window, &m_paint)) {}
    ~paint_dc() { ::EndPaint(m_window, &m_paint); }
    paint_dc(const paint_dc&) = delete;
    paint_dc& operator=(const paint_dc&) = delete;
    HDC get() const noexcept { return m_dc; }
    const RECT& area() const noexcept { return m_paint.rcPaint; }

private:
    HWND m_window;
    PAINTSTRUCT m_paint{};
    HDC m_dc;
};

// An object selected into a device context; what was selected before comes back when this goes (a
// bitmap still selected into a context cannot be deleted).
class selected_object {
public:
    selected_object() = default;
    selected_object(HDC dc, HGDIOBJ object) noexcept : m_dc(dc), m_previous(::SelectObject(dc, object)) {}
    selected_object(selected_object&& other) noexcept
        : m_dc(std::exchange(other.m_dc, nullptr)), m_previous(std::exchange(other.m_previous, nullptr)) {}
    selected_object& operator=(selected_object&& other) noexcept {
        if (this != &other) {
            reset();
            m_dc = std::exchange(other.m_dc, nullptr);
            m_previous = std::exchange(other.m_previous, nullptr);
        }
        return *this;
    }
    ~selected_object() { reset(); }
    void reset() noexcept {
        if (m_dc && m_previous) ::SelectObject(m_dc, m_previous);
        m_dc = nullptr;
        m_previous = nullptr;
    }

private:
    HDC m_dc = nullptr;
    HGDIOBJ m_previous = nullptr;
};

// The state of a device context (fonts, colours, clipping), put back as it was when this goes.
class saved_dc_state {
public:
    explicit saved_dc_state(HDC dc) noexcept : m_dc(dc), m_saved(::SaveDC(dc)) {}
    ~saved_dc_state() { ::RestoreDC(m_dc, m_saved); }
    saved_dc_state(const saved_dc_state&) = delete;
    saved_dc_state& operator=(const saved_dc_state&) = delete;

private:
    HDC m_dc;
    int m_saved;
};

// A storage medium that a data object filled in (IDataObject::GetData hands it over): released when
// this goes. put() is for the call that fills it.
struct StgMediumTag;
class stg_medium {
public:
    stg_medium() = default;
    stg_medium(const stg_medium&) = delete;
    stg_medium& operator=(const stg_medium&) = delete;
    ~stg_medium() { reset(); }

    STGMEDIUM* put() noexcept {
        reset();
        m_held = true;
        ++LiveCount<StgMediumTag>::value;
        return &m_medium;
    }
    const STGMEDIUM& get() const noexcept { return m_medium; }
    void reset() noexcept {
        if (!m_held) return;
        ::ReleaseStgMedium(&m_medium); // a medium left empty by a failed call holds nothing to release
        m_medium = STGMEDIUM{};
        m_held = false;
        --LiveCount<StgMediumTag>::value;
    }
    static long live() { return LiveCount<StgMediumTag>::value; }

private:
    STGMEDIUM m_medium{};
    bool m_held = false;
};

// The memory of a global handle, locked while this lives.
class global_lock {
public:
    explicit global_lock(HGLOBAL memory) noexcept
        : m_memory(memory), m_data(memory ? ::GlobalLock(memory) : nullptr) {}
    ~global_lock() {
        if (m_data) ::GlobalUnlock(m_memory);
    }
    global_lock(const global_lock&) = delete;
    global_lock& operator=(const global_lock&) = delete;
    const void* get() const noexcept { return m_data; }
    size_t size() const noexcept { return m_data ? ::GlobalSize(m_memory) : 0; }

private:
    HGLOBAL m_memory;
    void* m_data;
};

// The one COM smart pointer. put() releases what was held, so it can be handed to a creating call
// again and again; IID_PPV_ARGS works through put_void(). A reference stored through put() is counted
// the first time the pointer is looked at again.
template <class T> class com_ptr {
public:
    com_ptr() = default;
    com_ptr(std::nullptr_t) {}
    com_ptr(const com_ptr& other) : m_p(other.get()) { add_ref(); }
    com_ptr(com_ptr&& other) noexcept : m_p(other.get()) { other.m_p = nullptr; }
    com_ptr& operator=(com_ptr other) noexcept {
        settle();
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~com_ptr() { reset(); }

    // Holds another reference to an object that someone else holds too.
    static com_ptr share(T* p) {
        com_ptr r;
        r.m_p = p;
        r.add_ref();
        return r;
    }

    // Takes over a reference that the caller already holds.
    static com_ptr adopt(T* p) {
        com_ptr r;
        r.m_p = p;
        if (p) ++LiveCount<ComTag>::value;
        return r;
    }

    T* get() const noexcept {
        settle();
        return m_p;
    }
    T* operator->() const noexcept { return get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }

    void reset() noexcept {
        if (T* p = get()) {
            m_p = nullptr;
            p->Release();
            --LiveCount<ComTag>::value;
        }
    }
    T** put() noexcept {
        reset();
        m_pending = true;
        return &m_p;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

    template <class U> com_ptr<U> query() const {
        com_ptr<U> r;
        if (T* p = get()) p->QueryInterface(__uuidof(U), r.put_void());
        return r;
    }

    static long live() { return LiveCount<ComTag>::value; }

private:
    void settle() const noexcept {
        if (m_pending) {
            m_pending = false;
            if (m_p) ++LiveCount<ComTag>::value;
        }
    }
    void add_ref() noexcept {
        if (m_p) {
            m_p->AddRef();
            ++LiveCount<ComTag>::value;
        }
    }
    T* m_p = nullptr;
    mutable bool m_pending = false;
};

} // namespace handles
