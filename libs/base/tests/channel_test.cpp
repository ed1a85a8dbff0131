#include "qw/base/channel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qw {
namespace {

using namespace std::chrono_literals;

// A timed receive gives a queued value at once, waits its time out on an
// empty channel with senders, ends at once on one without, and takes a
// value sent while it waits.
TEST(Channel, ATimedReceiveTellsAValueATimeOutAndTheEnd) {
  struct Case {
    const char* name;
    bool queued;
    bool senders_left;
    ChannelPoll want;
  };
  const Case cases[] = {
      {"queued", true, true, ChannelPoll::value},
      {"queued, senders gone", true, false, ChannelPoll::value},
      {"empty", false, true, ChannelPoll::empty},
      {"empty, senders gone", false, false, ChannelPoll::disconnected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [tx, rx] = make_channel<int>();
    if (c.queued) tx.send(7);
    if (!c.senders_left) tx = {};
    ChannelPoll poll = ChannelPoll::value;
    const auto start = std::chrono::steady_clock::now();
    const std::optional<int> got = rx.receive_for(50ms, &poll);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(poll, c.want);
    EXPECT_EQ(got.has_value(), c.want == ChannelPoll::value);
    if (c.want == ChannelPoll::empty) EXPECT_GE(waited, 50ms);
    else EXPECT_LT(waited, 30s);
  }

  auto [tx, rx] = make_channel<int>();
  std::thread sender([tx = std::move(tx)] {
    std::this_thread::sleep_for(20ms);
    tx.send(9);
  });
  EXPECT_EQ(rx.receive_for(30s), std::optional<int>(9));
  sender.join();
  ChannelReceiver<int> none;
  ChannelPoll poll = ChannelPoll::value;
  EXPECT_FALSE(none.receive_for(1ms, &poll));
  EXPECT_EQ(poll, ChannelPoll::disconnected);
}

}  // namespace
}  // namespace qw
