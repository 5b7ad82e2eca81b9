// A top-level window described by a form resource: it reads the resource named after its class,
// binds the handlers that it names through the class's table of published methods, scales itself from
// the resource's DPI to the monitor's, and follows the monitor's DPI afterwards.
#pragma once

#include "control.h"
#include "events.h"
#include "form_resource.h"

#include <span>

class TForm;
class FormPropertyValue;

// One entry of a form class's published methods: what the form resource can bind by name.
struct TPublishedMethod {
    const wchar_t* Name;
    void (*Invoke)(TForm* form, TObject* sender);
};

template <class F, void (F::*M)(TObject*)> void InvokePublished(TForm* form, TObject* sender) {
    (static_cast<F*>(form)->*M)(sender);
}

#define FOLVANE_PUBLISHED(Class, Method)                                                                     \
    TPublishedMethod { L## #Method, &InvokePublished<Class, &Class::Method> }

// What a form asks of the application that runs it, so that the form needs to know no more of it
// than this. The application installs itself; with none, every form is a window of its own.
class TFormHost {
public:
    // True when `form` shows its own taskbar button (the main form, with MainFormOnTaskBar).
    virtual bool HasTaskbarButton(const TForm& form) const = 0;
    // The window that owns `form`'s window, or null.
    virtual HWND OwnerWindow(const TForm& form) = 0;
    // `form` was closed by the user.
    virtual void FormClosed(TForm& form) = 0;

protected:
    ~TFormHost() = default;
};

// A component of a form's that may hold up the form's close: operations still running, say. The form
// asks each of its components that is one when the user closes it.
class TCloseGuard {
public:
    // `owner`: the form's window, for a question to be asked over it. False keeps the form open.
    virtual bool CanClose(HWND owner) = 0;

protected:
    ~TCloseGuard() = default;
};

enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;
    std::wstring ClassName() const override { return L"TForm"; }

    // Applies the form resource named after the class and then runs OnCreate.
    void LoadFromResource();
    // The same, from text in the resource format (the resource name is used in messages).
    void LoadFromText(const std::wstring& text, const std::wstring& resourceName);

    std::wstring Caption() const;
    void SetCaption(const std::wstring& caption);

    // Width and Height are the outer size, borders included; the client size is what is inside.
    RECT ClientRect() override;
    void SetClientWidth(int width);
    void SetClientHeight(int height);

    TColor Color() const noexcept { return m_color; }
    void SetColor(TColor color);
    TPosition Position() const noexcept { return m_position; }
    void SetPosition(TPosition position) { m_position = position; }
    bool Scaled() const noexcept { return m_scaled; }
    int PixelsPerInch() const noexcept { return CurrentPPI(); }
    int TextHeight() const noexcept { return m_textHeight; }
    TWindowState WindowState() const;

    TNotifyEvent OnCreate;

    // Shows the window with a show command (SW_SHOWNORMAL, SW_SHOWMAXIMIZED, ...).
    void Show(int showCommand = SW_SHOWNORMAL);
    void Hide();
    void Close();

    void ScaleForPPI(int newPPI) override;

    // The form's own keys, F6 and Shift+F6 to the next and the previous pane in Tab order, then every
    // control's form-wide keys (HandleFormShortcut): the last parent that the message loop offers a key.
    bool HandleShortcut(const MSG& message) override;

    // The DPI of the monitor that the system will show a new window on.
    static int DefaultMonitorPPI();

    static void SetHost(TFormHost* host) noexcept { s_formHost = host; }

protected:
    virtual std::span<const TPublishedMethod> PublishedMethods() const { return {}; }

    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void FocusDropped(HWND window) override;

private:
    struct PropertySetter;
    static std::span<const PropertySetter> PropertySetters();
    void ApplyProperty(const FormProperty& property, const std::wstring& resource);
    TNotifyEvent FindHandler(const std::wstring& name);
    DWORD WindowStyle() const;
    DWORD WindowExStyle() const;
    SIZE FrameSize(int ppi) const;
    void UpdateIcons();
    static bool OfferFormShortcut(TWinControl& parent, const MSG& message);

    std::wstring m_caption;
    TColor m_color = clBtnFace;
    TPosition m_position = poDefaultPosOnly;
    bool m_scaled = true;
    int m_textHeight = 0;
    HWND m_lastFocus = nullptr; // the pane that had the focus when the window was last active
    handles::unique_hbrush m_brush;
    handles::unique_hicon m_bigIcon, m_smallIcon;
    static inline TFormHost* s_formHost = nullptr;
};
