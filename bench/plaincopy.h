// The baseline of the LAN's fetches: a file's bytes through a socket and nothing else, read and
// sent in the transfer's steps, received and saved as the launcher saves a file, flushed before
// it is moved into place.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/files.h"
#include "base/socket.h"
#include "lan/transfer.h"

namespace bench {

inline constexpr auto kCopyTimeOut = std::chrono::seconds(30);

// Sends the whole file, then closes as the socket goes.
inline void SendFile(base::Socket& connection, const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  auto buffer = std::make_unique<char[]>(lan::kPiece);
  while (in.read(buffer.get(), lan::kPiece) || in.gcount() > 0)
    connection.sendAll({buffer.get(), static_cast<std::size_t>(in.gcount())},
                       base::Socket::Clock::now() + kCopyTimeOut);
}

// Saves what comes until the sender closes; the bytes saved. A sender silent for the time-out
// fails the copy.
inline std::uint64_t ReceiveInto(base::Socket& connection, const std::string& name) {
  base::StreamedSave out(name);
  std::uint64_t done = 0;
  for (auto heard = base::Socket::Clock::now();;) {
    if (base::Socket::Clock::now() - heard > kCopyTimeOut)
      throw std::runtime_error("the copy stalled");
    if (!connection.readable(std::chrono::milliseconds(100))) continue;
    heard = base::Socket::Clock::now();
    auto got = connection.receive(lan::kPiece);
    if (!got) continue;
    if (got->empty()) break;
    out.write(*got);
    done += got->size();
  }
  out.commit();
  return done;
}

}  // namespace bench
