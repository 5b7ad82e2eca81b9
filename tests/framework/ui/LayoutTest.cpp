// Docking: where aligned children end up in a parent, whether or not the parent has its window yet,
// and how they follow when the parent is resized or a child changes.
#include "support/TestControls.h"

#include "form.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

struct ChildLayout {
    const wchar_t* name;
    TAlign align;
    Box own; // the bounds the control is given before it is docked
    bool visible = true;
};

// Host and children, all owned by the host so that one delete frees everything.
struct Docked {
    std::unique_ptr<TTestHost> host;
    std::vector<TTestControl*> children;

    Docked(int width, int height, bool windowFirst, const std::vector<ChildLayout>& layouts)
        : host(std::make_unique<TTestHost>(nullptr)) {
        host->SetBounds(0, 0, width, height);
        if (windowFirst) host->HandleNeeded();
        for (const ChildLayout& layout : layouts) {
            auto* child = new TTestControl(host.get(), layout.name);
            child->SetBounds(layout.own.left, layout.own.top, layout.own.width, layout.own.height);
            child->SetAlign(layout.align);
            child->SetVisible(layout.visible);
            child->SetParent(host.get());
            children.push_back(child);
        }
    }

    TTestControl* Find(const std::wstring& name) const {
        for (TTestControl* child : children)
            if (child->Name == name) return child;
        return nullptr;
    }
};

// The model and, once there are windows, the windows themselves must agree with what is expected.
void ExpectPlaced(const TTestControl& child, const Box& expected) {
    SCOPED_TRACE(Narrow(child.Name));
    EXPECT_EQ(BoundsOf(child), expected);
    if (child.HandleAllocated() && child.Visible()) {
        EXPECT_EQ(WindowBoxOf(const_cast<TTestControl&>(child).Handle()), expected)
            << "the window is elsewhere";
    }
}

struct LayoutCase {
    const char* what;
    int width, height;
    std::vector<ChildLayout> children;
    std::vector<Box> expected; // one per child, in the same order
};

const LayoutCase kLayouts[] = {
    {"top, left and client",
     400,
     300,
     {{L"top", alTop, {0, 0, 10, 50}},
      {L"left", alLeft, {0, 0, 100, 10}},
      {L"client", alClient, {0, 0, 1, 1}}},
     {{0, 0, 400, 50}, {0, 50, 100, 250}, {100, 50, 300, 250}}},
    // Parent order decides nothing between passes: top still goes first when it is added last.
    {"client and left before top",
     400,
     300,
     {{L"client", alClient, {0, 0, 1, 1}},
      {L"left", alLeft, {0, 0, 100, 10}},
      {L"top", alTop, {0, 0, 10, 50}}},
     {{100, 50, 300, 250}, {0, 50, 100, 250}, {0, 0, 400, 50}}},
    {"bottom, right and client",
     400,
     300,
     {{L"bottom", alBottom, {0, 0, 10, 40}},
      {L"right", alRight, {0, 0, 80, 10}},
      {L"client", alClient, {0, 0, 1, 1}}},
     {{0, 260, 400, 40}, {320, 0, 80, 260}, {0, 0, 320, 260}}},
    {"all five sides",
     400,
     300,
     {{L"top", alTop, {0, 0, 10, 30}},
      {L"bottom", alBottom, {0, 0, 10, 20}},
      {L"left", alLeft, {0, 0, 50, 10}},
      {L"right", alRight, {0, 0, 60, 10}},
      {L"client", alClient, {0, 0, 1, 1}}},
     {{0, 0, 400, 30}, {0, 280, 400, 20}, {0, 30, 50, 250}, {340, 30, 60, 250}, {50, 30, 290, 250}}},
    {"two tops stack in parent order",
     400,
     300,
     {{L"first", alTop, {0, 0, 10, 30}},
      {L"second", alTop, {0, 0, 10, 20}},
      {L"client", alClient, {0, 0, 1, 1}}},
     {{0, 0, 400, 30}, {0, 30, 400, 20}, {0, 50, 400, 250}}},
    {"an undocked control keeps its bounds",
     400,
     300,
     {{L"free", alNone, {7, 9, 30, 20}}, {L"client", alClient, {0, 0, 1, 1}}},
     {{7, 9, 30, 20}, {0, 0, 400, 300}}},
    {"a hidden control takes no room",
     400,
     300,
     {{L"top", alTop, {0, 0, 10, 50}, false},
      {L"left", alLeft, {0, 0, 100, 10}},
      {L"client", alClient, {0, 0, 1, 1}}},
     {{0, 0, 10, 50}, {0, 0, 100, 300}, {100, 0, 300, 300}}},
    {"a left wider than the parent leaves the client nothing, not less",
     400,
     300,
     {{L"left", alLeft, {0, 0, 500, 10}}, {L"client", alClient, {0, 0, 1, 1}}},
     {{0, 0, 500, 300}, {400, 0, 0, 300}}},
};

