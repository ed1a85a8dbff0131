/*
 * Carries requests to their handler through a closable queue, and a single reply back through a
 * one-shot channel. The two ends of a channel share one mutex-guarded object, kept alive until the
 * last end lets go. A sender dropped without answering wakes the waiting receiver empty-handed,
 * and a receiver that has gone makes a later send fail.
 */
#include "qw/desktop/shell/control_request.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace qw::desktop {
namespace detail {

// `sent` stays true after the value is taken, so it, not `value`, tells whether an answer was
// given.
struct ReplySlot {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<json::Value> value;
  bool sent = false;
  bool sender_gone = false;
  bool receiver_gone = false;
};

struct ControlQueue {
  std::mutex mutex;
  std::deque<ControlRequest> requests;
  bool closed = false;
};

}  // namespace detail

// ---- reply channel ----

std::pair<ReplySender, ReplyReceiver> make_reply_channel() {
  auto slot = std::make_shared<detail::ReplySlot>();
  ReplySender sender;
  sender.slot_ = slot;
  ReplyReceiver receiver;
  receiver.slot_ = std::move(slot);
  return {std::move(sender), std::move(receiver)};
}

void ReplySender::drop() {
  if (!slot_) return;
  {
    std::lock_guard lock(slot_->mutex);
    slot_->sender_gone = true;
  }
  slot_->changed.notify_all();
  slot_.reset();
}

ReplySender& ReplySender::operator=(ReplySender&& other) noexcept {
  if (this != &other) {
    // Dropping the old slot first wakes a receiver still waiting on it, which would otherwise wait
    // for an answer that cannot come.
    drop();
    slot_ = std::move(other.slot_);
  }
  return *this;
}

ReplySender::~ReplySender() { drop(); }

// True means the reply was stored, not that it was read: the receiver may still leave without
// taking it. A second send returns false and keeps the first reply.
bool ReplySender::send(json::Value reply) {
  if (!slot_) return false;
  {
    std::lock_guard lock(slot_->mutex);
    if (slot_->sent || slot_->receiver_gone) return false;
    slot_->value = std::move(reply);
    slot_->sent = true;
  }
  slot_->changed.notify_all();
  return true;
}

bool ReplySender::waiting() const {
  if (!slot_) return false;
  std::lock_guard lock(slot_->mutex);
  return !slot_->sent && !slot_->receiver_gone;
}

void ReplyReceiver::drop() {
  if (!slot_) return;
  {
    std::lock_guard lock(slot_->mutex);
    slot_->receiver_gone = true;
  }
  slot_.reset();
}

ReplyReceiver& ReplyReceiver::operator=(ReplyReceiver&& other) noexcept {
  if (this != &other) {
    drop();
    slot_ = std::move(other.slot_);
  }
  return *this;
}

ReplyReceiver::~ReplyReceiver() { drop(); }

std::optional<json::Value> ReplyReceiver::wait_until(std::chrono::steady_clock::time_point deadline) {
  return take_reply(&deadline);
}

std::optional<json::Value> ReplyReceiver::wait() { return take_reply(nullptr); }

bool ReplyReceiver::answered() const {
  if (!slot_) return false;
  std::lock_guard lock(slot_->mutex);
  return slot_->sent;
}

// A null deadline waits without limit. The value is read whatever ended the wait, so a reply sent
// just before its sender was dropped still arrives; a timeout gives nullopt.
std::optional<json::Value> ReplyReceiver::take_reply(const std::chrono::steady_clock::time_point* deadline) {
  if (!slot_) return std::nullopt;
  std::unique_lock lock(slot_->mutex);
  auto ready = [&] { return slot_->sent || slot_->sender_gone; };
  if (deadline)
    slot_->changed.wait_until(lock, *deadline, ready);
  else
    slot_->changed.wait(lock, ready);
  std::optional<json::Value> value = std::move(slot_->value);
  // A moved-from optional still counts as holding a value; without the reset a second wait would
  // return a hollow reply instead of nullopt.
  slot_->value.reset();
  // Taken or given up: a later send fails.
  slot_->receiver_gone = true;
  return value;
}

// ---- request queue ----

std::pair<ControlSender, ControlReceiver> request_channel() {
  auto q = std::make_shared<detail::ControlQueue>();
  return {ControlSender(q), ControlReceiver(q)};
}

bool ControlSender::send(ControlRequest request) const {
  if (!q_) return false;
  std::lock_guard lock(q_->mutex);
  // Checked under the lock that close() takes, so no request can slip in after the queue was
  // emptied.
  if (q_->closed) return false;
  q_->requests.push_back(std::move(request));
  return true;
}

void ControlReceiver::close() {
  if (!q_) return;
  std::deque<ControlRequest> dropped;
  {
    std::lock_guard lock(q_->mutex);
    q_->closed = true;
    dropped.swap(q_->requests);
  }
  // Dropped outside the lock: each drop wakes its waiting connection.
  q_.reset();
}

ControlReceiver& ControlReceiver::operator=(ControlReceiver&& other) noexcept {
  if (this != &other) {
    close();
    q_ = std::move(other.q_);
  }
  return *this;
}

ControlReceiver::~ControlReceiver() { close(); }

// Never waits for requests: it hands over what is queued, in sending order, or an empty list.
std::vector<ControlRequest> ControlReceiver::take_all() {
  std::vector<ControlRequest> out;
  if (!q_) return out;
  std::lock_guard lock(q_->mutex);
  out.reserve(q_->requests.size());
  for (ControlRequest& r : q_->requests) out.push_back(std::move(r));
  q_->requests.clear();
  return out;
}

}  // namespace qw::desktop
