// A real refusal of the system, which root meets too: while the object lives, the process has
// no free file descriptor, so every open fails with EMFILE. A file's stamp still reads.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

class NoFreeFiles {
 public:
  NoFreeFiles() {
    getrlimit(RLIMIT_NOFILE, &old_);
    int lowest = open("/dev/null", O_RDONLY);  // the lowest free descriptor
    close(lowest);
    rlimit none = old_;
    none.rlim_cur = static_cast<rlim_t>(lowest);
    setrlimit(RLIMIT_NOFILE, &none);
  }
  ~NoFreeFiles() { setrlimit(RLIMIT_NOFILE, &old_); }
  NoFreeFiles(const NoFreeFiles&) = delete;
  NoFreeFiles& operator=(const NoFreeFiles&) = delete;

 private:
  rlimit old_{};
};
