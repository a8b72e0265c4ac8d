// Each thread of another process, for the end-to-end cases and the benchmarks: a process is
// held still thread by thread, and Wine tells another process's CPU time only per thread.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace e2e {

// Runs `each` on a handle to each thread of the process, opened with that access; a thread
// that cannot be opened is passed over.
template <class Each>
void eachThread(DWORD pid, DWORD access, Each each) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != pid) continue;
    HANDLE thread = OpenThread(access, FALSE, entry.th32ThreadID);
    if (!thread) continue;
    each(thread);
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
}

}  // namespace e2e
