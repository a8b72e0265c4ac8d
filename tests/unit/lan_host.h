// A host of the test's own on 127.0.0.2, as another launcher looks on the LAN: it announces
// itself to 127.0.0.1 on the port given (its make-up's listener on the next one) and answers a
// request for its make-up with its text, and an ask for an archive from its own files: whole,
// only the first (Once: later asks are refused), or stalled midway until it ends. It knows no
// pieces, as a launcher of an older version: such an ask is closed without a word. Nothing is
// broadcast.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "lan/protocol.h"
#include "lan/transfer.h"
#include "loopback.h"
#include "mods/makeup.h"

class LanHost {
 public:
  enum class Sends { Whole, Once, Stall };
  using Files = std::map<std::string, std::string>;

  LanHost(std::uint16_t port, mods::Makeup makeup, Files files, Sends sends = Sends::Whole)
      : port_(port), files_(std::move(files)), sends_(sends) {
    own_.mode = lan::Mode::Server;
    own_.net = lan::Net::Lan;
    own_.instance = 0x4857;
    own_.port = static_cast<std::uint16_t>(port + 1);
    own_.gameDigest = lan::GameDigest(makeup.game);
    own_.computer = "HOST";
    own_.player = "Петя"_cp;
    own_.shares = true;
    setMakeup(std::move(makeup));
    announcing_ = std::thread([this] { announce(); });
    answering_ = std::thread([this] { answer(); });
  }
  ~LanHost() {
    stop_ = true;
    announcing_.join();
    answering_.join();
  }
  LanHost(const LanHost&) = delete;
  LanHost& operator=(const LanHost&) = delete;

  // What it announces and answers from now on.
  void setMakeup(mods::Makeup makeup) {
    std::lock_guard lock(mutex_);
    own_.code = makeup.code;
    text_ = mods::MakeupText(makeup);
  }
  void setShares(bool on) {
    std::lock_guard lock(mutex_);
    own_.shares = on;
  }
  int asked() const { return asked_; }  // archives asked for

 private:
  void announce() {
    auto socket = Socket::Udp({kTwo, 0}, false);
    while (!stop_) {
      std::string datagram;
      {
        std::lock_guard lock(mutex_);
        datagram = lan::Datagram(own_);
      }
      socket.sendTo({kOne, port_}, datagram);
      std::this_thread::sleep_for(50ms);
    }
  }
  void answer() {
    Socket listener = Socket::Listen({kTwo, static_cast<std::uint16_t>(port_ + 1)});
    while (!stop_) {
      if (!listener.readable(20ms)) continue;
      if (auto connection = listener.accept()) serve(connection->first);
    }
  }
  // The ask's first bytes tell a make-up's request from an archive's.
  void serve(Socket& to) {
    auto end = std::chrono::steady_clock::now() + kBound;
    std::string ask;
    auto read = [&](std::size_t n) {
      while (ask.size() < n && std::chrono::steady_clock::now() < end) {
        if (!to.readable(20ms)) continue;
        auto got = to.receive(300);
        if (!got) continue;
        if (got->empty()) return;  // closed
        ask += *got;
      }
    };
    try {
      read(6);
      if (ask.size() >= 6 && ask[5] == 4) {
        read(lan::kAskSize);
        std::lock_guard lock(mutex_);
        return to.sendAll(lan::MakeupAnswer(text_), end);
      }
      if (!lan::IsFileAsk(ask)) return read(lan::kAskSize);
      read(lan::kFileAskHead);
      if (auto length = lan::FileAskLength(ask)) read(*length);
      auto file = lan::ReadFileAsk(ask);
      int n = ++asked_;
      auto found = file ? files_.find(file->name) : files_.end();
      if (found == files_.end() || (sends_ == Sends::Once && n > 1))
        return to.sendAll(lan::FileRefusal(lan::Refusal::NotInMakeup), end);
      const std::string& content = found->second;
      std::string bytes =
          lan::FileAnswerHead(content.size()) +
          (sends_ == Sends::Stall ? content.substr(0, content.size() / 2) : content);
      to.sendAll(bytes, end);
      while (sends_ == Sends::Stall && !stop_ && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    } catch (const base::Error&) {
    }
  }

  const std::uint16_t port_;
  const Files files_;
  const Sends sends_;
  std::mutex mutex_;
  lan::Announcement own_;
  std::string text_;
  std::atomic<bool> stop_{false};
  std::atomic<int> asked_{0};
  std::thread announcing_, answering_;
};
