// Small controls for the framework tests: real windows of system classes (what the panes are, without
// the shell) and a frameless top-level host whose client area is exactly its bounds, so layout
// arithmetic can be checked to the pixel.
#pragma once

#include "application.h"
#include "control.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Where a control is, in its parent's client coordinates.
struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "{" << b.left << ", " << b.top << ", " << b.width << " x " << b.height << "}";
}

inline Box BoundsOf(const TControl& control) {
    return {control.Left(), control.Top(), control.Width(), control.Height()};
}

// The window's own idea of where it is, which is what the user sees.
inline Box WindowBoxOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
}

inline std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += (c < 128) ? char(c) : '?';
    return out;
}

// A child window of a system class. HandleCreated records the control's Name in an optional log, so
// tests can see when (and in which order) windows come into being.
class TTestControl : public TWinControl {
public:
    explicit TTestControl(TComponent* owner, std::wstring name = {}, const wchar_t* windowClass = L"STATIC",
                          std::vector<std::wstring>* createdLog = nullptr)
        : TWinControl(owner), m_windowClass(windowClass), m_createdLog(createdLog) {
        Name = std::move(name);
    }
    std::wstring ClassName() const override { return L"TTestControl"; }

    // Our own window class (run by the framework's window procedure) instead of a subclassed system one.
    bool OwnClass = false;

protected:
    void CreateParams(TCreateParams& params) override {
        TWinControl::CreateParams(params);
        if (OwnClass) {
            params.SystemClass = false;
            params.WindowClass = L"FolvaneTestControl";
        } else {
            params.WindowClass = m_windowClass;
        }
    }
    void HandleCreated() override {
        if (m_createdLog) m_createdLog->push_back(Name);
    }

private:
    std::wstring m_windowClass;
    std::vector<std::wstring>* m_createdLog;
};

// A hidden top-level window without a frame: its client area is its bounds.
class TTestHost : public TWinControl {
public:
    explicit TTestHost(TComponent* owner, std::vector<std::wstring>* createdLog = nullptr)
        : TWinControl(owner), m_createdLog(createdLog) {
        Name = L"host";
    }
    std::wstring ClassName() const override { return L"TTestHost"; }

protected:
    void CreateParams(TCreateParams& params) override {
        TWinControl::CreateParams(params);
        params.SystemClass = false;
        params.WindowClass = L"FolvaneTestHost";
        params.Style = WS_POPUP | WS_CLIPCHILDREN;
        params.WndParent = nullptr;
    }
    void HandleCreated() override {
        if (m_createdLog) m_createdLog->push_back(Name);
    }

private:
    std::vector<std::wstring>* m_createdLog;
};
