#include "win32/application.h"

#include <commctrl.h>
#include <shellapi.h>

#include <functional>
#include <memory>
#include <string_view>

#include "base/cp1251.h"
#include "base/error.h"
#include "base/files.h"
#include "win32/addresses.h"
#include "win32/clipboard.h"
#include "win32/marks.h"
#include "win32/message_buttons.h"
#include "win32/shortcut.h"
#include "win32/system_dll.h"
#include "win32/text.h"

namespace win32 {

namespace {

int screenDpi() {
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

HFONT tahoma(int pixels) {
  return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

// The thread's message boxes are its dialog windows; the first in the z-order, the latest, comes
// to the front.
BOOL CALLBACK raiseBox(HWND hwnd, LPARAM) {
  wchar_t cls[8] = {};
  GetClassNameW(hwnd, cls, 8);
  if (!IsWindowVisible(hwnd) || std::wstring_view(cls) != L"#32770") return TRUE;
  SetForegroundWindow(hwnd);
  return FALSE;
}

int lineHeight(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

// ShellExecuteExW, with the shell loaded at the first launch rather than at start.
BOOL shellExecuteEx(SHELLEXECUTEINFOW& info) {
  static const auto open =
      systemFunction<decltype(&ShellExecuteExW)>(L"shell32.dll", "ShellExecuteExW");
  if (!open) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  return open(&info);
}

// A window other than the main one gets its windows, and its timers their ticks, at its first
// showing; until then its controls hold all their state themselves.
class LazyForm : public ui::Peer {
 public:
  LazyForm(ui::Form& form, const Look& look, std::vector<std::unique_ptr<ui::Peer>>& peers)
      : form_(form), look_(look), peers_(peers) {
    form.attach(this);
  }
  void changed(ui::Change what, int index) override {
    if (what != ui::Change::Visible || !form_.visible()) return;
    for (auto& peer : buildWindows(form_, look_)) peers_.push_back(std::move(peer));
    form_.peer()->changed(what, index);  // the form's own peer from now on
  }

 private:
  ui::Form& form_;
  const Look& look_;
  std::vector<std::unique_ptr<ui::Peer>>& peers_;
};

// Whether Windows takes a command line of the file's full path, quoted, and the parameters:
// at most 32,767 characters with the closing zero. Wine would cut a longer one instead of
// refusing it, and the game would get other options than the window shows.
bool fitsCommandLine(const std::wstring& path, const std::wstring& params) {
  return path.size() + params.size() + 4 <= 32767;
}

// The system's words for an error code, as the file errors give them.
std::string systemReason(DWORD error) {
  return base::systemFileOps().reason(static_cast<int>(error));
}

HWND windowOf(ui::Form& form) {
  auto* peer = dynamic_cast<WindowPeer*>(form.peer());
  return peer ? peer->hwnd() : nullptr;
}

// A posted task travels as a pointer in the message; the window that gets it owns it.
constexpr UINT kRunTask = WM_APP;
constexpr wchar_t kTaskClass[] = L"ZandrelTasks";

LRESULT CALLBACK taskProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg != kRunTask) return DefWindowProcW(hwnd, msg, wparam, lparam);
  std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
  try {
    (*task)();
  } catch (...) {
  }
  return 0;
}

HWND createTaskWindow(HINSTANCE instance) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = taskProc;
  wc.hInstance = instance;
  wc.lpszClassName = kTaskClass;
  RegisterClassW(&wc);
  return CreateWindowExW(0, kTaskClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                         nullptr);
}

}  // namespace

Application::Application(std::string title) : title_(widen(title)) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&icc);
  registerClasses(GetModuleHandleW(nullptr));
  tasks_ = createTaskWindow(GetModuleHandleW(nullptr));
  look_.dpi = screenDpi();
  look_.font = tahoma(look_.scale(11));
  look_.smallFont = tahoma(look_.scale(9));
  look_.textHeight = lineHeight(look_.font);
}

Application::~Application() {
  peers_.clear();
  if (tasks_) DestroyWindow(tasks_);
  DeleteObject(look_.font);
  DeleteObject(look_.smallFont);
}

void Application::build(ui::Form& form) {
  if (main_) {
    peers_.push_back(std::make_unique<LazyForm>(form, look_, peers_));
    return;
  }
  form.makeMain();
  main_ = &form;
  for (auto& peer : buildWindows(form, look_)) peers_.push_back(std::move(peer));
}

int Application::run() {
  MSG msg;
  if constexpr (kMarks) {
    // The first paint is over once no window waits for one; other messages wait their turn.
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) dispatch(msg);
    mark("paint");
  }
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) dispatch(msg);
  return static_cast<int>(msg.wParam);
}

