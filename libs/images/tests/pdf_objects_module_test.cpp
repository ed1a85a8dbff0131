/*
 * Checks that the qpdf-based module for reading PDF objects is opened from the program's folder
 * when a PDF is first read, and that opening it again yields the same table. It also checks that
 * this loader and the picture module's loader refuse each other's files and bad paths with a
 * message that names the path and the reason. The load state belongs to the whole process, so the
 * first test allows for a module that is already open.
 */
#include "qw/images/pdf_objects_module.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fixtures.hpp"
#include "pdf_fixture.hpp"
#include "qw/images/pdf.hpp"
#include "qw/images/vector_module.hpp"

namespace qw::images {
namespace {

using namespace testing;

// Searches the process's own memory map for part of a library's file name, so a versioned name
// matches too. Where the map cannot be read, the text stays empty and the answer is false.
bool mapped(std::string_view library) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find(library) != std::string::npos;
}

// The test program opens the module the way the programs do: from its own
// folder, and only when a placed PDF's objects are read.
TEST(PdfObjectsModule, OpensTheBuiltModuleFromTheProgramsFolderAtFirstUse) {
  // Another test in the same process may have opened the module already; only while it is unopened
  // can the absence of qpdf be checked.
  if (!pdf_objects_module_loaded()) {
    EXPECT_FALSE(mapped("libqpdf")) << "qpdf is mapped before any PDF is read";
  }
  auto path = pdf_objects_module_path();
  ASSERT_TRUE(path) << path.error().message;
  EXPECT_TRUE(path->is_absolute());
  EXPECT_EQ(path->filename(), "qw_pdf_objects.so");

  // The second page, index 1, is 50 × 60 points and turned by 90 degrees, so its size must read as
  // 60 × 50.
  const ByteVec pdf = bytes_of(pdf_file({"<< /Type /Catalog /Pages 2 0 R >>",
                                         "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
                                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 50 60] /Rotate 90 >>"},
                                        "%PDF-1.6\n"));
  EXPECT_EQ(count_pdf_pages(pdf), 2u);
  const auto size = read_pdf_page_size(pdf, 1);
  ASSERT_TRUE(size);
  EXPECT_DOUBLE_EQ(size->width, 60);
  EXPECT_DOUBLE_EQ(size->height, 50);
  EXPECT_TRUE(pdf_objects_module_loaded());
  EXPECT_TRUE(mapped("libqpdf"));
  auto module = pdf_objects_module();
  ASSERT_TRUE(module) << module.error().message;
  EXPECT_EQ((*module)->version, kPdfObjectsModuleVersion);

  // Opening it again gives the same table, from the file already open.
  auto again = open_pdf_objects_module(*path);
  ASSERT_TRUE(again) << again.error().message;
  // Compares the table pointers, not their contents.
  EXPECT_EQ(*again, *module);
}

// The loader the two modules share tells them apart: each refuses the
// other's file, naming what it looked for.
TEST(PdfObjectsModule, RefusesThePictureModuleAndBadPathsWithTheReason) {
  auto pictures = vector_module_path();
  ASSERT_TRUE(pictures) << pictures.error().message;
  auto objects = pdf_objects_module_path();
  ASSERT_TRUE(objects) << objects.error().message;
  struct Case {
    const char* name;
    Res<const void*> opened;
    std::string path, said;
  };
  // The two loaders return different table types; this reduces both to an untyped pointer, or
  // carries the error over, so that their results fit one array.
  const auto erase = [](auto r) { return r ? Res<const void*>(*r) : Res<const void*>(std::unexpected(r.error())); };
  const Case cases[] = {
      {"picture module as PDF object module", erase(open_pdf_objects_module(*pictures)), pictures->string(),
       "the PDF object module " + pictures->string() + " cannot be used: it has no qw_pdf_objects_table"},
      {"PDF object module as picture module", erase(open_vector_module(*objects)), objects->string(),
       "the picture module " + objects->string() + " cannot be used: it has no qw_vector_module_table"},
      {"relative path", erase(open_pdf_objects_module("qw_pdf_objects.so")), "qw_pdf_objects.so",
       "its path is not absolute"},
      {"missing file", erase(open_pdf_objects_module("/nonexistent/qw_pdf_objects.so")),
       "/nonexistent/qw_pdf_objects.so", "No such file"},
  };
  for (const Case& c : cases) {
    // Must stay fatal: reading error() from a result that holds a value is undefined behaviour.
    ASSERT_FALSE(c.opened) << c.name;
    EXPECT_NE(c.opened.error().message.find(c.path), std::string::npos) << c.name << ": " << c.opened.error().message;
    EXPECT_NE(c.opened.error().message.find(c.said), std::string::npos) << c.name << ": " << c.opened.error().message;
  }
}

}  // namespace
}  // namespace qw::images
