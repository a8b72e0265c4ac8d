// Connections served each on a thread of its own, at most so many at once in all and for one
// source address, so that one computer on the LAN can never take every place. Its end stops
// them at once: the stop flag is set and every connection shut down, so that a wait or a send
// on it ends, and then it waits for their threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/socket.h"

namespace lan {

class ConnectionPool {
 public:
  using Serve = std::function<void(const std::shared_ptr<base::Socket>& connection,
                                   const std::atomic<bool>& stop)>;
  ConnectionPool(std::size_t most, std::size_t perSource) : most_(most), perSource_(perSource) {}
  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // Serves the connection on a thread of its own, whose end closes it unless serve handed it on
  // (to another pool, whose limits then hold it); false, with nothing done, while the limits
  // are reached.
  bool run(std::uint32_t source, std::shared_ptr<base::Socket> connection, Serve serve);

 private:
  struct Running {
    std::uint32_t source;
    std::weak_ptr<base::Socket> connection;  // to shut down at the end
    std::shared_ptr<std::atomic<bool>> done;
    std::thread thread;
  };
  const std::size_t most_, perSource_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;  // guards what follows
  std::vector<Running> running_;
};

}  // namespace lan
