// A control of a system class runs our window procedure in front of the control's own: both see every
// message, also when another subclass (as comctl32's tooltips put on a tool's window) goes on top of ours,
// and the window is let go cleanly whichever of the two is on top when it is destroyed.
#include "support/TestControls.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

const UINT kPing = WM_APP + 3;

class TCountingControl : public TTestControl {
public:
    using TTestControl::TTestControl;
    int pings = 0;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kPing) ++pings;
        return TTestControl::WndProc(message, wParam, lParam);
    }
};

int g_outerPings = 0;

LRESULT CALLBACK OuterSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == kPing) ++g_outerPings;
    return DefSubclassProc(window, message, wParam, lParam);
}

std::wstring TextOf(HWND window) {
    wchar_t text[64] = L"";
    GetWindowTextW(window, text, 64);
    return text;
}

} // namespace

TEST(SystemControlSubclass, OursAndTheControlsOwnProcedureSeeEveryMessageWithAnotherSubclassOnTopOrNot) {
    enum class Outer { none, keptUntilDestroyed, removedBefore };
    for (Outer outer : {Outer::none, Outer::keptUntilDestroyed, Outer::removedBefore}) {
        SCOPED_TRACE(int(outer));
        auto host = std::make_unique<TTestHost>(nullptr);
        host->SetBounds(0, 0, 200, 100);
        host->HandleNeeded();
        auto* control = new TCountingControl(host.get(), L"static");
        control->SetParent(host.get());
        HWND window = control->Handle();
        g_outerPings = 0;
        if (outer != Outer::none) ASSERT_TRUE(SetWindowSubclass(window, OuterSubclass, 7, 0));

        SendMessageW(window, kPing, 0, 0);
        // The STATIC's own procedure keeps its text.
        SetWindowTextW(window, L"kept by the control");
        EXPECT_EQ(TextOf(window), L"kept by the control");
        EXPECT_EQ(control->pings, 1);
        EXPECT_EQ(g_outerPings, outer == Outer::none ? 0 : 1);

        if (outer == Outer::removedBefore) {
            ASSERT_TRUE(RemoveWindowSubclass(window, OuterSubclass, 7));
            SendMessageW(window, kPing, 0, 0);
            EXPECT_EQ(control->pings, 2);
            EXPECT_EQ(g_outerPings, 1);
        }

        // Made again after the system destroyed its window, the control is subclassed anew.
        ASSERT_TRUE(DestroyWindow(window));
        EXPECT_FALSE(control->HandleAllocated());
        HWND again = control->Handle();
        const int before = control->pings;
        SendMessageW(again, kPing, 0, 0);
        SetWindowTextW(again, L"again");
        EXPECT_EQ(control->pings, before + 1);
        EXPECT_EQ(TextOf(again), L"again");
        host.reset();
    }
}
