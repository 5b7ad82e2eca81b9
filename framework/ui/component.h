// The ownership tree: a component frees the components it owns when it is freed, newest first.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
    virtual std::wstring ClassName() const { return L"TObject"; }
};

class TComponent : public TObject {
public:
    // The new component belongs to owner (when there is one) from here on.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const noexcept { return m_owner; }
    int ComponentCount() const noexcept { return int(m_components.size()); }
    TComponent* Components(int index) const { return m_components.at(index).get(); }
    bool Destroying() const noexcept { return m_destroying; }

    std::wstring Name;

    // Live components in the process, for leak checks.
    static long LiveCount() noexcept { return s_live; }

protected:
    // Told when a component that this one owns leaves it, before that component is gone.
    virtual void ComponentRemoved(TComponent* component) noexcept {}
    // Leaves the owner now, as a component must whose owner should forget it before the rest of it
    // (its window, say) goes; the destructor does it otherwise.
    void LeaveOwner() noexcept;
    // Frees what this component owns, newest first.
    void DestroyComponents() noexcept;

private:
    void RemoveComponent(TComponent* component) noexcept;

    TComponent* m_owner;
    std::vector<std::unique_ptr<TComponent>> m_components;
    bool m_destroying = false;
    static inline long s_live = 0;
};
