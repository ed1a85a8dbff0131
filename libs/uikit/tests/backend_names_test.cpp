// The back-end variable's values, as windows and the desktop's start-up
// read them.
#include <gtest/gtest.h>

#include "qw/uikit/graphics.hpp"

namespace qw::uikit {
namespace {

TEST(Backends, TheVariableNamesBackendsInOrder) {
  struct Case {
    const char* value;
    std::vector<GraphicsBackend> backends;
  };
  const Case cases[] = {
      {"vulkan", {GraphicsBackend::vulkan}},
      {"GL", {GraphicsBackend::gl}},
      {" opengl , Vulkan,gl", {GraphicsBackend::gl, GraphicsBackend::vulkan}},
      {"metal, dx12", {}},
      {"", {}},
      {"\xff", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_graphics_backends(c.value), c.backends) << c.value;
}

TEST(Backends, SoftwareRasterThreadsFollowTheScreenAndTheCores) {
  struct Case {
    unsigned cores;
    long long pixels;
    unsigned threads;
  };
  const Case cases[] = {
      {15, 1600LL * 1000, 4},  // the size of the screens most users have
      {15, 1920LL * 1080, 6},
      {15, 3840LL * 2160, 15},  // more than the processors: all of them
      {3, 1920LL * 1080, 3},    // a pinned run
      {15, 640LL * 480, 1},
      {15, 400'001, 2},  // a part of a thread's pixels rounds up
      {15, 0, 15},       // no screen known: the processors
      {0, 1600LL * 1000, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(software_raster_threads(c.cores, c.pixels), c.threads) << c.cores << " cores, " << c.pixels << " px";
}

}  // namespace
}  // namespace qw::uikit
