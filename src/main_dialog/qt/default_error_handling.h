// The default error handling: an exception that escapes an event handler ends that
// handler, shows in the error box, and the program goes on.
//
// Handlers are connected through ConnectHandler, which catches right at the handler, so
// that an exception never unwinds through Qt's own frames (Qt is built without exception
// support there: its cleanups would be skipped). TApplication::notify catches whatever
// an event handler lets through all the same.
#pragma once

#include <QObject>
#include <exception>
#include <functional>

namespace brenfold {

// Shows the error's message (UTF-8) in the error box.
void ShowUnhandledError(const std::exception& error);

template <typename Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    std::invoke(std::forward<Handler>(handler));
  } catch (const std::exception& error) {
    ShowUnhandledError(error);
  }
}

// connect() for a click handler such as TForm1::Button1Click: the signal's arguments are
// not passed on.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, Receiver* receiver,
                                       void (Receiver::*handler)()) {
  return QObject::connect(sender, signal, receiver,
                          [receiver, handler] { RunHandler([&] { (receiver->*handler)(); }); });
}

}  // namespace brenfold
