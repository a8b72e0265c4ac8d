// What the windows need of the system beyond their controls. The backend implements it;
// the unit tests use a recording fake.
#pragma once

#include <optional>
#include <string>

namespace ui {

class Form;

// What exitProcess throws where it cannot end the process, as in the tests: the error guard
// lets it pass, so that it ends every handler that it leaves.
struct ProcessExit {
  int status;
};

class Services {
 public:
  virtual ~Services() = default;
  // The launcher's message box: modal, titled with the application title, one OK button.
  virtual void showMessage(const std::string& text) = 0;
  // The default error report: modal, error icon, the text as given.
  virtual void showError(const std::string& text) = 0;
  // Starts a program through the shell with the verb "open". Returns the system's reason when
  // it could not start it, nothing when it did.
  virtual std::optional<std::string> shellOpen(Form& owner, const std::string& file,
                                               const std::string& params) = 0;
  virtual std::string computerName() = 0;
  // Today's date, date only, in the user's short date format.
  virtual std::string shortDate() = 0;
  // Ends the process at once.
  [[noreturn]] virtual void exitProcess(int status) = 0;
};

}  // namespace ui
