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

}  // namespace
}  // namespace qw::uikit
