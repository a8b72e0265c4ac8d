/*
 * Takes a window through creation, showing and closing; onCreate and onClose run inside guard(),
 * while onShow is called bare, so its error reaches the caller of show().
 */
#include "ui/form.h"

#include <exception>

namespace ui {

Form::Form(Services& services, std::string name, Args args)
    : Control(nullptr, std::move(name), {0, 0, args.clientWidth, args.clientHeight}, -1,
              std::move(args.caption)),
      services_(services) {
  // A form is hidden until shown.
  setVisible(false);
}

void Form::create() {
  guard([&] {
    if (onCreate) onCreate(*this);
  });
}

void Form::show() {
  // Read before setVisible, which would make every form look already shown.
  bool wasHidden = !visible();
  setVisible(true);
  notify(Change::Shown);
  if (wasHidden && onShow) onShow(*this);
}

bool Form::requestClose() {
  if (services_.raiseMessage()) return false;
  // Owned forms closed before another one refuses stay hidden.
  for (Form* owned : owned_)
    if (owned->visible() && !owned->requestClose()) return false;
  bool ok = guard([&] {
    if (onClose) onClose(*this);
  });
  if (ok && !main_) hide();
  return ok;
}

void Form::report(const std::string& message) { services_.showError(errorReportText(message)); }

std::string errorReportText(const std::string& message) {
  // The cast makes bytes from 0x80 up, such as Windows-1251 letters, count as after "." even where
  // char is signed.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

}  // namespace ui
