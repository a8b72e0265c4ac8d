// The players on the LAN, between launchers on computers of their own (own_lan.sh): each one
// is a network namespace on one bridge, 10.77.0.<role>/24, with its own Wine prefix and
// display, and runs this scenario in its role. Role 1 hosts; role 2 joins it; a third, where
// there is one, only looks. They take turns through files in a folder all of them share.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "driver.h"
#include "shell.h"
#include "threads.h"
// After windows.h, which the driver's header brings.
#include <commctrl.h>

using namespace e2e;

namespace {

constexpr int kPatience = 30000;  // many times the 3 s in which a launcher shows up

int role() {
  return std::atoi(std::getenv("ZANDREL_LAN_ROLE") ? std::getenv("ZANDREL_LAN_ROLE") : "0");
}

// A file of the shared folder, by its Linux path through Wine's drive Z:.
std::string shared(const std::string& name) {
  std::string path = std::string("Z:") +
                     (std::getenv("ZANDREL_LAN_SHARED") ? std::getenv("ZANDREL_LAN_SHARED") : "");
  for (char& c : path)
    if (c == '/') c = '\\';
  return path + "\\" + name;
}
void tell(const std::string& flag) { writeFile(shared(flag), "1"); }
bool heard(const std::string& flag) {
  return waitFor([&] { return exists(shared(flag)); }, 90000);
}

// The players' window and its list of the other launchers.
struct Players {
  HWND window = nullptr, list = nullptr;
};

// Игроки в сети…, the launch button's third menu item, from the context-menu key.
Players openPlayers(const Launcher& app) {
  app.pressKey(app.control("Button9"), VK_APPS);
  HWND menu = app.popupMenu();
  expect(menu != nullptr, "the launch button's menu");
  if (menu) app.chooseMenuItem(menu, 2);
  HWND window = app.window(L"Игроки в сети");
  expect(window != nullptr, "the players' window opens");
  return {window, window ? app.control("ListView1", window) : nullptr};
}

// The row whose addresses are those of a role's computer; -1 for none.
int rowOf(const Table& rows, int of) {
  return rows.find(L"Адреса", L"10.77.0." + std::to_wstring(of));
}

// The host's row once its "Моды" say what a join needs of them; -1 when it never does.
int hostRow(const Launcher& app, HWND list, const std::wstring& needs) {
  int row = -1;
  std::wstring shown;
  bool says = waitFor(
      [&] {
        Table rows = app.table(list);
        row = rowOf(rows, 1);
        shown = row >= 0 ? rows.cell(row, L"Моды") : L"";
        return shown == needs;
      },
      kPatience);
  expect(says,
         "the host's row says what a join needs: " + utf8(needs) + "; it says " + utf8(shown));
  return row;
}

// Сравнить моды on a row: the comparison window shows, with a row for the archive named; it is
// closed again.
void compareRow(const Launcher& app, HWND window, int row, const std::wstring& archive) {
  app.selectRow(app.control("ListView1", window), row);
  app.click(app.control("Button1", window));
  HWND compared = app.window(L"Сравнение модов", kPatience);
  expect(compared != nullptr, "the comparison window shows");
  if (!compared) return;
  HWND files = app.control("ListView1", compared);
  expect(waitFor([&] { return app.table(files).find(L"Файл", archive) >= 0; }),
         "with a row for " + utf8(archive));
  PostMessageW(compared, WM_CLOSE, 0, 0);
}

void host(int computers) {
  // One mod more than the others: the mods differ.
  writeFile("extra.bfs", "extra mod");
  writeFile("patch", "patch1.bfs\r\nextra.bfs\r\n");
  Launcher app;
  app.click(app.radioItem("RadioGroup1", 0));  // Сервер
  app.click(app.radioItem("RadioGroup2", 0));  // Lan
  auto [window, list] = openPlayers(app);
  expect(waitFor([&] { return rowOf(app.table(list), 2) >= 0; }, kPatience), "the joiner shows");
  if (computers == 3)
    expect(waitFor([&] { return rowOf(app.table(list), 3) >= 0; }, kPatience), "the third shows");
  expect(waitFor([&] { return app.listRows(list).size() == std::size_t(computers - 1); }),
         "one row per other launcher, and none of its own");
  expect(heard("joined"), "the joiner is done");
  PostMessageW(window, WM_CLOSE, 0, 0);
  expect(waitFor([&] { return !IsWindowVisible(window); }), "the window closes");
  tell("host-closed");
  expect(heard("done"), "the others are done");
  expect(app.close(), "the launcher closes");
}

void joiner(int computers) {
  Launcher app;
  auto [window, list] = openPlayers(app);
  int row = hostRow(app, list, L"отличаются: нужен 1 архив, 9 байт");
  const std::wstring count = L"В сети: " + std::to_wstring(computers - 1);
  expect(waitFor([&] { return app.statusText(2) == count; }, kPatience),
         "the status bar counts the others");
  // The README's picture, when asked for, once every row's mods are known.
  if (const char* shot = std::getenv("ZANDREL_SHOT")) {
    waitFor([&] { return app.table(list).find(L"Моды", L"считаются…") < 0; });
    // Sorted by the mods, the host's "отличаются" first, so that the rows keep their order
    // from one picture to the next; the pointer then leaves the titles.
    POINT title = app.titlePoint(list, static_cast<int>(app.table(list).column(L"Моды")));
    xdotool("mousemove " + screenPoint(list, title.x, title.y));
    xdotool("click 1");
    xdotool("mousemove " + screenPoint(window, 4, 4));
    expect(waitFor([&] { return rowOf(app.table(list), 1) == 0; }),
           "a click on the mods' title sorts the rows");
    row = rowOf(app.table(list), 1);
    screenshot(window, shot);
  }
  if (row < 0) return tell("joined"), tell("done");
  expectEq(app.table(list).cell(row, L"Режим"), L"Сервер, Lan", "the host's mode");

  // Сравнить моды: the comparison shows the host's extra mod.
  compareRow(app, window, row, L"extra.bfs");

  // Подключиться without the host's mods, then Запуск: the game joins the host.
  app.selectRow(list, row);
  app.clickAsync(app.control("Button2", window));
  HWND question = app.messageBox(kPatience);
  expect(question != nullptr, "the join asks about the host's mods");
  if (question) app.press(question, IDNO);
  expect(waitFor([&] { return app.checked(app.radioItem("RadioGroup1", 1)); }),
         "Подключение is chosen");
  expect(app.checked(app.radioItem("RadioGroup2", 0)), "and Lan");
  HWND servers = app.control("ListBox1");
  expect(app.selection(servers) >= 0 && app.items(servers)[app.selection(servers)] == L"10.77.0.1",
         "the host's address is selected in the server list");
  expectBytes(readFile("ServList_cn.txt"), "10.77.0.1\r\n", "and written to the list file");
  app.clickAsync(app.control("Button9"));
  expect(waitFor([] { return launches().find("-join=10.77.0.1") != std::string::npos; }),
         "the game joins the host: " + launches());
  tell("joined");

  // The host closes its window: its row goes at once, by its goodbye.
  expect(heard("host-closed"), "the host closed its window");
  expect(waitFor([&] { return rowOf(app.table(list), 1) < 0; }, 5000), "the host's row goes");
  PostMessageW(window, WM_CLOSE, 0, 0);
  expect(waitFor([&] { return app.statusText(2) == L"Игроки в сети…"; }),
         "closed, the status bar offers the window again");
  tell("done-2");
  expect(app.close(), "the launcher closes");
}

void looker() {
  Launcher app;
  HWND list = openPlayers(app).list;
  expect(waitFor(
             [&] {
               Table rows = app.table(list);
               return rowOf(rows, 1) >= 0 && rowOf(rows, 2) >= 0 && rows.rows.size() == 2;
             },
             kPatience),
         "both others show, and not itself");
  expect(waitFor([&] {
           Table rows = app.table(list);
           int joinerRow = rowOf(rows, 2);
           return joinerRow >= 0 && rows.cell(joinerRow, L"Моды") == L"совпадают";
         }),
         "the same mods as the joiner's");
  expect(heard("done-2"), "the joiner is done");
  tell("done-3");
  expect(app.close(), "the launcher closes");
}

// Beside the plain sender of lan_sender.py on 10.77.0.2: its hosts show, the flood leaves the
// window answering and the rows bounded, hostile datagrams show nothing, and a make-up that
// comes slowly or too large is one line each. From 10.78.0.2, off this computer's subnet,
// nothing is heard and no ask answered, datagram or connection.
void underFlood() {
  Launcher app;
  auto [window, list] = openPlayers(app);
  HWND news = app.control("Label1", window);
  auto rowNamed = [&](const std::wstring& name) {
    return app.table(list).find(L"Компьютер", name);
  };
  expect(waitFor([&] { return rowNamed(L"SLOW") >= 0 && rowNamed(L"HUGE") >= 0; }, kPatience),
         "the sender's two hosts show");
  tell("flood");
  DWORD slowest = 0, began = GetTickCount();
  std::size_t most = 0;
  bool flooded = false;
  while (!exists(shared("flooded")) && GetTickCount() - began < 60000) {
    DWORD start = GetTickCount();
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
    slowest = std::max(slowest, GetTickCount() - start);
    most = std::max(most, app.listRows(list).size());
    flooded |= rowNamed(L"FLOOD") >= 0;
    Sleep(20);
  }
  // Generous: the bound that matters, 100 ms, is the benchmark's; this one tells a stuck window.
  expect(slowest < 2000, "the window answers during the flood: " + std::to_string(slowest) + " ms");
  expect(most <= 4, "at most 4 rows for the sender's address: " + std::to_string(most));
  expect(flooded, "the flood arrived");
  expect(rowNamed(L"SLOW") >= 0 && rowNamed(L"HUGE") >= 0,
         "the rows heard again kept their places");
  for (const wchar_t* bad : {L"ZERO", L"KIND", L"MODE", L"CODE", L"OFFNET"})
    expect(rowNamed(bad) < 0, "a hostile datagram shows nothing: " + utf8(bad));
  // What the sender found, once it tells it.
  auto found = [&](const std::string& yes, const std::string& no) {
    expect(waitFor([&] { return exists(shared(yes)) || exists(shared(no)); }, kPatience),
           "the sender tells " + yes + " or " + no);
    return exists(shared(yes));
  };
  expect(!found("offnet-answered", "offnet-unanswered"), "asks from off the subnet get no answer");
  expect(found("onnet-answered", "onnet-unanswered"), "the same asks from the subnet do");

  // The flood's launchers fall quiet, and their rows go 10 s after.
  expect(waitFor([&] { return rowNamed(L"FLOOD") < 0; }, kPatience), "the flood's rows go");

  auto compare = [&](const std::wstring& name, const std::wstring& why) {
    expect(waitFor([&] { return rowNamed(name) >= 0; }, kPatience), "its row shows");
    app.selectRow(list, rowNamed(name));
    app.click(app.control("Button1", window));
    std::wstring line = L"Не удалось получить состав модов от " + name + L": " + why;
    expect(waitFor([&] { return app.text(news).find(line) != std::wstring::npos; }, kPatience),
           "the window says: " + utf8(line) + "; it shows: " + utf8(app.text(news)));
  };
  compare(L"HUGE", L"ответ больше 4 МиБ (4194305 байт)");
  compare(L"SLOW", L"нет ответа за 5 с");
  tell("done");
  expect(app.close(), "the launcher closes");
}

// Two launchers on one computer: two rows, one each, on the one address; the second answers its
// make-up on the port after the first's, which its announcement names.
void twoOnOneComputer() {
  Launcher first;
  auto [firstWindow, firstList] = openPlayers(first);
  Launcher second;
  HWND secondList = openPlayers(second).list;
  expect(waitFor([&] { return rowOf(first.table(firstList), 1) >= 0; }, kPatience) &&
             waitFor([&] { return rowOf(second.table(secondList), 1) >= 0; }, kPatience),
         "each shows the other");
  expect(first.listRows(firstList).size() == 1 && second.listRows(secondList).size() == 1,
         "and not itself");
  // Compared once the other's make-up is known: the same folder, the same mods.
  expect(
      waitFor([&] { return first.table(firstList).cell(0, L"Моды") == L"совпадают"; }, kPatience),
      "the other's mods are the same");
  compareRow(first, firstWindow, 0, L"patch1.bfs");
  expect(second.close(), "the second closes");
  expect(waitFor([&] { return first.listRows(firstList).empty(); }, 5000),
         "and its row goes at once");
  expect(first.close(), "the first closes");
}

// Раздавать мои моды: the host shares two archives, and lan_fetcher.exe on the other computer
// fetches each, byte for byte, into its game folder; what it must refuse it gets nothing of.
void sharer() {
  writeFile("extra.bfs", "extra mod");
  writeFile("second.bfs", std::string(3 << 20, 's') + "the end");
  writeFile("patch", "patch1.bfs\r\nextra.bfs\r\nsecond.bfs\r\n");
  Launcher app;
  HWND box = app.control("CheckBox1", openPlayers(app).window);
  expect(!app.checked(box), "off at the start");
  app.click(box);
  expect(waitFor([&] { return app.checked(box); }), "checked");
  tell("sharing");
  expect(heard("fetched"), "the other computer fetched");
  expect(app.close(), "the launcher closes");
}

// The fetcher beside this driver, in the game folder: its exit code, or -1 when it did not end.
int runFetcher(const std::wstring& host) {
  wchar_t self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring exe(self, n);
  exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"lan_fetcher.exe";
  std::wstring command = L"\"" + exe + L"\" " + host;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return -1;
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(pi.hProcess, 90000) == WAIT_OBJECT_0)
    GetExitCodeProcess(pi.hProcess, &code);
  else
    TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

void fetcher() {
  expect(heard("sharing"), "the host shares");
  int code = runFetcher(L"10.77.0.1");
  expect(code == 0, "the fetcher's exit code: " + std::to_string(code));
  expectBytes(readFile("extra.bfs"), "extra mod", "the first archive");
  expectBytes(readFile("second.bfs"), std::string(3 << 20, 's') + "the end", "the second");
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(L"*.tmp", &found);
  expect(search == INVALID_HANDLE_VALUE, "no temporary file is left");
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  expect(!exists("Zandrel.exe.bfs") && !exists("absent.bfs"), "nothing refused is written");
  tell("fetched");
}

// The mod-set code that the status bar shows, once it shows one: "XXXX-XXXX".
std::wstring shownCode(const Launcher& app) {
  std::wstring code;
  waitFor(
      [&] {
        std::wstring text = app.statusText(0);
        const std::wstring head = L"Моды: ";
        if (!text.starts_with(head) || text.size() < head.size() + 9) return false;
        code = text.substr(head.size(), 9);
        return code[4] == L'-';
      },
      kPatience);
  return code;
}

std::string readWide(const std::wstring& name) {
  std::string bytes;
  FILE* f = _wfopen(name.c_str(), L"rb");
  if (!f) return bytes;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

const std::string kLarge = std::string(3 << 20, 'l') + "the end";

// Получить недостающие: the other player shares extra.bfs, other.bfs and large.bfs.
void missingSharer() {
  writeFile("extra.bfs", "extra mod");
  writeFile("other.bfs", "their other");
  writeFile("large.bfs", kLarge);
  writeFile("patch", "patch1.bfs\r\nextra.bfs\r\nother.bfs\r\nlarge.bfs\r\n");
  Launcher app;
  std::wstring code = shownCode(app);
  expect(!code.empty(), "the sharer's code shows");
  writeFile(shared("code"), cp1251(code));
  HWND window = openPlayers(app).window;
  app.click(app.control("CheckBox1", window));
  expect(waitFor([&] { return app.checked(app.control("CheckBox1", window)); }), "it shares");
  tell("sharing");
  expect(heard("fetched"), "the other computer fetched");
  expect(app.close(), "the launcher closes");
}

// Раздавать мои моды, in the players' window, once the launcher's code shows.
Players shareMods(const Launcher& app) {
  expect(!shownCode(app).empty(), "the code shows");
  Players players = openPlayers(app);
  HWND box = app.control("CheckBox1", players.window);
  app.click(box);
  expect(waitFor([&] { return app.checked(box); }), "it shares");
  return players;
}

// The comparison with the launcher of a role's computer, opened again until an announcement
// that says it shares has come: the window, or nullptr when its fetch never became enabled.
HWND compareSharing(const Launcher& app, const Players& players, int of) {
  expect(waitFor([&] { return rowOf(app.table(players.list), of) >= 0; }, kPatience), "it shows");
  HWND compared = nullptr, fetch = nullptr;
  expect(waitFor(
             [&] {
               app.selectRow(players.list, rowOf(app.table(players.list), of));
               app.click(app.control("Button1", players.window));
               compared = app.window(L"Сравнение модов", kPatience);
               fetch = compared ? app.control("Button2", compared) : nullptr;
               return fetch && waitFor([&] { return app.enabled(fetch); }, 2000);
             },
             kPatience),
         "the fetch is enabled");
  return fetch ? compared : nullptr;
}

// Получить недостающие, said yes to when it asks about a replacement.
void fetchAll(const Launcher& app, HWND compared, bool replaces) {
  app.clickAsync(app.control("Button2", compared));
  if (!replaces) return;
  HWND box = app.messageBox();
  expect(box != nullptr, "the replacement is asked about");
  if (box) app.answer(box, true);
}

// This player lacks two of them and holds other.bfs with other content: all three come, byte for
// byte, the old other.bfs kept aside once the player said yes; then the list made like theirs
// has their code.
void missingFetcher() {
  writeFile("other.bfs", "my other");
  writeFile("mine.bfs", "mine");
  writeFile("patch", "patch1.bfs\r\nother.bfs\r\nmine.bfs\r\n");
  Launcher app;
  expect(heard("sharing"), "the other computer shares");
  HWND compared = compareSharing(app, openPlayers(app), 1);
  if (!compared) return tell("fetched");
  fetchAll(app, compared, true);
  HWND said = app.control("Label4", compared);
  expect(waitFor([&] { return app.text(said).starts_with(L"Получено архивов: 3."); }, kPatience),
         "three archives came: " + utf8(app.text(said)));
  expect(SendMessageW(app.control("ProgressBar1", compared), PBM_GETPOS, 0, 0) == 1000,
         "the progress bar is full");
  expectBytes(readFile("extra.bfs"), "extra mod", "the first missing archive");
  expectBytes(readFile("large.bfs"), kLarge, "the second");
  expectBytes(readFile("other.bfs"), "their other", "the archive of other content");
  expectBytes(readWide(L"Старые моды\\other.bfs"), "my other", "the old one kept aside");
  expectBytes(readFile("mine.bfs"), "mine", "this player's own mod stays");
  app.click(app.control("Button1", compared));
  std::wstring theirs = fromCp1251(readFile(shared("code")));
  expect(waitFor([&] { return app.statusText(0).starts_with(L"Моды: " + theirs); }, kPatience),
         "the code is theirs: " + utf8(app.statusText(0)));
  tell("fetched");
  expect(app.close(), "the launcher closes");
}

// Every file under a folder, by its path, with its bytes; the large ones by their size alone.
std::map<std::wstring, std::string> folderBytes(const std::wstring& folder = L".") {
  std::map<std::wstring, std::string> files;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring path = folder + L"\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      files[path + L"\\"] = "";
      files.merge(folderBytes(path));
    } else if (found.nFileSizeHigh || found.nFileSizeLow > (1u << 20)) {
      files[path] =
          "size " + std::to_string((std::uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
    } else {
      files[path] = readWide(path);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return files;
}

// The folder as it was, but for the partial file of that archive, when one is named: a cut
// fetch in pieces keeps what came.
void expectSameFolder(const std::map<std::wstring, std::string>& before,
                      const std::wstring& partialOf = L"") {
  auto after = folderBytes();
  if (!partialOf.empty())
    for (const wchar_t* ending : {L".zpart", L".zrec"}) after.erase(L".\\" + partialOf + ending);
  for (const auto& [path, bytes] : before) {
    auto it = after.find(path);
    expect(it != after.end(), "still there: " + utf8(path));
    if (it != after.end()) expectBytes(it->second, bytes, "as before: " + utf8(path));
  }
  for (const auto& [path, bytes] : after)
    expect(before.contains(path), "not there before: " + utf8(path));
}

// A sparse archive of 1 GiB, long enough under way that the sender ends midway.
void writeHuge(const char* name) {
  HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  LARGE_INTEGER at{};
  at.QuadPart = (1ll << 30) - 7;
  SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
  DWORD wrote = 0;
  WriteFile(file, "the end", 7, &wrote, nullptr);
  CloseHandle(file);
  expect(wrote == 7, "the large archive is written");
}

// The sharer of large.bfs; once the fetch is under way, it ends by its own process where the
// other asks for that.
void hugeSharer() {
  writeHuge("large.bfs");
  writeFile("patch", "patch1.bfs\r\nlarge.bfs\r\n");
  Launcher app;
  shareMods(app);
  tell("sharing");
  expect(waitFor([] { return exists(shared("under-way")) || exists(shared("fetched")); }, 90000),
         "the fetch is under way");
  if (exists(shared("under-way"))) {
    app.terminate();
    tell("ended");
  }
  expect(heard("fetched"), "the other computer is done");
  if (!exists(shared("ended"))) expect(app.close(), "the launcher closes");
}

// The comparison window of a fetch from the sharing computer, once its progress shows, with the
// folder as it was before; no window when the comparison did not open.
struct FetchUnderWay {
  HWND compared = nullptr, bar = nullptr;
  std::map<std::wstring, std::string> before;
};
FetchUnderWay startFetch(const Launcher& app, bool replaces) {
  expect(!shownCode(app).empty(), "the code shows");
  expect(heard("sharing"), "the other computer shares");
  FetchUnderWay fetch;
  fetch.compared = compareSharing(app, openPlayers(app), 1);
  if (!fetch.compared) return fetch;
  fetch.before = folderBytes();
  fetchAll(app, fetch.compared, replaces);
  fetch.bar = app.control("ProgressBar1", fetch.compared);
  expect(waitFor([&] { return SendMessageW(fetch.bar, PBM_GETPOS, 0, 0) > 0; }, kPatience),
         "the progress shows");
  return fetch;
}

// This player holds large.bfs of other content: the cut fetch leaves the folder as it was, the
// old archive back in its place, and the window says why; the pieces that came stay in the
// partial file, which the window offers to delete, and its button does.
void cutFetcher() {
  writeFile("large.bfs", "my large");
  writeFile("patch", "patch1.bfs\r\nlarge.bfs\r\n");
  Launcher app;
  auto [compared, bar, before] = startFetch(app, true);
  if (!compared) return tell("fetched");
  tell("under-way");
  HWND said = app.control("Label4", compared);
  const std::wstring fault = L"Получено архивов: 0. Не удалось получить large.bfs: ";
  // Wine's server may hold the ended sender's socket open: then the cut shows as a silence.
  auto saysCut = [&] {
    std::wstring text = app.text(said);
    return text.starts_with(fault + L"передача прервана") ||
           text.starts_with(fault + L"нет ответа за 5 с");
  };
  expect(waitFor(saysCut, kPatience), "the window says the transfer was cut");
  expect(saysCut(), "it says: " + utf8(app.text(said)));
  expect(SendMessageW(bar, PBM_GETPOS, 0, 0) < 1000, "midway: the progress bar is not full");
  expect(heard("ended"), "the sharer ended");
  expectSameFolder(before, L"large.bfs");
  expect(exists("large.bfs.zpart") && exists("large.bfs.zrec"), "the partial file is kept");
  HWND left = app.control("Label6", compared);
  expect(waitFor([&] {
           return app.text(left).starts_with(L"Остались части недополученных архивов: 1, ");
         }),
         "the window offers to delete it: " + utf8(app.text(left)));
  app.click(app.control("Button4", compared));
  expect(waitFor([&] { return app.text(left).empty(); }), "deleted, the line goes");
  expectSameFolder(before);
  tell("fetched");
  expect(app.close(), "the launcher closes");
}

// Holds or lets go every thread of a process, so that the disk fills between two of its writes.
void holdThreads(DWORD pid, bool hold) {
  eachThread(pid, THREAD_SUSPEND_RESUME,
             [&](HANDLE thread) { hold ? SuspendThread(thread) : ResumeThread(thread); });
}

// Fills the folder's disk, 4 MiB at a time until a write fails: then none is left.
void fillDisk(const char* name) {
  HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  const std::string block(4 << 20, 'f');
  DWORD wrote = 0;
  for (int i = 0; i < 1024 && WriteFile(file, block.data(), DWORD(block.size()), &wrote, nullptr) &&
                  wrote == block.size();
       ++i) {
  }
  CloseHandle(file);
}

// This player's folder is on a disk of its own with room for the archive, until the disk fills
// while it comes: the window says why, and the folder, the filler gone, is as it was.
void fullDiskFetcher() {
  writeFile("patch", "patch1.bfs\r\n");
  Launcher app;
  auto [compared, bar, before] = startFetch(app, false);
  if (!compared) return tell("fetched");
  holdThreads(app.pid(), true);
  fillDisk("filler");
  holdThreads(app.pid(), false);
  HWND said = app.control("Label4", compared);
  const std::wstring fault = L"Получено архивов: 0. Не удалось получить large.bfs: ";
  expect(waitFor([&] { return app.text(said).starts_with(fault + L"не удалось записать архив"); },
                 kPatience),
         "the window says the archive could not be written: " + utf8(app.text(said)));
  expect(DeleteFileA("filler"), "the filler goes");
  expectSameFolder(before, L"large.bfs");
  tell("fetched");
  expect(app.close(), "the launcher closes");
}

// Both share, and each fetches the other's archive at the same time: both come whole.
void crossFetcher() {
  const int other = 3 - role();
  const std::string mine = "mine" + std::to_string(role()) + ".bfs";
  const std::string theirs = "mine" + std::to_string(other) + ".bfs";
  auto bytesOf = [](int of) { return std::string(8 << 20, char('a' + of)) + "the end"; };
  writeFile(mine, bytesOf(role()));
  writeFile("patch", "patch1.bfs\r\n" + mine + "\r\n");
  Launcher app;
  Players players = shareMods(app);
  tell("sharing" + std::to_string(role()));
  expect(heard("sharing" + std::to_string(other)), "the other shares");
  HWND compared = compareSharing(app, players, other);
  tell("ready" + std::to_string(role()));
  expect(heard("ready" + std::to_string(other)), "the other is ready");
  if (compared) {
    fetchAll(app, compared, false);
    HWND said = app.control("Label4", compared);
    expect(waitFor([&] { return app.text(said).starts_with(L"Получено архивов: 1."); }, kPatience),
           "the other's archive came: " + utf8(app.text(said)));
  }
  expectBytes(readFile(theirs), bytesOf(other), "the other's archive, whole");
  expectBytes(readFile(mine), bytesOf(role()), "this player's own, as it was");
  tell("fetched" + std::to_string(role()));
  expect(heard("fetched" + std::to_string(other)), "the other is done");
  expect(app.close(), "the launcher closes");
}

// The sharer of a.bfs and of the large archive, until the other computer is done.
void keepingSharer() {
  writeFile("a.bfs", "their a");
  writeHuge("large.bfs");
  writeFile("patch", "patch1.bfs\r\na.bfs\r\nlarge.bfs\r\n");
  Launcher app;
  shareMods(app);
  tell("sharing");
  expect(heard("fetched"), "the other computer is done");
  expect(app.close(), "the launcher closes");
}

void writeWide(const std::wstring& name, const std::string& bytes) {
  FILE* f = _wfopen(name.c_str(), L"wb");
  expect(f != nullptr, "cannot write " + utf8(name));
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// On a western system, where the ANSI code page has no Cyrillic: «Старые моды» already keeps an
// a.bfs of an earlier fetch. Both archives are fetched, and the launcher ends while the large
// one comes. The old a.bfs keeps its name and this player's goes beside it as "a (2).bfs", in
// the folder of that very name; the large archive is back in its place, and what came of the
// new one is in its partial file alone.
void keepingFetcher() {
  const std::wstring kept = L".\\Старые моды";
  writeFile("a.bfs", "my a");
  writeFile("large.bfs", "my large");
  writeFile("patch", "patch1.bfs\r\na.bfs\r\nlarge.bfs\r\n");
  expect(CreateDirectoryW(kept.c_str(), nullptr), "the old mods' folder is made");
  writeWide(kept + L"\\a.bfs", "older a");
  Launcher app;
  auto [compared, bar, before] = startFetch(app, true);
  if (!compared) return tell("fetched");
  HWND said = app.control("Label4", compared);
  expect(waitFor([&] { return app.text(said).starts_with(L"large.bfs: "); }, kPatience),
         "the large archive is under way: " + utf8(app.text(said)));
  expect(app.close(), "the launcher ends during the fetch");
  auto want = before;
  want[L".\\a.bfs"] = "their a";
  want[kept + L"\\a (2).bfs"] = "my a";
  auto after = folderBytes();
  for (auto* own :
       {L".\\config.cfg", L".\\zandrel-digests.txt", L".\\large.bfs.zpart", L".\\large.bfs.zrec"}) {
    want.erase(own);
    after.erase(own);
  }
  for (const auto& [path, bytes] : want) {
    auto it = after.find(path);
    expect(it != after.end(), "there: " + utf8(path));
    if (it != after.end()) expectBytes(it->second, bytes, utf8(path));
  }
  for (const auto& [path, bytes] : after)
    expect(want.contains(path), "not there before: " + utf8(path));
  tell("fetched");
}

// The join with the host's mods: the host shares c.bfs and b.bfs, each of other content than
// the joiner's, who loads a.bfs and c.bfs and holds b.bfs unchecked.
void joinSharer() {
  writeFile("c.bfs", "their gamma");
  writeFile("b.bfs", "their beta");
  writeFile("patch", "patch1.bfs\r\nc.bfs\r\nb.bfs\r\n");
  Launcher app;
  app.click(app.radioItem("RadioGroup1", 0));  // Сервер
  app.click(app.radioItem("RadioGroup2", 0));  // Lan
  writeFile(shared("code"), cp1251(shownCode(app)));
  shareMods(app);
  tell("sharing");
  expect(heard("joined"), "the joiner is done");
  expect(app.close(), "the launcher closes");
}

// Подключиться, Да: the host's code in the status bar and the join on the launch button; then
// Вернуть мои моды, in the mod list's menu, gives back this player's code and files.
void joinWithTheirMods() {
  const std::map<std::string, std::string> own = {{"a.bfs", "alpha"},
                                                  {"b.bfs", "my beta"},
                                                  {"c.bfs", "gamma"},
                                                  {"patch", "patch1.bfs\r\na.bfs\r\nc.bfs"}};
  for (const auto& [name, bytes] : own) writeFile(name, bytes);
  Launcher app;
  std::wstring mine = shownCode(app);
  expect(heard("sharing"), "the host shares");
  auto [window, list] = openPlayers(app);
  int row = hostRow(app, list, L"отличаются: нужно 2 архива, 21 байт");
  if (row < 0) return tell("joined");
  std::wstring host = app.table(list).cell(row, L"Компьютер");
  app.selectRow(list, row);
  app.clickAsync(app.control("Button2", window));
  HWND box = app.messageBox(kPatience);
  expect(box != nullptr, "the join asks");
  if (!box) return tell("joined");
  expectEq(app.messageText(box),
           L"У " + host + L" другие моды: получить 2 архива (21 байт) и сделать список как у него?",
           "the question");
  HWND yes = GetDlgItem(box, IDYES), other = GetDlgItem(box, IDNO), no = GetDlgItem(box, IDCANCEL);
  expectEq(app.text(other), L"Подключиться без модов", "its middle button");
  RECT y{}, o{}, n{}, inside{};
  GetWindowRect(yes, &y), GetWindowRect(other, &o), GetWindowRect(no, &n);
  GetClientRect(box, &inside);
  MapWindowPoints(box, nullptr, reinterpret_cast<POINT*>(&inside), 2);
  // The system's buttons are 75 pixels wide at 96 dpi, too narrow for the middle caption.
  expect(o.right - o.left > 100 && y.right - y.left == o.right - o.left &&
             n.right - n.left == o.right - o.left,
         "the buttons widened alike for the middle caption");
  expect(y.right <= o.left && o.right <= n.left && y.left >= inside.left && n.right <= inside.right,
         "the three buttons side by side inside the box");
  if (const char* shot = std::getenv("ZANDREL_SHOT_QUESTION")) screenshot(box, shot);
  app.press(box, IDYES);
  HWND said = app.control("Label2", window);
  const std::wstring done = L"Готово: моды как у " + host + L". Нажмите «Запуск».";
  expect(waitFor([&] { return app.text(said) == done; }, kPatience),
         "the join ends ready: " + utf8(app.text(said)));
  std::wstring theirs = fromCp1251(readFile(shared("code")));
  expect(waitFor([&] { return app.statusText(0) == L"Моды: " + theirs; }, kPatience),
         "the host's code, saved: " + utf8(app.statusText(0)));
  app.clickAsync(app.control("Button9"));
  expect(waitFor([] { return launches().find("-join=10.77.0.1") != std::string::npos; }),
         "the game joins the host: " + launches());
  expectBytes(readFile("c.bfs"), "their gamma", "the host's c.bfs");
  expectBytes(readWide(L"Старые моды\\c.bfs"), "gamma", "this player's kept aside");

  // Вернуть мои моды: the second item after Пересчитать код in the mod list's menu.
  HWND mods = app.refreshMods();
  app.pressKey(mods, VK_APPS);
  HWND menu = app.popupMenu();
  expect(menu != nullptr, "the mod list's menu");
  if (menu) app.chooseMenuItem(menu, 5);
  HWND back = app.messageBox(kPatience);
  expect(back != nullptr, "the archives' return is asked about");
  if (back) app.answer(back, true);
  expect(waitFor([&] { return app.statusText(0) == L"Моды: " + mine; }, kPatience),
         "this player's own code, saved: " + utf8(app.statusText(0)));
  for (const auto& [name, bytes] : own) expectBytes(readFile(name), bytes, "this player's " + name);
  tell("joined");
  expect(app.close(), "the launcher closes");
}

// An archive whose pieces all differ, of that many MiB and 5 bytes more.
std::string patterned(int mib) {
  std::string bytes((std::size_t(mib) << 20) + 5, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 4093);
  return bytes;
}

// The bytes that a computer sent or received on its link, as own_lan.sh counts them on the
// bridge's side, once the count was written again after this moment; -1 when none came.
long long linkBytes(const std::string& counter) {
  auto read = [&] {
    std::pair<long long, long long> count{-1, -1};
    std::string text = readFile(shared(counter));
    std::sscanf(text.c_str(), "%lld %lld", &count.first, &count.second);
    return count;
  };
  long long then = read().first, bytes = -1;
  waitFor([&] {
    auto now = read();
    if (now.first <= then + 1) return false;
    bytes = now.second;
    return true;
  });
  return bytes;
}

// Получить недостающие for the one archive that differs: the window's end line once it came.
std::wstring fetchTheArchive(const Launcher& app, HWND compared) {
  fetchAll(app, compared, false);
  HWND said = app.control("Label4", compared);
  expect(waitFor([&] { return app.text(said).starts_with(L"Получено архивов: 1."); }, 90000),
         "the archive came: " + utf8(app.text(said)));
  return app.text(said);
}

// The sharer of an archive of that many MiB to every other computer, until each fetched it;
// the bytes it sends meanwhile are counted on its link.
void swarmSharer(int mib, int computers) {
  writeFile("big.bfs", patterned(mib));
  writeFile("patch", "patch1.bfs\r\nbig.bfs\r\n");
  Launcher app;
  shareMods(app);
  tell("sharing");
  for (int r = 2; r <= computers; ++r)
    expect(heard("ready" + std::to_string(r)), "computer " + std::to_string(r) + " is ready");
  long long before = linkBytes("sent1");
  tell("go");
  for (int r = 2; r <= computers; ++r)
    expect(heard("fetched" + std::to_string(r)), "computer " + std::to_string(r) + " fetched");
  long long sent = linkBytes("sent1") - before;
  const long long size = static_cast<long long>(patterned(mib).size());
  expect(before >= 0 && sent <= 2 * size, "the sharer sent " + std::to_string(sent) +
                                              " bytes for an archive of " + std::to_string(size));
  std::printf("the sharer sent %.2f archives\n", double(sent) / double(size));
  tell("done");
  expect(app.close(), "the launcher closes");
}

// One of three that fetch the sharer's archive at once, each seeing the others in its players'
// window: they pass pieces on to each other, and each ends with the archive byte for byte.
void swarmFetcher(int mib, int computers) {
  Launcher app;
  expect(!shownCode(app).empty(), "the code shows");
  expect(heard("sharing"), "the other computer shares");
  Players players = openPlayers(app);
  HWND compared = compareSharing(app, players, 1);
  for (int r = 2; r <= computers; ++r)
    if (r != role())
      expect(waitFor([&] { return rowOf(app.table(players.list), r) >= 0; }, kPatience),
             "computer " + std::to_string(r) + " shows");
  tell("ready" + std::to_string(role()));
  expect(heard("go"), "all are ready");
  if (compared) fetchTheArchive(app, compared);
  expectBytes(readFile("big.bfs"), patterned(mib), "the archive, byte for byte");
  expect(!exists("big.bfs.zpart") && !exists("big.bfs.zrec"), "no partial file is left");
  tell("fetched" + std::to_string(role()));
  expect(heard("done"), "the sharer is done");
  expect(app.close(), "the launcher closes");
}

// Ended by its pid halfway, the fetch started again takes what came before from its partial
// file: of what had come, at most a third comes again.
void resumingFetcher(int mib) {
  const double size = static_cast<double>(patterned(mib).size());
  double held = 0;
  tell("ready2");
  expect(heard("go"), "the sharer is ready");
  {
    Launcher app;
    auto [compared, bar, before] = startFetch(app, false);
    if (!compared) return tell("fetched2");
    expect(waitFor([&] { return SendMessageW(bar, PBM_GETPOS, 0, 0) >= 500; }, kPatience),
           "the fetch is halfway");
    held = static_cast<double>(SendMessageW(bar, PBM_GETPOS, 0, 0)) / 1000;
    app.terminate();
  }
  expect(exists("big.bfs.zpart") && exists("big.bfs.zrec"), "the partial file is kept");
  Launcher app;
  HWND compared = compareSharing(app, openPlayers(app), 1);
  if (!compared) return tell("fetched2");
  HWND left = app.control("Label6", compared);
  expect(app.text(left).starts_with(L"Остались части недополученных архивов: 1, "),
         "the window offers to delete it: " + utf8(app.text(left)));
  long long before = linkBytes("received2");
  fetchTheArchive(app, compared);
  double came = static_cast<double>(linkBytes("received2") - before);
  expect(before >= 0 && came <= (1 - held) * size + size / 3,
         std::to_string(static_cast<long long>(came)) + " bytes came again for " +
             std::to_string(static_cast<long long>((1 - held) * size)) + " that had not");
  std::printf("held %.2f of the archive; came again %.2f of it\n", held, came / size);
  expectBytes(readFile("big.bfs"), patterned(mib), "the archive, byte for byte");
  expect(!exists("big.bfs.zpart") && !exists("big.bfs.zrec"), "no partial file is left");
  tell("fetched2");
  expect(heard("done"), "the sharer is done");
  expect(app.close(), "the launcher closes");
}

// Beside the sharer, the hostile lan_wrong_pieces.py says it holds every piece and sends each
// wrong: it is dropped and named, and the archive comes whole from the sharer.
void fetcherBesideAWrongSender(int mib) {
  Launcher app;
  expect(!shownCode(app).empty(), "the code shows");
  expect(heard("sharing"), "the other computer shares");
  Players players = openPlayers(app);
  expect(heard("evil-ready"), "the hostile sender announces itself");
  expect(
      waitFor([&] { return app.table(players.list).find(L"Компьютер", L"EVIL") >= 0; }, kPatience),
      "its row shows");
  HWND compared = compareSharing(app, players, 1);
  tell("ready2");
  expect(heard("go"), "the sharer is ready");
  if (compared) {
    std::wstring said = fetchTheArchive(app, compared);
    expect(said.find(L"Отброшен EVIL: неверные части архива.") != std::wstring::npos,
           "the window names the hostile sender: " + utf8(said));
  }
  expect(exists(shared("evil-asked")), "a piece was asked of it");
  expectBytes(readFile("big.bfs"), patterned(mib), "the archive, byte for byte");
  tell("fetched2");
  expect(heard("done"), "the sharer is done");
  expect(app.close(), "the launcher closes");
}

void playRole(int computers) {
  switch (role()) {
    case 1: return host(computers);
    case 2:
      joiner(computers);
      if (computers == 2) tell("done");
      return;
    case 3:
      looker();
      tell("done");
      return;
    default: expect(false, "a role is given by own_lan.sh");
  }
}

}  // namespace

SCENARIO(lan_two_launchers) { playRole(2); }
SCENARIO(lan_three_launchers) { playRole(3); }
SCENARIO(lan_hostile_sender) { underFlood(); }
SCENARIO(lan_two_on_one_computer) { twoOnOneComputer(); }
SCENARIO(lan_share_mods) { role() == 1 ? sharer() : fetcher(); }
SCENARIO(lan_fetch_missing) { role() == 1 ? missingSharer() : missingFetcher(); }
SCENARIO(lan_fetch_cut_by_the_sender) { role() == 1 ? hugeSharer() : cutFetcher(); }
SCENARIO(lan_fetch_from_each_other) { crossFetcher(); }
SCENARIO(lan_fetch_onto_a_full_disk) { role() == 1 ? hugeSharer() : fullDiskFetcher(); }
SCENARIO(lan_join_with_the_hosts_mods) { role() == 1 ? joinSharer() : joinWithTheirMods(); }
SCENARIO(cp1252_lan_fetch_ended_midway_keeps_old_mods) {
  role() == 1 ? keepingSharer() : keepingFetcher();
}
SCENARIO(lan_swarm_of_four) { role() == 1 ? swarmSharer(32, 4) : swarmFetcher(32, 4); }
SCENARIO(lan_fetch_ended_and_started_again) {
  role() == 1 ? swarmSharer(48, 2) : resumingFetcher(48);
}
SCENARIO(lan_fetch_drops_a_wrong_sender) {
  role() == 1 ? swarmSharer(16, 2) : fetcherBesideAWrongSender(16);
}
