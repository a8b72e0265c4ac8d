// High DPI: at 144 pixels per inch both windows and every control scale by one and a half.
#include <cstdlib>

#include "driver.h"

using namespace e2e;

namespace {

RECT rectIn(HWND hwnd, HWND root) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, root, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A rectangle is the 96-dpi design scaled by 1.5, to a pixel.
void expectScaled(HWND hwnd, HWND root, RECT design, const std::string& what) {
  RECT r = rectIn(hwnd, root);
  auto close = [](LONG got, LONG at96) { return std::abs(got - at96 * 3 / 2) <= 1; };
  expect(close(r.right - r.left, design.right) && close(r.bottom - r.top, design.bottom),
         what + " is scaled: " + std::to_string(r.right - r.left) + "x" +
             std::to_string(r.bottom - r.top));
}

}  // namespace

SCENARIO(dpi144_both_windows_scale) {
  Launcher app;
  RECT client;
  GetClientRect(app.window(), &client);
  // The status bar below the design adds its own height.
  RECT bar = rectIn(app.control("StatusBar1"), app.window());
  expect(std::abs(client.right - 741) <= 1 && std::abs(bar.top - 438) <= 1 &&
             bar.bottom == client.bottom,
         "the main window's client area: " + std::to_string(client.right) + "x" +
             std::to_string(bar.top) + " above the bar");
  expectScaled(app.control("Button9"), app.window(), {0, 0, 476, 45}, "Button9");
  expectScaled(app.control("GroupBox1"), app.window(), {0, 0, 259, 204}, "GroupBox1");
  expectScaled(app.control("ListBox1"), app.window(), {0, 0, 233, 143}, "ListBox1");
  expectScaled(app.control("RadioGroup1"), app.window(), {0, 0, 106, 67}, "RadioGroup1");
  // Items keep the group's proportions: each stays inside its group.
  RECT group = rectIn(app.control("RadioGroup1"), app.window());
  RECT last = rectIn(app.radioItem("RadioGroup1", 2), app.window());
  expect(last.bottom <= group.bottom && last.right <= group.right, "the last item fits");
  app.clickAsync(app.control("Button7"));
  HWND editor = app.window(L"Добавить/удалить сервер");
  expect(editor != nullptr, "the editor shows");
  if (editor) {
    GetClientRect(editor, &client);
    expect(std::abs(client.right - 432) <= 1 && std::abs(client.bottom - 348) <= 1,
           "the editor's client area: " + std::to_string(client.right) + "x" +
               std::to_string(client.bottom));
    expectScaled(app.control("Button2", editor), editor, {0, 0, 126, 25}, "the editor's Button2");
    PostMessageW(editor, WM_CLOSE, 0, 0);
    waitFor([&] { return !IsWindowVisible(editor); });
  }
  expect(app.close(), "the launcher closes");
}
