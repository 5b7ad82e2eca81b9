// The application object: COM and common controls set-up, the forms it owns, the message loop, and
// the one place where errors that nobody else handled are shown to the user.
#pragma once

#include "component.h"
#include "form.h"
#include "handles.h"

#include <functional>
#include <string>

class TApplication : public TComponent, public TFormHost {
public:
    TApplication();
    ~TApplication() override;
    std::wstring ClassName() const override { return L"TApplication"; }

    void Initialize();

    // True: the main form owns its taskbar button. False: a hidden application window owns the
    // main form and its button.
    bool MainFormOnTaskBar = false;

    // Creates a form of class T owned by the application, stores it in reference before its handlers
    // run, and applies its form resource. The first form created becomes the main form.
    template <class T> void CreateForm(T*& reference) {
        T* form = new T(this);
        reference = form;
        if (!m_mainForm) m_mainForm = form;
        form->LoadFromResource();
    }

    // Shows the main form with the program's start-up show command and dispatches messages until the
    // main form is closed.
    void Run();
    // Dispatches the messages that are waiting, then returns.
    void ProcessMessages();
    void Terminate();
    bool Terminated() const noexcept { return m_terminated; }

    // Call inside a catch block: shows what is being handled (or passes it to OnException).
    void HandleException(TObject* sender);
    // A modal box with the message, over the main form; the focus goes back where it was once it closes.
    void ShowException(const std::wstring& message);
    std::function<void(TObject* Sender, const std::wstring& Message)> OnException;

    TForm* MainForm() const noexcept { return m_mainForm; }
    // The hidden window that owns the main form when MainFormOnTaskBar is false.
    HWND Handle();
    std::wstring Title = L"Folvane";

    // The show command the program was started with, as STARTUPINFO gives it.
    static int StartupShowCommand();

private:
    // Keyboard handling that belongs to the form rather than to the focused control: Tab.
    bool IsDialogKey(const MSG& message);
    // Keys and buttons that a control (or one of its parents) takes before the focused window does.
    bool IsShortcut(const MSG& message);
    void DispatchOne(MSG& message);

    bool HasTaskbarButton(const TForm& form) const override;
    HWND OwnerWindow(const TForm& form) override;
    void FormClosed(TForm& form) override;

    // A form that is freed leaves its owner first, so MainForm never names a freed one.
    void ComponentRemoved(TComponent* component) noexcept override;

    TForm* m_mainForm = nullptr;
    bool m_terminated = false;
    bool m_oleInitialized = false;
    handles::unique_hwnd m_handle;
};

extern TApplication* Application;
