// What the measuring tools share: finding a program's shown main window and its controls by
// name, and the median of a run's times.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

#include "win32/control_id.h"

namespace measure {

struct Found {
  DWORD pid;
  HWND hwnd = nullptr;
};

// For EnumWindows: the process's shown window that no other window owns.
inline BOOL CALLBACK findShown(HWND hwnd, LPARAM lp) {
  auto& f = *reinterpret_cast<Found*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != f.pid || !IsWindowVisible(hwnd) || GetWindow(hwnd, GW_OWNER)) return TRUE;
  f.hwnd = hwnd;
  return FALSE;
}

struct FindId {
  int id;
  HWND found = nullptr;
};

inline BOOL CALLBACK matchId(HWND hwnd, LPARAM lp) {
  auto& f = *reinterpret_cast<FindId*>(lp);
  if (GetDlgCtrlID(hwnd) != f.id) return TRUE;
  f.found = hwnd;
  return FALSE;
}

// A control of the launcher by its name ("CheckListBox1").
inline HWND findControl(HWND root, const char* name) {
  FindId f{win32::controlId(name)};
  EnumChildWindows(root, matchId, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace measure
