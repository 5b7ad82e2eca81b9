// Decides whether an editor may open on an item's label, for a tree or list view with the style that
// lets labels be edited.
//
// Such a control starts an edit on its own after a click on the item that is already selected: it sets
// a timer of the double-click time and, when the timer fires, edits whatever is selected then. By then
// the user may have clicked elsewhere, typed a path and gone to another folder: the editor opened on an
// item nobody clicked, took the focus, and the next text typed renamed that item. So an edit goes ahead
// only when it was asked for (F2, the menu's Rename), or when it is the pending click's item, still
// selected in the control that has the focus, and nothing has moved since the click.
#pragma once

#include <cstdint>

class LabelEditGate {
public:
    // A click landed on the item that was selected already: the control may edit it when its timer
    // fires. A click anywhere else calls Cancel.
    void ClickedSelectedItem(std::uintptr_t item) noexcept { m_pending = item; }
    // The selection moved, the focus left, the control's items were read again, or another pane acted:
    // no edit is pending any more.
    void Cancel() noexcept { m_pending = kNone; }

    // Lets the control's next begin-edit of item through: for an edit the user asked for by key or menu.
    // Held for the scope of the call that makes the control begin the edit.
    class Asked {
    public:
        Asked(LabelEditGate& gate, std::uintptr_t item) noexcept : m_gate(gate) { m_gate.m_asked = item; }
        ~Asked() { m_gate.m_asked = kNone; }
        Asked(const Asked&) = delete;
        Asked& operator=(const Asked&) = delete;

    private:
        LabelEditGate& m_gate;
    };

    // At the control's begin-edit notification for item: whether it may go ahead. stillChosen says that
    // the item is selected (and focused, for a list) in the control that has the keyboard focus. A
    // pending click is used up either way.
    bool MayBegin(std::uintptr_t item, bool stillChosen) noexcept {
        if (item == kNone) return false;
        if (item == m_asked) return true;
        const bool clicked = item == m_pending && stillChosen;
        m_pending = kNone;
        return clicked;
    }

    bool Pending() const noexcept { return m_pending != kNone; }

private:
    static constexpr std::uintptr_t kNone = 0;
    std::uintptr_t m_pending = kNone;
    std::uintptr_t m_asked = kNone;
};
