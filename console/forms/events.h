// The base of every form object and the shape of its events: a plain member
// handler of the form, bound where the form is built.
#pragma once

#include <functional>

class TObject {
public:
    virtual ~TObject() = default;
};

using NotifyEvent = std::function<void(TObject *sender)>;

template <class Form>
NotifyEvent Handler(Form *form, void (Form::*handler)(TObject *sender))
{
    return [form, handler](TObject *sender) { (form->*handler)(sender); };
}

// Raises an event if a handler is bound; an event without one does nothing.
inline void Raise(const NotifyEvent &event, TObject *sender)
{
    if (event)
        event(sender);
}
