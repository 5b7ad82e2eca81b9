// Event types: a handler is a callable bound to its object, assigned to a control's event member.
#pragma once

#include <functional>

class TObject;

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Binds a member function to its object, the way a handler is hooked to an event in code:
//   tree->OnChange = Method(this, &TForm1::TreeViewOnChange);
template <class C, class... Args> auto Method(C* self, void (C::*method)(Args...)) {
    return [self, method](Args... args) { (self->*method)(args...); };
}
