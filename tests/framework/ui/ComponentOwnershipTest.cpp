// Who frees what: owners free the components they own, newest first, and forget one that is freed
// directly. Components alone, without a window.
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

} // namespace
