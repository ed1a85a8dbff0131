// Boxes of pixels written straight to an X window, over the connection and
// from memory the server shares, as a software Vulkan driver's frames drawn
// only where they changed reach the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "qw/uikit/window.hpp"
#include "x11_boxes.hpp"
#include "x11_pixels.hpp"

namespace qw::uikit {
namespace {

constexpr int kWidth = 160, kHeight = 100;

struct Box {
  int x, y, width, height;
  std::uint8_t red;  // blue and green follow the pixel's place, so rows out of step show
};

// The box's pixels as the writer takes them: blue, green, red, alpha.
void fill(std::uint8_t* bgra, const Box& b) {
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      std::uint8_t* p = bgra + (static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) + static_cast<std::size_t>(x)) * 4;
      p[0] = static_cast<std::uint8_t>(x * 7);
      p[1] = static_cast<std::uint8_t>(y * 11);
      p[2] = b.red;
      p[3] = 255;
    }
}

std::vector<std::uint8_t> pixels_of(const Box& b) {
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height) * 4);
  fill(bgra.data(), b);
  return bgra;
}

// The pixels of the box that the server shows otherwise than put.
int wrong_pixels(const std::vector<std::uint8_t>& shown, const Box& b) {
  int wrong = 0;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      const std::uint8_t* p = &shown[(static_cast<std::size_t>(b.y + y) * kWidth + static_cast<std::size_t>(b.x + x)) * 4];
      if (p[0] != b.red || p[1] != static_cast<std::uint8_t>(y * 11) || p[2] != static_cast<std::uint8_t>(x * 7)) ++wrong;
    }
  return wrong;
}

TEST(X11Boxes, BoxesPutOverTheConnectionAndFromSharedMemoryLandWhereTheyArePut) {
  auto opened = Window::open(WindowOptions{"boxes", kWidth, kHeight, false});
  ASSERT_TRUE(opened) << opened.error().message;
  Window& window = **opened;
  window.frame([](Window&) {});
  auto writer = X11BoxWriter::open(window.native());
  if (!writer) GTEST_SKIP() << "the server shares images with its clients (DRI3): no boxes are written";
  auto shown = [&] {
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(read_x11_window(window.native(), kWidth, kHeight, rgba));
    return rgba;
  };

  const Box sent{5, 5, 20, 10, 40};
  writer->put(sent.x, sent.y, sent.width, sent.height, pixels_of(sent).data(), sent.width * 4);
  // Two boxes one after the other in the shared memory, the second at an
  // offset of no page (as boxes read back lie).
  const Box first{40, 5, 30, 20, 90}, second{100, 50, 7, 9, 140};
  const std::size_t second_at = static_cast<std::size_t>(first.width * first.height) * 4;
  std::uint8_t* shared = writer->share(4000, 4096);
  ASSERT_NE(shared, nullptr) << "the test's X server shares no memory";
  fill(shared, first);
  fill(shared + second_at, second);
  writer->put_shared(first.x, first.y, first.width, first.height, 0);
  writer->put_shared(second.x, second.y, second.width, second.height, second_at);
  writer->flush();
  writer->wait_read();
  std::vector<std::uint8_t> now = shown();
  EXPECT_EQ(wrong_pixels(now, sent), 0) << "sent over the connection";
  EXPECT_EQ(wrong_pixels(now, first), 0) << "from the shared memory's start";
  EXPECT_EQ(wrong_pixels(now, second), 0) << "from inside the shared memory";

  // Written again once the server has read it, the memory shows what it
  // holds now.
  const Box again{first.x, first.y, first.width, first.height, 200};
  fill(shared, again);
  writer->put_shared(again.x, again.y, again.width, again.height, 0);
  writer->flush();
  writer->wait_read();
  now = shown();
  EXPECT_EQ(wrong_pixels(now, again), 0) << "the shared memory written again";
  EXPECT_EQ(wrong_pixels(now, second), 0);

  // A larger share takes the place of the first.
  const Box large{60, 30, 90, 60, 250};
  std::uint8_t* larger = writer->share(static_cast<std::size_t>(large.width * large.height) * 4, 4096);
  ASSERT_NE(larger, nullptr);
  fill(larger, large);
  writer->put_shared(large.x, large.y, large.width, large.height, 0);
  writer->flush();
  writer->wait_read();
  now = shown();
  EXPECT_EQ(wrong_pixels(now, large), 0) << "from the larger share";
  EXPECT_EQ(wrong_pixels(now, sent), 0) << "what was shown before stays";

  // Let go of, the memory is no more; boxes still go over the connection.
  EXPECT_EQ(writer->share(0, 0), nullptr);
  const Box last{5, 70, 25, 20, 10};
  writer->put(last.x, last.y, last.width, last.height, pixels_of(last).data(), last.width * 4);
  writer->flush();
  EXPECT_EQ(wrong_pixels(shown(), last), 0) << "sent over the connection after the share";
}

}  // namespace
}  // namespace qw::uikit
