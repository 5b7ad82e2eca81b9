// The main window as the program makes it: TForm1 built from the TFORM1 resource linked into this test
// program (the same file as in Folvane.exe). Tests whose names contain "Dpi" also run in a Wine prefix
// at 144 DPI, where FOLVANE_EXPECT_DPI says which DPI they must find.
#include "app/Unit1.h"
#include "application.h"
#include "form.h"
#include "error.h"
#include "support/ExceptionLog.h"
#include "support/ExpectedDpi.h"
#include "support/TestControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The TFORM1 resource's text, to make variants of it.
std::wstring MainFormResourceText() {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, L"TFORM1", MAKEINTRESOURCEW(10));
    if (!found) return {};
    auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return FromUtf8(std::string(bytes, SizeofResource(module, found)));
}

// Every test starts with no main form and leaves none behind, so that the tests can also run one after
// another in one process (as the 144 DPI run does).
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Application->MainForm(), nullptr) << "a test before this one left a main form behind";
        savedOnTaskBar = Application->MainFormOnTaskBar;
        Application->MainFormOnTaskBar = true; // as Folvane.cpp sets it
    }
    void TearDown() override {
        delete Form1;
        Form1 = nullptr;
        Application->ProcessMessages();
        EXPECT_EQ(Application->MainForm(), nullptr)
            << "the application still names a main form that was freed";
        Application->MainFormOnTaskBar = savedOnTaskBar;
        EXPECT_TRUE(reports.messages.empty())
            << "unexpected error report: " << Narrow(reports.messages.front());
    }

    TForm1* CreateMainForm() {
        Application->CreateForm(Form1);
        return Form1;
    }

    ExceptionLog reports;
    bool savedOnTaskBar = false;
};

TEST_F(MainWindow, ResourceGivesNameCaptionFontColourAndPosition) {
    TForm1* form = CreateMainForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Application->MainForm(), form);
    EXPECT_EQ(Narrow(form->Name), "Form1");
    // Before the window exists: once it does, the title follows the folder tree.
    EXPECT_EQ(Narrow(form->Caption()), "Form1");
    EXPECT_EQ(Narrow(form->Font().Name()), "Segoe UI");
    EXPECT_EQ(form->Font().Style(), 0);
    EXPECT_EQ(form->Color(), clBtnFace);
    EXPECT_EQ(form->Position(), poDefaultPosOnly);
    EXPECT_TRUE(form->Scaled());
    EXPECT_TRUE(form->OnCreate) << "OnCreate = FormCreate was not bound";
}

TEST_F(MainWindow, ClientSizeAndFontFollowTheDpi) {
    struct AtDpi {
        int dpi, clientWidth, clientHeight, fontHeight;
    };
    const AtDpi table[] = {{96, 734, 406, -12}, {144, 1101, 609, -18}};
    const int dpi = ExpectedDpi();
    const AtDpi* want = nullptr;
    for (const AtDpi& row : table)
        if (row.dpi == dpi) want = &row;
    ASSERT_NE(want, nullptr) << "no expectations for " << dpi << " DPI";

    TForm1* form = CreateMainForm();
    ASSERT_EQ(TForm::DefaultMonitorPPI(), dpi) << "the Wine prefix is not at the DPI this run expects";
    struct Moment {
        const char* when;
        void (*reach)(TForm1&);
    };
    const Moment moments[] = {
        {"before the window exists", [](TForm1&) {}},
        {"once the window exists", [](TForm1& f) { f.HandleNeeded(); }},
        {"once it is shown",
         [](TForm1& f) {
             f.Show(SW_SHOWNORMAL);
             Application->ProcessMessages();
         }},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.when);
        m.reach(*form);
        EXPECT_EQ(form->PixelsPerInch(), dpi);
        EXPECT_EQ(form->ClientWidth(), want->clientWidth);
        EXPECT_EQ(form->ClientHeight(), want->clientHeight);
        EXPECT_EQ(form->Font().Height(), want->fontHeight);
    }
    RECT client{};
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(client.right, want->clientWidth) << "the window itself disagrees";
    EXPECT_EQ(client.bottom, want->clientHeight);
}

