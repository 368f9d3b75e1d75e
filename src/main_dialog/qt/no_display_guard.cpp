#include "main_dialog/qt/no_display_guard.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

namespace brenfold {

namespace {

// A message of the start, with copies of what its context points to.
struct HeldMessage {
  QtMsgType type;
  std::optional<std::string> file, function, category;
  int line;
  QString text;
};

const char* Pointer(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

std::optional<std::string> Copy(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

// One start at a time; Qt may speak from threads of its own while it starts.
struct Start {
  std::mutex mutex;
  bool guarding = false;
  std::string message;
  QtMessageHandler previous = nullptr;
  std::vector<HeldMessage> held;
};

Start& TheStart() {
  static Start start;
  return start;
}

void DuringStart(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  Start& start = TheStart();
  const std::lock_guard lock(start.mutex);
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", start.message.c_str());
    std::fflush(stderr);
    // At once: Qt is half made, and nothing of the program's own has begun.
    std::_Exit(1);
  }
  start.held.push_back(HeldMessage{type, Copy(context.file), Copy(context.function),
                                   Copy(context.category), context.line, text});
}

}  // namespace

NoDisplayGuard::NoDisplayGuard(std::string message) {
  Start& start = TheStart();
  const std::lock_guard lock(start.mutex);
  start.guarding = true;
  start.message = std::move(message);
  start.held.clear();
  start.previous = qInstallMessageHandler(DuringStart);
}

void NoDisplayGuard::Started() {
  Start& start = TheStart();
  std::vector<HeldMessage> held;
  QtMessageHandler previous;
  {
    const std::lock_guard lock(start.mutex);
    if (!start.guarding) return;
    start.guarding = false;
    qInstallMessageHandler(start.previous);
    previous = start.previous;
    held.swap(start.held);
  }
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(Pointer(message.file), message.line, Pointer(message.function),
                                     Pointer(message.category));
    previous(message.type, context, message.text);
  }
}

}  // namespace brenfold
