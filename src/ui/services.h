// What the windows need of the system beyond their controls. The backend implements it;
// the unit tests use a recording fake.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/hostaddress.h"

namespace ui {

class Form;

// What exitProcess throws where it cannot end the process, as in the tests: the error guard
// lets it pass, so that it ends every handler that it leaves.
struct ProcessExit {
  int status;
};

// The answers of a question with three buttons: Да, the button named by the asker, Отмена
// (also Esc and the close box).
enum class Answer { Yes, Other, Cancel };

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
  // The computer's name as the system gives it, in UTF-16.
  virtual std::u16string computerName() = 0;
  // Today's date, date only, in the user's short date format.
  virtual std::string shortDate() = 0;
  // Puts the Windows-1251 text on the clipboard as Unicode text; throws on failure.
  virtual void copyText(const std::string& text) = 0;
  // The clipboard's text as Windows-1251, other letters as "?"; none when it holds no text.
  // Throws with the system's reason when the clipboard cannot be read.
  virtual std::optional<std::string> pasteText() = 0;
  // This computer's IPv4 addresses on adapters that are up, loopback aside, in adapter order.
  // Any thread may ask; the answer may take a while.
  virtual std::vector<base::HostAddress> hostAddresses() = 0;
  // A yes/no question in the launcher's message box; true for yes.
  virtual bool askYesNo(const std::string& text) = 0;
  // A question in the launcher's message box with the buttons Да, other and Отмена; each
  // button as wide as its caption needs.
  virtual Answer askYesOtherCancel(const std::string& text, const std::string& other) = 0;
  // Brings the launcher's message box that shows now, if one does, to the front; true when
  // one shows.
  virtual bool raiseMessage() = 0;
  // Whether the player's desktop holds a file of this name.
  virtual bool desktopHas(const std::string& name) = 0;
  // Creates, or replaces, the shortcut of this name on the player's desktop to a file of the
  // current folder, started there with the parameters. Throws with the system's reason and
  // then leaves nothing half-made.
  virtual void createShortcut(const std::string& name, const std::string& file,
                              const std::string& params) = 0;
  // Runs a task on the window's thread, after the messages already waiting, in the order
  // posted; also while a message box is up, as a tick would. Any thread may post. The task
  // must let nothing escape (Form::post wraps it in a form's guard). Tasks still waiting when
  // the message loop ends are dropped.
  virtual void post(std::function<void()> task) = 0;
  // Ends the process at once.
  [[noreturn]] virtual void exitProcess(int status) = 0;
};

}  // namespace ui
