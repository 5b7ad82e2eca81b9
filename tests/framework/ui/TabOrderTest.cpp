// Tab order: the order in which children got their parent, depth first into containers, skipping what
// cannot take the focus, wrapping around at both ends; driven by code and by a real Tab key message.
#include "support/TestControls.h"

#include "application.h"
#include "form.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// A shown form with buttons, parented in an order unlike the one they were created in:
//   form: a, panel { p1, p2 }, skipped (no Tab stop), disabled, hidden, b
class TabForm : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetClientWidth(300);
        form->SetClientHeight(200);
        auto make = [&](const wchar_t* name, const wchar_t* cls = L"BUTTON") {
            auto* c = new TTestControl(form.get(), name, cls);
            c->SetBounds(int(controls.size()) * 30, 10, 28, 24);
            controls[name] = c;
            return c;
        };
        // Created b first, a last: their parent order is what counts.
        TTestControl* b = make(L"b");
        TTestControl* hidden = make(L"hidden");
        TTestControl* disabled = make(L"disabled");
        TTestControl* skipped = make(L"skipped");
        TTestControl* panel = make(L"panel", L"STATIC");
        panel->SetBounds(0, 50, 200, 100);
        panel->SetTabStop(false);
        TTestControl* p2 = make(L"p2");
        TTestControl* p1 = make(L"p1");
        TTestControl* a = make(L"a");
        skipped->SetTabStop(false);
        hidden->SetVisible(false);

        a->SetParent(form.get());
        panel->SetParent(form.get());
        p1->SetParent(panel);
        p2->SetParent(panel);
        skipped->SetParent(form.get());
        disabled->SetParent(form.get());
        hidden->SetParent(form.get());
        b->SetParent(form.get());

        form->Show(SW_SHOWNORMAL);
        EnableWindow(disabled->Handle(), FALSE);
        Application->ProcessMessages();
    }
    void TearDown() override {
        form.reset();
        Application->ProcessMessages();
    }

    TWinControl* Focused() const { return TWinControl::FindControl(GetFocus()); }
    std::string FocusedName() const {
        TWinControl* f = Focused();
        return f ? Narrow(f->Name) : "(nothing of ours)";
    }
    void Focus(const wchar_t* name) {
        controls.at(name)->SetFocus();
        Application->ProcessMessages();
        ASSERT_TRUE(controls.at(name)->Focused()) << "could not give " << Narrow(name) << " the focus";
    }

    std::unique_ptr<TForm> form;
    std::map<std::wstring, TTestControl*> controls;
};

TEST_F(TabForm, TabOrderIsTheOrderChildrenGotTheirParent) {
    const std::pair<const wchar_t*, int> orders[] = {{L"a", 0},        {L"panel", 1},  {L"skipped", 2},
                                                     {L"disabled", 3}, {L"hidden", 4}, {L"b", 5},
                                                     {L"p1", 0},       {L"p2", 1}};
    for (const auto& [name, order] : orders) EXPECT_EQ(controls.at(name)->TabOrder(), order) << Narrow(name);

    // Taken out and put back, a control goes to the end.
    controls.at(L"a")->SetParent(nullptr);
    controls.at(L"a")->SetParent(form.get());
    EXPECT_EQ(controls.at(L"a")->TabOrder(), 5);
    EXPECT_EQ(controls.at(L"b")->TabOrder(), 4);
}

// As on any form, the keys go to the first Tab stop from the start, not to the form's own window.
TEST_F(TabForm, AShownFormHasTheFocusInItsFirstTabStop) { EXPECT_EQ(FocusedName(), "a"); }

struct Move {
    const wchar_t* from; // null: nothing of the form's has the focus
    bool forward;
    const wchar_t* to;
};

const Move kMoves[] = {
    {L"a", true, L"p1"}, // into the container, which is no Tab stop itself
    {L"p1", true, L"p2"},
    {L"p2", true, L"b"}, // past the one without a Tab stop, the disabled one and the
                         // hidden one
    {L"b", true, L"a"},  // wraps around
    {L"a", false, L"b"}, // wraps around backwards
    {L"b", false, L"p2"},
    {L"p1", false, L"a"},
    {nullptr, true, L"a"},
    {nullptr, false, L"b"},
};

TEST_F(TabForm, SelectNextMovesAlongTheTabOrderAndWraps) {
    for (const Move& m : kMoves) {
        SCOPED_TRACE(std::string(m.from ? Narrow(m.from) : "nothing") +
                     (m.forward ? " forward" : " backward"));
        TWinControl* current = m.from ? controls.at(m.from) : nullptr;
        if (m.from) Focus(m.from);
        ASSERT_TRUE(form->SelectNext(current, m.forward));
        Application->ProcessMessages();
        EXPECT_EQ(FocusedName(), Narrow(m.to));
    }
}

// The Tab key as it arrives: a WM_KEYDOWN in the queue of the focused control, which the message loop
// must take for the form rather than hand to the button. Shift is read from the keyboard state, as
// the loop sees it for a real key press.
TEST_F(TabForm, TabKeyInTheMessageLoopMovesTheFocus) {
    BYTE saved[256];
    ASSERT_TRUE(GetKeyboardState(saved));
    for (const Move& m : kMoves) {
        if (!m.from) continue;
        SCOPED_TRACE(std::string(m.forward ? "Tab" : "Shift+Tab") + " from " + Narrow(m.from));
        Focus(m.from);
        BYTE keys[256];
        std::copy(std::begin(saved), std::end(saved), keys);
        keys[VK_SHIFT] = m.forward ? 0 : 0x80;
        keys[VK_CONTROL] = keys[VK_MENU] = 0;
        SetKeyboardState(keys);
        ASSERT_TRUE(PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0x000F0001));
        Application->ProcessMessages();
        SetKeyboardState(saved);
        EXPECT_EQ(FocusedName(), Narrow(m.to));
    }
}

} // namespace