TEST(Docking, ChildrenTakeTheirSidesWithOrWithoutTheParentsWindow) {
    for (const LayoutCase& c : kLayouts) {
        for (bool windowFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (windowFirst ? ", docked into a parent window"
                                                            : ", docked before the parent has a window"));
            Docked d(c.width, c.height, windowFirst, c.children);
            for (size_t i = 0; i < c.children.size(); ++i) ExpectPlaced(*d.children[i], c.expected[i]);
            if (!windowFirst) {
                d.host->HandleNeeded();
                ASSERT_TRUE(d.host->HandleAllocated());
                for (size_t i = 0; i < c.children.size(); ++i) {
                    ASSERT_TRUE(d.children[i]->HandleAllocated());
                    ExpectPlaced(*d.children[i], c.expected[i]);
                }
            }
        }
    }
}

// The parent can be resized by code (SetBounds), before or after it has a window, or by the system or
// the user moving the window's edge (which the framework only hears about through WM_SIZE).
enum class ResizeBy { BoundsWithoutWindow, BoundsWithWindow, WindowEdge };

TEST(Docking, ResizingTheParentMovesOnlyWhatDependsOnThatSide) {
    struct Resize {
        const char* what;
        int width, height;
        Box top, left, client;
    };
    // From 400 x 300 with a 50-pixel top and a 100-pixel left.
    const Resize resizes[] = {
        {"wider", 600, 300, {0, 0, 600, 50}, {0, 50, 100, 250}, {100, 50, 500, 250}},
        {"narrower", 300, 300, {0, 0, 300, 50}, {0, 50, 100, 250}, {100, 50, 200, 250}},
        {"taller", 400, 500, {0, 0, 400, 50}, {0, 50, 100, 450}, {100, 50, 300, 450}},
        {"shorter", 400, 200, {0, 0, 400, 50}, {0, 50, 100, 150}, {100, 50, 300, 150}},
        {"both", 640, 480, {0, 0, 640, 50}, {0, 50, 100, 430}, {100, 50, 540, 430}},
    };
    const std::vector<ChildLayout> layouts = {{L"top", alTop, {0, 0, 10, 50}},
                                              {L"left", alLeft, {0, 0, 100, 10}},
                                              {L"client", alClient, {0, 0, 1, 1}}};
    for (ResizeBy by : {ResizeBy::BoundsWithoutWindow, ResizeBy::BoundsWithWindow, ResizeBy::WindowEdge}) {
        for (const Resize& r : resizes) {
            SCOPED_TRACE(std::string(r.what) +
                         (by == ResizeBy::BoundsWithoutWindow ? ", by SetBounds, no window"
                          : by == ResizeBy::BoundsWithWindow  ? ", by SetBounds"
                                                              : ", by moving the window's edge"));
            Docked d(400, 300, by != ResizeBy::BoundsWithoutWindow, layouts);
            if (by == ResizeBy::WindowEdge) {
                SetWindowPos(d.host->Handle(), nullptr, 0, 0, r.width, r.height,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                EXPECT_EQ(d.host->Width(), r.width) << "the control did not learn its window's new size";
                EXPECT_EQ(d.host->Height(), r.height);
            } else {
                d.host->SetBounds(0, 0, r.width, r.height);
            }
            ExpectPlaced(*d.Find(L"top"), r.top);
            ExpectPlaced(*d.Find(L"left"), r.left);
            ExpectPlaced(*d.Find(L"client"), r.client);
        }
    }
}

// A child that changes (hidden, shown, re-docked, resized, freed, taken out) makes the parent lay out
// again; each step starts from where the one before left things.
TEST(Docking, LayoutFollowsChildrenThatChangeOrGo) {
    for (bool withWindow : {false, true}) {
        SCOPED_TRACE(withWindow ? "with windows" : "without windows");
        Docked d(400, 300, withWindow,
                 {{L"top", alTop, {0, 0, 10, 50}},
                  {L"left", alLeft, {0, 0, 100, 10}},
                  {L"client", alClient, {0, 0, 1, 1}}});
        TTestControl* top = d.Find(L"top");
        TTestControl* left = d.Find(L"left");
        TTestControl* client = d.Find(L"client");
        struct Step {
            const char* what;
            std::function<void()> act;
            Box top, left, client; // width 0 and height -1 for a control that no longer counts
        };
        const Box gone{0, 0, 0, -1};
        const Step steps[] = {
            {"left hidden", [&] { left->SetVisible(false); }, {0, 0, 400, 50}, gone, {0, 50, 400, 250}},
            {"left shown again",
             [&] { left->SetVisible(true); },
             {0, 0, 400, 50},
             {0, 50, 100, 250},
             {100, 50, 300, 250}},
            {"top docked to the bottom instead",
             [&] { top->SetAlign(alBottom); },
             {0, 250, 400, 50},
             {0, 0, 100, 250},
             {100, 0, 300, 250}},
            {"bottom made taller",
             [&] { top->SetHeight(80); },
             {0, 220, 400, 80},
             {0, 0, 100, 220},
             {100, 0, 300, 220}},
            {"left made wider",
             [&] { left->SetWidth(150); },
             {0, 220, 400, 80},
             {0, 0, 150, 220},
             {150, 0, 250, 220}},
            {"left freed",
             [&] {
                 delete left;
                 left = nullptr;
             },
             {0, 220, 400, 80},
             gone,
             {0, 0, 400, 220}},
            {"bottom taken out of the parent",
             [&] { top->SetParent(nullptr); },
             gone,
             gone,
             {0, 0, 400, 300}},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.act();
            if (step.top != gone) ExpectPlaced(*top, step.top);
            if (left && step.left != gone) ExpectPlaced(*left, step.left);
            ExpectPlaced(*client, step.client);
        }
        EXPECT_EQ(d.host->ControlCount(), 1);
        delete top; // out of the parent, but still owned by the host: freeing it directly is allowed
    }
}

// What the main window does with its panes: a quarter of the form's outer Width, which is not the
// client width, and stays that number once the window exists.
TEST(Docking, AQuarterOfTheFormsOuterWidth) {
    for (bool windowFirst : {false, true}) {
        SCOPED_TRACE(windowFirst ? "docked into the form's window" : "docked before the form has a window");
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 750, 500);
        if (windowFirst) form->HandleNeeded();
        ASSERT_EQ(form->Width(), 750);
        ASSERT_LT(form->ClientWidth(), 750) << "a form's client area is inside its frame";

        auto* tree = new TTestControl(form.get(), L"tree");
        tree->SetWidth(form->Width() / 4);
        tree->SetAlign(alLeft);
        tree->SetParent(form.get());
        auto* list = new TTestControl(form.get(), L"list");
        list->SetAlign(alClient);
        list->SetParent(form.get());
        form->HandleNeeded();

        EXPECT_EQ(form->Width(), 750) << "creating the window changed the form's outer width";
        const int clientWidth = form->ClientWidth(), clientHeight = form->ClientHeight();
        ExpectPlaced(*tree, {0, 0, 187, clientHeight});
        ExpectPlaced(*list, {187, 0, clientWidth - 187, clientHeight});
    }
}

} // namespace
