// Who frees what: owners free the components they own, newest first, and forget one that is freed
// directly; windows come into being only under a parent window and go with it.
#include "support/TestControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::wstring>;

// Writes its name into the log when it is freed; a second free would write it twice.
class TProbe : public TComponent {
public:
    TProbe(TComponent* owner, std::wstring name, Log& log) : TComponent(owner), m_log(log) {
        Name = std::move(name);
    }
    ~TProbe() override {
        m_log.push_back(Name);
        if (OnDestroy) OnDestroy();
    }
    std::function<void()> OnDestroy;

private:
    Log& m_log;
};

std::wstring Names(const TComponent& owner) {
    std::wstring names;
    for (int i = 0; i < owner.ComponentCount(); ++i) names += (i ? L"," : L"") + owner.Components(i)->Name;
    return names;
}

TEST(Ownership, OwnersFreeWhatTheyOwnNewestFirstAndForgetWhatIsFreedDirectly) {
    struct Case {
        const char* what;
        // Builds under the owner and may free some directly; returns what the owner should still list.
        std::function<std::wstring(TComponent& owner, Log& log)> build;
        Log freed; // everything freed, in order, from the first direct delete to the owner's end
    };
    const Case cases[] = {
        {"three in a row",
         [](TComponent& owner, Log& log) {
             new TProbe(&owner, L"a", log);
             new TProbe(&owner, L"b", log);
             new TProbe(&owner, L"c", log);
             return L"a,b,c";
         },
         {L"c", L"b", L"a"}},
        {"owned ones own more: each goes before what it owns",
         [](TComponent& owner, Log& log) {
             auto* a = new TProbe(&owner, L"a", log);
             new TProbe(a, L"a1", log);
             new TProbe(a, L"a2", log);
             new TProbe(&owner, L"b", log);
             return L"a,b";
         },
         {L"b", L"a", L"a2", L"a1"}},
        {"one in the middle freed directly",
         [](TComponent& owner, Log& log) {
             new TProbe(&owner, L"a", log);
             delete new TProbe(&owner, L"b", log);
             new TProbe(&owner, L"c", log);
             return L"a,c";
         },
         {L"b", L"c", L"a"}},
        {"the newest freed directly",
         [](TComponent& owner, Log& log) {
             new TProbe(&owner, L"a", log);
             delete new TProbe(&owner, L"b", log);
             return L"a";
         },
         {L"b", L"a"}},
        {"one frees an older sibling while the owner is freeing it",
         [](TComponent& owner, Log& log) {
             auto* a = new TProbe(&owner, L"a", log);
             new TProbe(&owner, L"b", log);
             auto* c = new TProbe(&owner, L"c", log);
             c->OnDestroy = [a] { delete a; };
             return L"a,b,c";
         },
         {L"c", L"a", L"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long live = TComponent::LiveCount();
        Log log;
        auto owner = std::make_unique<TComponent>(nullptr);
        const std::wstring listed = c.build(*owner, log);
        EXPECT_EQ(Narrow(Names(*owner)), Narrow(listed));
        owner.reset();
        EXPECT_EQ(log, c.freed);
        EXPECT_EQ(TComponent::LiveCount(), live) << "something was freed twice or not at all";
    }
}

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
