/*
 * Checks that the vector picture module is opened lazily from an absolute path, and that files
 * which are not the module are refused with a useful message. The first test searches the
 * process's own memory map before and after an SVG is rasterized, so it sees the libraries really
 * arrive. The second hands open_vector_module four bad paths and looks for both the path and the
 * reason in each error.
 */
#include "qw/images/vector_module.hpp"

#include <cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fixtures.hpp"
#include "qw/base/testing/tests_folder.hpp"
#include "qw/images/svg.hpp"

namespace qw::images {
namespace {

using testing::bytes_of;

// A plain substring search over the whole map, so a name without its version suffix is enough. It
// relies on Linux's /proc.
bool mapped(std::string_view library) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find(library) != std::string::npos;
}

// The test program opens the module the way the programs do: from its own
// folder, and only when a picture needs it.
TEST(VectorModule, OpensTheBuiltModuleFromTheProgramsFolderAtFirstUse) {
  // Another test in the same process may have opened the module already, so absence is checked
  // only while it is still unloaded.
  if (!vector_module_loaded()) {
    EXPECT_FALSE(mapped("librsvg")) << "librsvg is mapped before any SVG is read";
    EXPECT_FALSE(mapped("libpoppler")) << "poppler is mapped before any PDF is drawn";
  }
  auto path = vector_module_path();
  ASSERT_TRUE(path) << path.error().message;
  EXPECT_TRUE(path->is_absolute());
  EXPECT_EQ(path->filename(), "qw_vector_pictures.so");

  auto raster = rasterize_svg(bytes_of("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='2'/>"), 8);
  ASSERT_TRUE(raster);
  EXPECT_EQ(raster->width, 8u);
  EXPECT_TRUE(vector_module_loaded());
  EXPECT_TRUE(mapped("librsvg"));
  auto module = vector_module();
  ASSERT_TRUE(module) << module.error().message;
  EXPECT_EQ((*module)->version, kVectorModuleVersion);

  // Opening it again gives the same table, from the file already open.
  auto again = open_vector_module(*path);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, *module);
}

TEST(VectorModule, RefusesWhatIsNotTheModuleWithTheReason) {
  // A real shared library with no table: cairo's own file.
  Dl_info info{};
  // Asks the loader which file holds cairo_version, so no library path is hard-coded. dladdr
  // returns 0 on failure.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&cairo_version), &info), 0);
  const std::string cairo_file = info.dli_fname;
  const std::filesystem::path not_elf = qw::testing::tests_folder() / "vector_module_test.cpp";
  struct Case {
    const char* name;
    std::filesystem::path path;
    std::string said;
  };
  const Case cases[] = {
      {"relative path", "qw_vector_pictures.so", "its path is not absolute"},
      {"missing file", "/nonexistent/qw_vector_pictures.so", "No such file"},
      {"not a shared object", not_elf, "cannot be used"},
      {"no table", cairo_file, "it has no qw_vector_module_table"},
  };
  for (const Case& c : cases) {
    auto opened = open_vector_module(c.path);
    // Stops the test here on success, because the lines below read the error.
    ASSERT_FALSE(opened) << c.name;
    EXPECT_NE(opened.error().message.find(c.path.string()), std::string::npos) << c.name << ": " << opened.error().message;
    EXPECT_NE(opened.error().message.find(c.said), std::string::npos) << c.name << ": " << opened.error().message;
  }
}

}  // namespace
}  // namespace qw::images