// The window as the system would leave it after a move to a monitor of another DPI. A message sent by
// hand does not change the frame, so the suggested rectangle keeps the window's own frame around the
// rescaled client area.
TEST_F(MainWindow, DpiChangedMessageRescalesClientChildrenAndFont) {
    TForm1* form = CreateMainForm();
    form->Show(SW_SHOWNORMAL);
    Application->ProcessMessages();
    const int from = form->PixelsPerInch();
    const int to = from == 96 ? 144 : 96;

    // Numbers that divide exactly both ways between 96 and 144.
    auto* child = new TTestControl(form, L"probe", L"BUTTON");
    child->SetBounds(12, 24, 96, 36);
    child->SetParent(form);
    const int client[2] = {form->ClientWidth(), form->ClientHeight()};
    const int font = form->Font().Height();

    RECT outer;
    GetWindowRect(form->Handle(), &outer);
    RECT suggested = outer;
    suggested.right += MulDiv(client[0], to, from) - client[0];
    suggested.bottom += MulDiv(client[1], to, from) - client[1];
    SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    Application->ProcessMessages();

    EXPECT_EQ(form->PixelsPerInch(), to);
    EXPECT_EQ(form->ClientWidth(), MulDiv(client[0], to, from));
    EXPECT_EQ(form->ClientHeight(), MulDiv(client[1], to, from));
    EXPECT_EQ(form->Font().Height(), MulDiv(font, to, from));
    const Box scaled{12 * to / from, 24 * to / from, 96 * to / from, 36 * to / from};
    EXPECT_EQ(BoundsOf(*child), scaled);
    EXPECT_EQ(WindowBoxOf(child->Handle()), scaled);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(child->Handle(), WM_GETFONT, 0, 0)), form->FontHandle())
        << "the child was not given the rescaled font";
    // Every docked pane shown fits the new client area (the strip of tabs, hidden with one tab, and the
    // search bar, hidden until asked for, take no room).
    for (int i = 0; i < form->ControlCount(); ++i) {
        TControl* pane = form->Controls(i);
        if (pane->Align() == alNone || !pane->Visible()) continue;
        EXPECT_LE(pane->Left() + pane->Width(), form->ClientWidth()) << Narrow(pane->Name);
        EXPECT_LE(pane->Top() + pane->Height(), form->ClientHeight()) << Narrow(pane->Name);
        if (pane->Align() == alClient || pane->Align() == alTop) {
            EXPECT_EQ(pane->Left() + pane->Width(), form->ClientWidth()) << "a docked pane did not follow";
        }
    }
}

TEST_F(MainWindow, WindowHasASizingFrameSystemMenuAndBothBoxes) {
    TForm1* form = CreateMainForm();
    const LONG style = GetWindowLongW(form->Handle(), GWL_STYLE);
    const std::pair<LONG, const char*> bits[] = {{WS_CAPTION, "a caption"},
                                                 {WS_THICKFRAME, "a sizing frame"},
                                                 {WS_SYSMENU, "a system menu"},
                                                 {WS_MINIMIZEBOX, "a minimise box"},
                                                 {WS_MAXIMIZEBOX, "a maximise box"}};
    for (const auto& [bit, what] : bits) EXPECT_EQ(style & bit, bit) << "the window has no " << what;
    EXPECT_EQ(style & (WS_CHILD | WS_POPUP), 0);
}

