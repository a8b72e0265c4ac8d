// The Win32 application: common controls, fonts scaled to the screen, the windows of each
// form, the system services, the message loop and the tasks posted to it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/form.h"
#include "ui/services.h"
#include "win32/peers.h"

namespace win32 {

class Application : public ui::Services {
 public:
  explicit Application(std::string title);
  ~Application() override;

  // Creates the windows of a form, hidden. The first form built is the main window and gets
  // its window at once; any other gets its windows at its first showing.
  void build(ui::Form& form);
  // Runs the message loop until the main window is gone; returns the exit status.
  int run();

  void showMessage(const std::string& text) override;
  void showError(const std::string& text) override;
  std::optional<std::string> shellOpen(ui::Form& owner, const std::string& file,
                                       const std::string& params) override;
  std::u16string computerName() override;
  std::string shortDate() override;
  void copyText(const std::string& text) override;
  std::optional<std::string> pasteText() override;
  std::vector<base::HostAddress> hostAddresses() override;
  bool askYesNo(const std::string& text) override;
  ui::Answer askYesOtherCancel(const std::string& text, const std::string& other) override;
  bool raiseMessage() override;
  bool desktopHas(const std::string& name) override;
  void createShortcut(const std::string& name, const std::string& file,
                      const std::string& params) override;
  [[noreturn]] void exitProcess(int status) override;
  void post(std::function<void()> task) override;

 private:
  void dispatch(MSG& msg);
  // The launcher's message box, its result; counted while it shows.
  int messageBox(const std::string& text, UINT type);

  std::wstring title_;
  HWND tasks_ = nullptr;  // a message-only window that runs the posted tasks
  Look look_;
  ui::Form* main_ = nullptr;
  std::vector<std::unique_ptr<ui::Peer>> peers_;
  int messagesShown_ = 0;
};

}  // namespace win32
