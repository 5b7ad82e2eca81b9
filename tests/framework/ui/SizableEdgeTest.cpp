// The sizable edge of a left-docked control: the edge takes a size cursor, a drag with the mouse sets
// the control's width while the client-docked control beside it follows, limits keep either side from
// vanishing, and resizing the parent afterwards leaves the width that was set.
#include "support/TestControls.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

namespace {

class SizableEdge : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<TTestHost>(nullptr);
        host->SetBounds(100, 100, 600, 300);
        host->HandleNeeded();
        left = new TTestControl(host.get(), L"left", L"LISTBOX");
        left->SetWidth(150);
        left->SetAlign(alLeft);
        left->SetSizableEdge(true);
        left->SetParent(host.get());
        client = new TTestControl(host.get(), L"client", L"LISTBOX");
        client->SetAlign(alClient);
        client->SetParent(host.get());
        ShowWindow(host->Handle(), SW_SHOWNOACTIVATE);
        Application->ProcessMessages();
    }

    // The point on the screen at x (in the host's client area), halfway down.
    POINT At(int x) const {
        POINT p{x, 150};
        ClientToScreen(host->Handle(), &p);
        return p;
    }

    // Presses the button on the edge, moves to each x in turn and lets go, as the mouse would.
    void Drag(int from, std::initializer_list<int> through) {
        HWND window = left->Handle();
        POINT start = At(from);
        SetCursorPos(start.x, start.y);
        LRESULT hit = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(start.x, start.y));
        ASSERT_EQ(hit, HTRIGHT) << "the edge is where the drag starts";
        SendMessageW(window, WM_NCLBUTTONDOWN, HTRIGHT, MAKELPARAM(start.x, start.y));
        for (int x : through) {
            POINT p = At(x);
            SetCursorPos(p.x, p.y);
            SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, 0);
            EXPECT_EQ(client->Left(), left->Width()) << "the control beside it follows at once";
        }
        SendMessageW(window, WM_LBUTTONUP, 0, 0);
        Application->ProcessMessages();
    }

    std::unique_ptr<TTestHost> host;
    TTestControl* left = nullptr;
    TTestControl* client = nullptr;
};

TEST_F(SizableEdge, OnlyTheLastPixelsOfTheEdgeTakeTheSizeCursor) {
    for (int x : {10, 100, 140}) {
        POINT p = At(x);
        EXPECT_NE(SendMessageW(left->Handle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTRIGHT) << x;
    }
    POINT edge = At(149);
    EXPECT_EQ(SendMessageW(left->Handle(), WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y)), HTRIGHT);
    left->SetSizableEdge(false);
    EXPECT_NE(SendMessageW(left->Handle(), WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y)), HTRIGHT);
}

TEST_F(SizableEdge, ADragSetsTheWidthWithinLimitsAndResizingKeepsIt) {
    struct Case {
        const char* what;
        std::initializer_list<int> through;
        int width;
    };
    const Case cases[] = {
        {"wider", {180, 240, 300}, 301},
        {"narrower", {250, 120}, 121},
        {"no narrower than the limit", {60, 2}, 40},
        {"the other side keeps its limit", {400, 599}, 560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drag(left->Width() - 1, c.through);
        EXPECT_EQ(left->Width(), c.width);
        EXPECT_EQ(client->Left(), c.width);
        EXPECT_EQ(client->Width(), 600 - c.width);
        RECT r{};
        GetWindowRect(left->Handle(), &r);
        EXPECT_EQ(r.right - r.left, c.width) << "the window is as wide as the control says";
    }
    host->SetBounds(100, 100, 800, 350);
    EXPECT_EQ(left->Width(), 560) << "resizing the parent leaves the width set";
    EXPECT_EQ(client->Width(), 240);
}

} // namespace
