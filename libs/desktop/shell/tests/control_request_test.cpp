/*
 * Sends control requests through a queue and answers them through the reply end that travels
 * inside each request. The receiver drains the queue in one call, and a value sent on a reply end
 * wakes the thread waiting on the matching answer end. Dropping either side counts too: the waits
 * end without a value and the sends return false.
 */
#include <gtest/gtest.h>

#include <thread>

#include "qw/desktop/shell/control_request.hpp"

namespace qw::desktop {
namespace {

using namespace std::chrono_literals;

TEST(ControlChannel, QueueKeepsOrderOverSendersAndRepliesReachTheirWaiters) {
  auto [sender, receiver] = request_channel();
  ControlSender other = sender;
  auto [reply_a, answer_a] = make_reply_channel();
  auto [reply_b, answer_b] = make_reply_channel();
  ASSERT_TRUE(sender.send({"a", json::Value::empty_object(), std::move(reply_a)}));
  ASSERT_TRUE(other.send({"b", json::Value(), std::move(reply_b)}));
  std::vector<ControlRequest> taken = receiver.take_all();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].method, "a");
  EXPECT_EQ(taken[1].method, "b");
  EXPECT_TRUE(taken[1].params.is_null());
  EXPECT_TRUE(receiver.take_all().empty());

  // Answered from another thread while the first waits.
  std::thread interface([&] { EXPECT_TRUE(taken[0].reply.send(json::Value("A"))); });
  EXPECT_EQ(answer_a.wait_until(std::chrono::steady_clock::now() + 5s), json::Value("A"));
  // The reply is used again below from this thread, so the other thread must be done with it
  // first.
  interface.join();
  EXPECT_FALSE(taken[0].reply.send(json::Value("again")));
  // The waiter gives up: a late reply fails.
  EXPECT_EQ(answer_b.wait_until(std::chrono::steady_clock::now() + 10ms), std::nullopt);
  EXPECT_FALSE(taken[1].reply.waiting());
  EXPECT_FALSE(taken[1].reply.send(json::Value("late")));
}

TEST(ControlChannel, DroppedEndsWakeTheOtherSide) {
  auto [sender, receiver] = request_channel();
  auto [reply, answer] = make_reply_channel();
  ASSERT_TRUE(sender.send({"x", json::Value::empty_object(), std::move(reply)}));
  std::thread interface([&receiver] {
    std::this_thread::sleep_for(20ms);
    // Taken and dropped without an answer.
    receiver.take_all();
  });
  auto start = std::chrono::steady_clock::now();
  // A wait that ends well before its 30 seconds shows that the dropped reply woke it; running into
  // the deadline would give the same empty result.
  EXPECT_EQ(answer.wait_until(start + 30s), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  interface.join();

  // The receiver gone: queued requests are dropped, later sends fail.
  auto [reply2, answer2] = make_reply_channel();
  ASSERT_TRUE(sender.send({"y", json::Value::empty_object(), std::move(reply2)}));
  { ControlReceiver gone = std::move(receiver); }
  EXPECT_EQ(answer2.wait(), std::nullopt);
  EXPECT_FALSE(sender.send({"z", json::Value::empty_object(), {}}));
  // A sender made without a channel has no receiver, so its send reports failure as well.
  EXPECT_FALSE(ControlSender().send({"w", json::Value::empty_object(), {}}));
}

}  // namespace
}  // namespace qw::desktop
