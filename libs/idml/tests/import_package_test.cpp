// The package reader and the import entry over packages written by the
// fixture script with Python's zipfile: every error text, the limits, the
// mimetype and root checks, part name lookup and missing-part warnings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <set>

#include "import_context.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/idml/export.hpp"
#include "qw/idml/import.hpp"
#include "qw/package/package.hpp"

namespace qw::idml {
namespace {

namespace fs = std::filesystem;

class IdmlImportPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("qw_idml_fixtures_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    const std::string cmd = "python3 " QW_TEST_DATA_DIR "/idml_fixtures.py '" + dir_.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static std::vector<std::uint8_t> bytes(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static Result<IdmlImportResult, IdmlError> import(const std::string& name) {
    return import_idml(bytes(name), LinkReader{});
  }
  static fs::path dir_;
};
fs::path IdmlImportPackage::dir_;

TEST_F(IdmlImportPackage, ErrorTexts) {
  struct Case {
    const char* fixture;
    const char* text;  // the whole display text, or its start when ending in "…"
  };
  const Case cases[] = {
      {"notzip.idml", "not an IDML package: …"},
      {"many.idml", "not an IDML package: 100001 entries (at most 100000)"},
      {"badmime.idml", "not an IDML package: unexpected mimetype `application/zip`"},
      {"nodesign.idml", "not an IDML package: missing designmap.xml"},
      {"foo.idml", "not an IDML package: designmap root is <Foo>"},
      {"baddesign.idml", "IDML part designmap.xml: XML error at …"},
      {"malformed.idml", "IDML part Spreads/Spread_u1.xml: …"},
      {"huge.idml",
       "IDML part Spreads/Big.xml: larger than the 536870912-byte part limit (or the package is larger than "
       "2147483648 bytes)"},
      {"nospreads.idml",
       "invalid IDML document: document has no spreads (Stories/Story_u9.xml: listed in designmap.xml but missing "
       "from the package; its contents were not imported; Stories/Story_u8.xml: listed in designmap.xml but "
       "missing from the package; its contents were not imported)"},
  };
  for (const auto& c : cases) {
    auto r = import(c.fixture);
    ASSERT_FALSE(r) << c.fixture;
    std::string text = r.error().display();
    std::string want = c.text;
    if (want.ends_with("…")) {
      want.resize(want.size() - std::string("…").size());
      EXPECT_TRUE(text.starts_with(want) && text.size() > want.size()) << c.fixture << ": " << text;
    } else {
      EXPECT_EQ(text, want) << c.fixture;
    }
  }
}

TEST_F(IdmlImportPackage, AcceptedPackagesOpen) {
  for (const char* name : {"min.idml", "mimenl.idml", "nomime.idml", "prefixed.idml", "escaped.idml"}) {
    auto r = import(name);
    ASSERT_TRUE(r) << name << ": " << r.error().display();
    EXPECT_TRUE(r->warnings.empty()) << name;
    ASSERT_EQ(r->document.spreads.size(), 1u) << name;
    const auto& page = r->document.spreads[0]->pages.at(0);
    EXPECT_EQ(page.width, 595) << name;
    EXPECT_EQ(page.height, 842) << name;
    EXPECT_EQ(r->document.title, "min") << name;
  }
}

// Groups nested deeper than a document file can hold keep their objects in
// the deepest group it can, each in its place, so the document that opens
// also saves (with 200 levels it opened and its save failed).
TEST_F(IdmlImportPackage, GroupsTooDeepToSaveKeepTheirObjects) {
  auto r = import("deep-groups.idml");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->warnings, std::vector<std::string>{
                             "groups nested deeper than 32 levels, their objects kept in the group above (168 objects)"});
  ASSERT_EQ(r->document.spreads.at(0)->items.size(), 1u);
  const doc::Item* item = r->document.spreads[0]->items[0].operator->();
  Transform placed = item->xf;
  int depth = 0;
  while (const doc::Content::Group* g = item->content.group()) {
    ASSERT_EQ(g->items.size(), 1u);
    item = g->items[0].operator->();
    placed = placed * item->xf;
    ++depth;
  }
  EXPECT_EQ(depth, doc::kMaxSavedGroupDepth);
  EXPECT_EQ(item->shape, doc::Shape::kRectangle);
  // Moved 1 pt by each of the 200 groups, as in the file.
  EXPECT_EQ(placed.apply(Point{0, 0}).x - r->document.spreads[0]->items[0]->xf.apply(Point{0, 0}).x, 199.0);
  auto saved = package::save_document_package(r->document);
  EXPECT_TRUE(saved) << package::fmt_package_error(saved.error());
}

