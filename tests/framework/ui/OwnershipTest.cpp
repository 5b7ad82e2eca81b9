// Who frees what: windows come into being only under a parent window and go with it, and a control's
// owner and parent are different things. (Owners among components: ComponentOwnershipTest.cpp.)
#include "support/TestControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::wstring>;

TEST(Ownership, OwnerAndParentAreDifferentThings) {
    const long live = TComponent::LiveCount(), windows = TWinControl::LiveWindows();
    {
        // Owned by one, shown in another: freeing the parent takes the window, not the control.
        auto owner = std::make_unique<TComponent>(nullptr);
        auto parent = std::make_unique<TTestHost>(nullptr);
        parent->HandleNeeded();
        auto* child = new TTestControl(owner.get(), L"child");
        child->SetParent(parent.get());
        ASSERT_TRUE(child->HandleAllocated());
        parent.reset();
        EXPECT_EQ(child->Parent(), nullptr);
        EXPECT_FALSE(child->HandleAllocated()) << "the window outlived its parent window";
        EXPECT_EQ(owner->ComponentCount(), 1);
    }
    {
        // Freed directly while in a parent: the parent stops listing it and its window goes.
        auto parent = std::make_unique<TTestHost>(nullptr);
        parent->HandleNeeded();
        auto* child = new TTestControl(parent.get(), L"child");
        child->SetParent(parent.get());
        HWND window = child->Handle();
        delete child;
        EXPECT_EQ(parent->ControlCount(), 0);
        EXPECT_EQ(parent->ComponentCount(), 0);
        EXPECT_FALSE(IsWindow(window));
    }
    EXPECT_EQ(TComponent::LiveCount(), live);
    EXPECT_EQ(TWinControl::LiveWindows(), windows) << "a window was leaked or counted twice";
}

// Windows are made top-down: a child's needs its parent's, so it waits until that exists, and then
// the children's come in the order they got their parent.
TEST(ChildWindows, WaitForTheParentsWindowAndThenComeInParentOrder) {
    const long windows = TWinControl::LiveWindows();
    {
        Log created;
        auto host = std::make_unique<TTestHost>(nullptr, &created);
        auto* second = new TTestControl(host.get(), L"second", L"STATIC", &created);
        auto* first = new TTestControl(host.get(), L"first", L"BUTTON", &created);
        auto* panel = new TTestControl(host.get(), L"panel", L"STATIC", &created);
        auto* inner = new TTestControl(host.get(), L"inner", L"BUTTON", &created);
        // Created in one order, parented in another: the parent order is what counts.
        first->SetParent(host.get());
        second->SetParent(host.get());
        inner->SetParent(panel);
        panel->SetParent(host.get());

        EXPECT_EQ(first->Handle(), nullptr) << "asking for a child's window must not make it early";
        EXPECT_EQ(inner->Handle(), nullptr);
        EXPECT_TRUE(created.empty());
        EXPECT_EQ(TWinControl::LiveWindows(), windows);

        host->HandleNeeded();
        EXPECT_EQ(created, (Log{L"host", L"first", L"second", L"panel", L"inner"}));
        EXPECT_EQ(GetParent(first->Handle()), host->Handle());
        EXPECT_EQ(GetParent(inner->Handle()), panel->Handle());
        EXPECT_EQ(TWinControl::FromHandle(inner->Handle()), inner);

        // A child that joins later gets its window at once, under the right parent.
        auto* late = new TTestControl(host.get(), L"late", L"STATIC", &created);
        late->SetParent(panel);
        EXPECT_EQ(created.back(), L"late");
        EXPECT_EQ(GetParent(late->Handle()), panel->Handle());

        // Moving to another parent remakes the window there; taking it out of any parent removes it.
        late->SetParent(host.get());
        EXPECT_EQ(GetParent(late->Handle()), host->Handle());
        late->SetParent(nullptr);
        EXPECT_FALSE(late->HandleAllocated());
    }
    EXPECT_EQ(TWinControl::LiveWindows(), windows);
}

} // namespace