void Application::dispatch(MSG& msg) {
  // Only keys can be dialog keys (Tab, arrows, Esc, mnemonics); the timers' ticks and the
  // rest go straight to their windows.
  bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
  HWND root = key ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (root && IsDialogMessageW(root, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

int Application::messageBox(const std::string& text, UINT type) {
  ++messagesShown_;
  int result = MessageBoxW(nullptr, widen(text).c_str(), title_.c_str(), type | MB_TASKMODAL);
  --messagesShown_;
  return result;
}

void Application::showMessage(const std::string& text) { messageBox(text, MB_OK); }

void Application::showError(const std::string& text) { messageBox(text, MB_OK | MB_ICONERROR); }

std::optional<std::string> Application::shellOpen(ui::Form& owner, const std::string& file,
                                                  const std::string& params) {
  // The file of the game folder by its full path: a bare name would let the shell find and
  // start a program of that name elsewhere. The game is an ANSI program: it gets the bytes the
  // window shows.
  std::wstring path = base::widePath(file);
  std::wstring arguments = widenAnsi(params);
  if (!fitsCommandLine(path, arguments)) return systemReason(ERROR_FILENAME_EXCED_RANGE);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // The launcher's own message is the only report; the start is over when the call returns.
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.hwnd = windowOf(owner);
  info.lpVerb = L"open";
  info.lpFile = path.c_str();
  info.lpParameters = arguments.c_str();
  info.nShow = SW_SHOW;
  if (shellExecuteEx(info)) return std::nullopt;
  DWORD error = GetLastError();
  return systemReason(error ? error : ERROR_FILE_NOT_FOUND);
}

std::u16string Application::computerName() {
  wchar_t buf[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(buf, &size)) return {};
  return std::u16string(buf, buf + size);
}

std::string Application::shortDate() {
  wchar_t buf[128];
  int n = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, buf, 128);
  return n > 0 ? narrow(std::wstring(buf, n - 1)) : std::string();
}

void Application::copyText(const std::string& text) {
  if (!setClipboardText(main_ ? windowOf(*main_) : nullptr, text))
    throw base::Error("Не удалось скопировать в буфер обмена. "_cp + systemReason(GetLastError()));
}

std::optional<std::string> Application::pasteText() {
  std::optional<std::string> text;
  if (!getClipboardText(main_ ? windowOf(*main_) : nullptr, text))
    throw base::Error("Не удалось прочитать буфер обмена. "_cp + systemReason(GetLastError()));
  return text;
}

std::vector<base::HostAddress> Application::hostAddresses() { return readHostAddresses(); }

bool Application::askYesNo(const std::string& text) { return messageBox(text, MB_YESNO) == IDYES; }

ui::Answer Application::askYesOtherCancel(const std::string& text, const std::string& other) {
  MiddleButton middle(widen(other));
  switch (messageBox(text, MB_YESNOCANCEL)) {
    case IDYES: return ui::Answer::Yes;
    case IDNO: return ui::Answer::Other;
    default: return ui::Answer::Cancel;
  }
}

bool Application::raiseMessage() {
  if (messagesShown_ == 0) return false;
  EnumThreadWindows(GetCurrentThreadId(), raiseBox, 0);
  return true;
}

bool Application::desktopHas(const std::string& name) {
  std::wstring desktop = desktopFolder();
  DWORD attr = GetFileAttributesW((desktop + L"\\" + widen(name)).c_str());
  return !desktop.empty() && attr != INVALID_FILE_ATTRIBUTES;
}

void Application::createShortcut(const std::string& name, const std::string& file,
                                 const std::string& params) {
  // A system error wrapped as an HRESULT is worded by its own code.
  auto reason = [](HRESULT hr) {
    return systemReason(HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : hr);
  };
  std::wstring desktop;
  if (HRESULT hr = findDesktop(desktop); FAILED(hr)) {
    std::string where = desktop.empty() ? "" : " \"" + narrow(desktop) + "\"";
    throw base::Error("Не найден рабочий стол"_cp + where + ". " + reason(hr));
  }
  std::wstring path = desktop + L"\\" + widen(name);
  // The arguments as the launch passes them, and refused where the launch would refuse them:
  // the shortcut's 16-bit length would cut a longer line.
  std::wstring target = base::widePath(file), arguments = widenAnsi(params);
  HRESULT hr = fitsCommandLine(target, arguments)
                   ? saveShortcut(path, target, arguments, base::widePath("."))
                   : HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  if (SUCCEEDED(hr)) return;
  throw base::Error("Не удалось создать ярлык \""_cp + narrow(path) + "\". " + reason(hr));
}

void Application::exitProcess(int status) { ExitProcess(status); }

// A task that cannot be posted (the window is gone, the queue full) is dropped, as the
// contract drops those that wait past the loop's end; the system's queue would lose it anyway.
void Application::post(std::function<void()> task) {
  auto held = std::make_unique<std::function<void()>>(std::move(task));
  if (tasks_ && PostMessageW(tasks_, kRunTask, 0, reinterpret_cast<LPARAM>(held.get())))
    held.release();
}

}  // namespace win32