// A file holding what a document file does not (a name with a direction
// override, a transform past the widest spread) is held to it as a saved
// document is read, each change said, so the document saved opens again
// as it was imported.
TEST(IdmlImportHeld, ValuesPastWhatADocumentHoldsAreHeldAndSaid) {
  doc::Document d = doc::new_document({});
  doc::Item far = doc::new_item(ItemId{90}, d.layers.front().id, doc::Shape::kRectangle,
                                geom::make_rect_path({0, 0}, {10, 10}));
  far.name = "Logo\u202Egpj.exe";
  far.xf = Transform{1e300, 0, 0, 1e300, 0, 0};
  d.spreads.front().mut().items.push_back(doc::ItemRef(std::move(far)));
  auto bytes = export_idml(d, true);
  ASSERT_TRUE(bytes) << bytes.error().message;
  auto r = import_idml(*bytes, LinkReader{});
  ASSERT_TRUE(r) << r.error().display();
  const auto said = [&](std::string_view words) {
    return std::ranges::any_of(r->warnings, [&](const std::string& w) { return w.find(words) != std::string::npos; });
  };
  EXPECT_TRUE(said("name holds a control character (U+202E), taken out"));
  EXPECT_TRUE(said("xf 1e+300 is outside -155520..155520"));
  const doc::Item& held = *r->document.spreads.front()->items.front();
  EXPECT_EQ(*held.name, "Logogpj.exe");
  EXPECT_EQ(doc::document_range_faults(r->document), std::set<std::string>{});
  auto saved = package::save_document_package(r->document);
  ASSERT_TRUE(saved) << package::fmt_package_error(saved.error());
  auto opened = package::load_document_package_report(*saved);
  ASSERT_TRUE(opened) << package::fmt_package_error(opened.error());
  EXPECT_EQ(opened->warnings, std::vector<std::string>{});
}

TEST_F(IdmlImportPackage, MissingPartIsOneWarning) {
  auto r = import("missing.idml");
  ASSERT_TRUE(r) << r.error().display();
  ASSERT_EQ(r->warnings.size(), 1u);
  EXPECT_EQ(r->warnings[0],
            "Stories/Story_u9.xml: listed in designmap.xml but missing from the package; its contents were not "
            "imported");
}

TEST_F(IdmlImportPackage, FirstEntryWinsAmongSameNormalisedNames) {
  // "/Spreads/Spread_u1.xml" is not stored; of the two entries that
  // normalise to its name the first one in the archive is read.
  auto r = import("dupes.idml");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->document.spreads[0]->pages.at(0).width, 595);
}

TEST(IdmlImportNames, Normalisation) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Stories\\Story_u1.xml", "Stories/Story_u1.xml"},
      {"Spread%20u1.xml", "Spread u1.xml"},
      {"a%2fb%2Fc", "a/b/c"},
      {"100%", "100%"},
      {"%zz", "%zz"},
      {"././/./x.xml", "x.xml"},
      {"%ff", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_part_name(c.in), c.out) << c.in;
}

TEST(IdmlImportNames, JapaneseComposer) {
  EXPECT_TRUE(uses_japanese_composer("<P Composer=\"Adobe Japanese Paragraph Composer\"/>"));
  EXPECT_TRUE(uses_japanese_composer("<P Composer=\"$ID/HL Composer J\"/>"));
  EXPECT_FALSE(uses_japanese_composer("<P Composer=\"HL Composer\"/>"));
  EXPECT_FALSE(uses_japanese_composer("Composer="));
  EXPECT_TRUE(uses_japanese_composer("x Composer=\"Optyca\" Composer=\"Japanese"));
}

TEST(IdmlImportErrors, DisplayAndWarnings) {
  EXPECT_EQ(IdmlError::package("").display(), "not an IDML package: ");
  EXPECT_EQ(IdmlError::part_error("Stories/Story_u1.xml", "bad").display(), "IDML part Stories/Story_u1.xml: bad");
  const std::vector<std::string> two{"a", "b"};
  EXPECT_EQ(IdmlError::document("m").with_warnings(two).display(), "invalid IDML document: m (a; b)");
  EXPECT_EQ(IdmlError::document("m").with_warnings({}).display(), "invalid IDML document: m");
  EXPECT_EQ(IdmlError::package("m").with_warnings(two).display(), "not an IDML package: m");
  EXPECT_EQ(IdmlError::part_error("p", "m").with_warnings(two).display(), "IDML part p: m");
}

}  // namespace
}  // namespace qw::idml
