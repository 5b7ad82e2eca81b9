#include "component.h"

#include <algorithm>
#include <utility>

TComponent::TComponent(TComponent* owner) : m_owner(owner) {
    ++s_live;
    if (m_owner) m_owner->m_components.emplace_back(this);
}

TComponent::~TComponent() {
    m_destroying = true;
    DestroyComponents();
    LeaveOwner();
    --s_live;
}

// Newest first, so a component never outlives one that it was built to depend on.
void TComponent::DestroyComponents() noexcept {
    while (!m_components.empty()) {
        std::unique_ptr<TComponent> last = std::move(m_components.back());
        m_components.pop_back();
        last->m_owner = nullptr;
        ComponentRemoved(last.get());
        last.reset();
    }
}

void TComponent::LeaveOwner() noexcept {
    if (m_owner) std::exchange(m_owner, nullptr)->RemoveComponent(this);
}

// Called by a component that is being deleted directly: the owner forgets it without freeing it again.
void TComponent::RemoveComponent(TComponent* component) noexcept {
    auto it = std::find_if(m_components.begin(), m_components.end(),
                           [component](const auto& owned) { return owned.get() == component; });
    if (it != m_components.end()) {
        it->release();
        m_components.erase(it);
        ComponentRemoved(component);
    }
}
