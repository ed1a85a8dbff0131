#pragma once
// The calls into qpdf live in a module of their own, opened the first time
// a placed PDF file's objects are read (its page boxes and layers, a page
// embedded into a written PDF) or a written file is checked against PDF/A
// or PDF/X-4: qpdf and what only it brings (gnutls, p11-kit, nettle and
// more) are then mapped only by runs that need them.
//
// It is found and checked like the picture module (vector_module.hpp): one
// absolute place made from the program's own folder, its entry, version,
// size and every entry checked before use. When it cannot be opened,
// `pdf_objects_module()` says why and the operations that need it fail.
//
// Every function reads the caller's bytes in place, is safe on damaged
// files and throws nothing: a file that does not parse gives false. Each
// first checks that the file's page tree nests no deeper than
// kMaxPdfPageTreeDepth levels, without recursion, before qpdf walks it
// (its walk recurses once a level and would exhaust the stack); a deeper
// file is refused like one that does not parse, and `refusal` says why.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"

namespace qw::images {

// Raised whenever the table changes shape; a module built for another
// table is refused.
inline constexpr std::uint32_t kPdfObjectsModuleVersion = 2;

// The page tree of a file read may nest no deeper than this: the page tree
// root is level 1, each /Kids below a node one more.
inline constexpr int kMaxPdfPageTreeDepth = 1024;

// The name of the function the module exports: it returns the table.
inline constexpr const char* kPdfObjectsModuleEntry = "qw_pdf_objects_table";

// A rectangle as low and high corners.
struct PdfRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A file's page count and, when asked for and present, one page's boxes.
struct PdfPageBoxes {
  std::uint32_t page_count = 0;
  bool has_page = false;
  PdfRect media;  // an unreadable box is all zero
  PdfRect crop;   // the media box when it has none
  double user_unit = 1;
  int rotation = 0;  // 0, 90, 180 or 270
  bool has_art = false, has_trim = false, has_bleed = false;
  PdfRect art, trim, bleed;
};

// What switching a file's layers needs besides the layers themselves.
struct PdfLayerFile {
  bool encrypted = false;
  bool has_size = false;
  long long size = 0;  // the trailer's /Size
  bool pages_indirect = false;
  long long pages_number = 0, pages_generation = 0;  // the page tree's reference
};

// Where an embedded page's objects go: the written file's writer, behind
// plain functions. `page` is called once a page: with null when the page
// has no form, else with the form's /BBox and /Matrix (identity when it has
// none); it returns false to skip the page, or true with the object number
// the form is to be written as. `version` receives the file's declared
// version and returns false to stop before anything is written.
struct PdfObjectSink {
  void* context = nullptr;
  std::uint32_t (*reserve)(void* context);
  void (*put)(void* context, std::uint32_t number, std::string body);
  void (*put_raw_stream)(void* context, std::uint32_t number, std::string_view dict, std::string_view data);
  std::string (*name)(std::string_view name);  // a name as written, "/" first
  std::string (*number)(double value);          // a real as written
  bool (*version)(void* context, std::string_view version);
  bool (*page)(void* context, const double* bbox, const double* matrix, std::uint32_t* number);
};

// What `pdf_embed` ended with.
enum class PdfEmbedEnd : std::uint32_t { kDone, kStopped, kFailed };

// Facts the PDF/X-4 check reads from a parsed file.
struct PdfxFacts {
  bool pdfx_intent = false;      // an output intent /S /GTS_PDFX
  bool profile = false;          // an output intent with a destination profile
  bool info_names = false;       // /Info's GTS_PDFXVersion starts "PDF/X-4"
  bool xmp_names = false;        // the XMP names PDF/X-4
  bool interpolate = false;      // a stream asks for interpolation
  bool encrypted = false;
  bool every_page_trim = false;  // every page has a /TrimBox
  bool type3 = false;            // a Type 3 font
};

// Receives one text (a finding, a layer's name, an error).
using PdfTextSink = void (*)(void* context, std::string_view text);

// A PdfTextSink whose context is a std::vector<std::string>: each text is
// appended.
inline void append_text(void* context, std::string_view text) {
  static_cast<std::vector<std::string>*>(context)->emplace_back(text);
}

// The module's table; none of its functions throws.
struct PdfObjectsModule {
  std::uint32_t version = 0;
  std::uint32_t size = 0;  // sizeof(PdfObjectsModule) where it was built

  // The page count and the boxes of page `index` (0-based; negative for
  // none). False when the bytes do not parse.
  bool (*page_boxes)(const std::uint8_t* data, std::size_t size, long long index, PdfPageBoxes* out);

  // The file's optional content groups in /OCGs order, each given to `layer`
  // with its object number, its /Name as stored and whether the default
  // configuration shows it; `file` gets the rest. False when the bytes do
  // not parse or the groups can't be read.
  bool (*layers)(const std::uint8_t* data, std::size_t size, PdfLayerFile* file,
                 void (*layer)(void* context, std::uint32_t number, std::string_view name, bool visible),
                 void* context);

  // Page `page` (1-based; past the end takes the last; 0 for every page)
  // written through `sink`, each object of the file once. `file_name`
  // names the file in the reader's errors, which go to `failure`.
  PdfEmbedEnd (*embed)(const std::uint8_t* data, std::size_t size, const char* file_name, std::uint32_t page,
                       const PdfObjectSink* sink, PdfTextSink failure, void* failure_context);

  // The PDF/A-2b findings on a written file, each given once to `finding`.
  void (*pdfa2b_findings)(const std::uint8_t* data, std::size_t size, PdfTextSink finding, void* context);

  // The PDF/X-4 facts, and the colour findings under a CMYK output intent
  // given to `finding`; false when the file does not parse.
  bool (*pdfx4_facts)(const std::uint8_t* data, std::size_t size, PdfxFacts* facts, PdfTextSink finding,
                      void* context);

  // Why the other functions refuse a file that parses, given to `reason`;
  // false when they don't (a file that does not parse included).
  bool (*refusal)(const std::uint8_t* data, std::size_t size, PdfTextSink reason, void* context);
};

// The module's table, opened at the first call; the error says what was
// looked for and why it could not be used. Safe from any thread.
Res<const PdfObjectsModule*> pdf_objects_module();

// True once the module is open (or a linked one registered).
bool pdf_objects_module_loaded();

// Opens the module at `path` and checks its table: what
// `pdf_objects_module()` does with the program's own location. Never
// replaces the table in use.
Res<const PdfObjectsModule*> open_pdf_objects_module(const std::filesystem::path& path);

// Where `pdf_objects_module()` looks; an error when the program has none.
Res<std::filesystem::path> pdf_objects_module_path();

// Makes `table` the one `pdf_objects_module()` returns, for programs that
// link the implementation in; call before the first use.
void use_linked_pdf_objects_module(const PdfObjectsModule* table);

}  // namespace qw::images