TEST_F(MainWindow, TaskbarButtonBelongsToTheFormOnlyWithMainFormOnTaskBar) {
    for (bool onTaskBar : {true, false}) {
        SCOPED_TRACE(onTaskBar ? "MainFormOnTaskBar true" : "MainFormOnTaskBar false");
        Application->MainFormOnTaskBar = onTaskBar;
        TForm1* form = CreateMainForm();
        form->Show(SW_SHOWNORMAL);
        Application->ProcessMessages();
        HWND window = form->Handle();
        const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
        EXPECT_EQ(exStyle & WS_EX_TOOLWINDOW, 0);
        if (onTaskBar) {
            EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
            EXPECT_EQ(exStyle & WS_EX_APPWINDOW, WS_EX_APPWINDOW);
        } else {
            // The hidden application window owns the form, and with it the button.
            EXPECT_EQ(GetWindow(window, GW_OWNER), Application->Handle());
            EXPECT_EQ(exStyle & WS_EX_APPWINDOW, 0);
        }
        delete Form1;
        Form1 = nullptr;
        EXPECT_EQ(Application->MainForm(), nullptr);
    }
}

// OnCreate is bound by name through the class's published methods, and nothing else: a private method
// of the same signature is not reachable from a resource.
TEST_F(MainWindow, ResourceNamingAMethodThatIsNotPublishedFails) {
    const std::wstring text = MainFormResourceText();
    const std::wstring bound = L"OnCreate = FormCreate";
    const size_t at = text.find(bound);
    ASSERT_NE(at, std::wstring::npos) << "the TFORM1 resource no longer binds OnCreate to FormCreate";
    const int line = 1 + int(std::count(text.begin(), text.begin() + at, L'\n'));

    for (const wchar_t* name : {L"TreeViewOnChange", L"FormCreated"}) {
        SCOPED_TRACE(Narrow(name));
        std::wstring variant = text;
        variant.replace(at, bound.size(), std::wstring(L"OnCreate = ") + name);
        auto form = std::make_unique<TForm1>(nullptr);
        try {
            form->LoadFromText(variant, L"TFORM1");
            ADD_FAILURE() << "accepted";
        } catch (const EFormResourceError& e) {
            const std::wstring expected = L"The form resource TFORM1, line " + std::to_wstring(line) +
                                          L", is not valid: TForm1 has no published method " + name + L".";
            EXPECT_EQ(Narrow(e.Message()), Narrow(expected));
        }
    }
}

// The main window's class with its FormCreate failing after the panes are made: the resource still
// says OnCreate = FormCreate, and the published table now sends that name here.
class TFailingForm1 : public TForm1 {
public:
    using TForm1::TForm1;
    void FailingCreate(TObject* sender) {
        FormCreate(sender);
        throw Exception(L"The desktop folder cannot be read.");
    }

protected:
    std::span<const TPublishedMethod> PublishedMethods() const override {
        static const TPublishedMethod published[] = {
            {L"FormCreate", &InvokePublished<TFailingForm1, &TFailingForm1::FailingCreate>}};
        return published;
    }
};

TEST_F(MainWindow, ExceptionInOnCreateIsReportedAndTheFormStillShows) {
    TFailingForm1* form = nullptr;
    Application->CreateForm(form);
    ASSERT_NE(form, nullptr);
    Form1 = form; // so that TearDown frees it
    ASSERT_EQ(reports.messages.size(), 1u) << "the exception was not reported";
    EXPECT_EQ(reports.senders[0], form);
    EXPECT_EQ(Narrow(reports.messages[0]), "The desktop folder cannot be read.");
    reports.Clear();

    EXPECT_EQ(Application->MainForm(), form);
    form->Show(SW_SHOWNORMAL);
    Application->ProcessMessages();
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_GT(form->ClientWidth(), 0);
}

TEST_F(MainWindow, FreedMainFormIsForgottenAndTheNextOneTakesItsPlace) {
    TForm1* first = CreateMainForm();
    first->Show(SW_SHOWNORMAL);
    Application->ProcessMessages();
    delete first;
    Form1 = nullptr;
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_EQ(Application->ComponentCount(), 0) << "the application still owns the freed form";

    TForm1* second = CreateMainForm();
    EXPECT_EQ(Application->MainForm(), second);
    second->Show(SW_SHOWNORMAL);
    Application->ProcessMessages();
    EXPECT_EQ(GetWindowLongW(second->Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW, WS_EX_APPWINDOW)
        << "the second form was not treated as the main one";
}

} // namespace
