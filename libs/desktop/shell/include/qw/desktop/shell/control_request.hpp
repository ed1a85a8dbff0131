#pragma once
// A control request on its way from a connection thread of the control
// server to the interface thread, and the two channels it travels on: the
// request queue (many senders, one receiver, first in first out over all
// senders, unbounded) and each request's one-shot reply channel.
//
//   auto [sender, receiver] = request_channel();   // receiver: AppState
//
//   // a connection thread
//   auto [reply, answer] = make_reply_channel();
//   if (!sender.send({"engine.execute", params, std::move(reply)})) ...;  // interface gone
//   std::optional<json::Value> v = answer.wait_until(deadline);  // none: time out or dropped
//
//   // the interface thread, every frame, without waiting
//   for (ControlRequest& r : receiver.take_all()) r.reply.send(run(r));
//
// A reply sender dropped without sending wakes the waiting side at once
// (which then answers "timeout"); a send to a side that stopped waiting
// fails and is ignored. Dropping the receiver closes the queue: later
// sends fail, and the requests still queued are dropped with it.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qw/base/json.hpp"

namespace qw::desktop {

namespace detail {
struct ReplySlot;
struct ControlQueue;
}  // namespace detail

// The interface side of one reply channel.
class ReplySender {
 public:
  ReplySender() = default;  // sends nowhere: every send fails
  ReplySender(ReplySender&&) noexcept = default;
  ReplySender& operator=(ReplySender&& other) noexcept;
  ReplySender(const ReplySender&) = delete;
  ReplySender& operator=(const ReplySender&) = delete;
  ~ReplySender();

  // Sends the one reply; false when the other side stopped waiting, or a
  // reply was sent already.
  bool send(json::Value reply);
  // Whether a reply sent now could still be taken.
  bool waiting() const;

 private:
  friend std::pair<ReplySender, class ReplyReceiver> make_reply_channel();
  void drop();
  std::shared_ptr<detail::ReplySlot> slot_;
};

// The waiting side of one reply channel.
class ReplyReceiver {
 public:
  ReplyReceiver(ReplyReceiver&&) noexcept = default;
  ReplyReceiver& operator=(ReplyReceiver&& other) noexcept;
  ReplyReceiver(const ReplyReceiver&) = delete;
  ReplyReceiver& operator=(const ReplyReceiver&) = delete;
  ~ReplyReceiver();

  // The reply, or none when the sender was dropped without one or the
  // deadline passed (the channel then stops waiting).
  std::optional<json::Value> wait_until(std::chrono::steady_clock::time_point deadline);
  std::optional<json::Value> wait();
  // Whether the interface has sent its reply, taken since or not; safe to
  // ask from another thread while this side waits.
  bool answered() const;

 private:
  friend std::pair<ReplySender, ReplyReceiver> make_reply_channel();
  ReplyReceiver() = default;
  void drop();
  std::optional<json::Value> take_reply(const std::chrono::steady_clock::time_point* deadline);
  std::shared_ptr<detail::ReplySlot> slot_;
};

std::pair<ReplySender, ReplyReceiver> make_reply_channel();

struct ControlRequest {
  std::string method;
  json::Value params = json::Value::empty_object();  // as the request gave it; {} when it had none
  ReplySender reply;
};

// The sending end of the request queue; copies share one queue.
class ControlSender {
 public:
  ControlSender() = default;  // sends nowhere
  // False when the receiver is gone; the request is dropped then.
  bool send(ControlRequest request) const;

 private:
  friend std::pair<ControlSender, class ControlReceiver> request_channel();
  explicit ControlSender(std::shared_ptr<detail::ControlQueue> q) : q_(std::move(q)) {}
  std::shared_ptr<detail::ControlQueue> q_;
};

// The receiving end, held by the interface thread.
class ControlReceiver {
 public:
  ControlReceiver() = default;  // receives nothing
  ControlReceiver(ControlReceiver&&) noexcept = default;
  ControlReceiver& operator=(ControlReceiver&& other) noexcept;
  ControlReceiver(const ControlReceiver&) = delete;
  ControlReceiver& operator=(const ControlReceiver&) = delete;
  ~ControlReceiver();

  // Every queued request, in queue order, without waiting.
  std::vector<ControlRequest> take_all();

 private:
  friend std::pair<ControlSender, ControlReceiver> request_channel();
  explicit ControlReceiver(std::shared_ptr<detail::ControlQueue> q) : q_(std::move(q)) {}
  void close();
  std::shared_ptr<detail::ControlQueue> q_;
};

std::pair<ControlSender, ControlReceiver> request_channel();

}  // namespace qw::desktop
