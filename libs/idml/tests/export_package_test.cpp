// The package around the parts: entries and their order, the stored
// mimetype, the export context's references and ids, and failures of the
// archive writer.
#include <gtest/gtest.h>

#include <limits>
#include <regex>

#include "idml_test_support.hpp"
#include "qw/doc/new_document.hpp"

namespace qw::idml {
namespace {

using testing::read_zip;

// Keeps the order of the archive, since the tests compare order as well as names.
std::vector<std::string> names_of(const std::vector<testing::ZipEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

TEST(IdmlPackage, EmptyDocumentHasTheSevenFixedEntries) {
  doc::Document empty;
  auto bytes = export_idml(empty, true);
  ASSERT_TRUE(bytes) << bytes.error().message;
  auto entries = read_zip(*bytes);
  EXPECT_EQ(names_of(entries),
            (std::vector<std::string>{"mimetype", "META-INF/container.xml", "designmap.xml", "Resources/Graphic.xml",
                                      "Resources/Fonts.xml", "Resources/Styles.xml", "Resources/Preferences.xml"}));
  // The comparison above does not stop the test when it fails, so this guards the indexing below.
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].content, kIdmlMediaType);
  EXPECT_EQ(entries[0].method, ZIP_CM_STORE);
  // The first entry alone is stored; the loop starts at 1 because the others must be deflated.
  for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_EQ(entries[i].method, ZIP_CM_DEFLATE) << entries[i].name;
  EXPECT_EQ(entries[1].content.size(), 240u);
  // The local header of the first entry: no extra field, stored, and the
  // media type right behind its name.
  const Bytes& b = *bytes;
  // A local file header has 30 fixed bytes, then the 8 of "mimetype" and the 43 of the media type,
  // 81 in all. The reads below depend on that length.
  ASSERT_GT(b.size(), 30u + 8 + 43);
  // Header fields are little-endian, low byte first.
  EXPECT_EQ(b[8] | b[9] << 8, 0);    // method
  // The date packs the day in bits 0 to 4, the month in bits 5 to 8 and the years since 1980
  // above: 0x21 is 1 * 32 + 1, so month 1 and day 1 of year 0. A fixed date keeps the clock out of
  // the bytes.
  EXPECT_EQ(b[12] | b[13] << 8, 0x21);  // 1980-01-01
  EXPECT_EQ(b[28] | b[29] << 8, 0);  // extra field length
  EXPECT_EQ(std::string(b.begin() + 30, b.begin() + 38), "mimetype");
  EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 81), kIdmlMediaType);
}

TEST(IdmlPackage, EntriesFollowThePartOrderAndASecondExportIsIdentical) {
  doc::Document d = doc::new_document({});
  auto first = export_idml(d, true);
  auto second = export_idml(d, true);
  ASSERT_TRUE(first && second);
  // The comparison covers the raw bytes, so an id or date that changed between two exports of the
  // same document would fail here.
  EXPECT_EQ(*first, *second);
  auto names = names_of(read_zip(*first));
  // Seven fixed entries, one master spread and one spread. The count must hold before indexes 7
  // and 8 are read.
  ASSERT_EQ(names.size(), 9u);
  EXPECT_TRUE(names[7].starts_with("MasterSpreads/MasterSpread_u"));
  EXPECT_TRUE(names[8].starts_with("Spreads/Spread_u"));
}

TEST(IdmlPackage, StoriesAreWrittenInIdOrderAfterTheSpreads) {
  doc::Document d;
  // The ids are added out of order on purpose; the names below must come out as 3, 7 and 12, the
  // last written as "c" in hexadecimal.
  for (std::uint64_t id : {7u, 3u, 12u}) {
    doc::Story s;
    s.id = id;
    d.stories.emplace(StoryId(id), doc::StoryRef(std::move(s)));
  }
  auto parts = assemble_package_parts(d, true);
  ASSERT_TRUE(parts);
  // Six fixed parts and three stories. The media type entry is not among the parts, so the fixed
  // ones are one fewer than in the finished archive and the stories start at index 6.
  ASSERT_EQ(parts->size(), 9u);
  EXPECT_EQ((*parts)[6].name, "Stories/Story_u3.xml");
  EXPECT_EQ((*parts)[7].name, "Stories/Story_u7.xml");
  EXPECT_EQ((*parts)[8].name, "Stories/Story_uc.xml");
}

// An archive that refuses one entry.
class RefusingArchive final : public PackageArchive {
 public:
  explicit RefusingArchive(std::string refused) : refused_(std::move(refused)) {}
  Status add_entry(std::string_view name, std::string_view bytes, bool stored) override {
    // The refusal comes before the real archive sees the entry; other entries are passed on, so
    // the export runs normally up to that point.
    if (name == refused_) return error("zip writer: entry refused");
    return inner_->add_entry(name, bytes, stored);
  }
  Res<Bytes> finish() override {
    // Recorded before the call, so the flag shows that finishing was attempted whatever the
    // result.
    finished = true;
    return inner_->finish();
  }
  bool finished = false;

 private:
  std::string refused_;
  std::unique_ptr<PackageArchive> inner_ = make_zip_archive();
};

TEST(IdmlPackage, ARefusedEntryIsAnErrorNotAShorterPackage) {
  doc::Document d = doc::new_document({});
  for (std::string refused : {"mimetype", "designmap.xml", "Resources/Preferences.xml"}) {
    // Each name gets a new archive, so neither entries nor the flag carry over from the round
    // before.
    RefusingArchive archive(refused);
    auto bytes = export_idml(d, true, archive);
    ASSERT_FALSE(bytes) << refused;
    EXPECT_EQ(bytes.error().message, "zip writer: entry refused");
    // After a refused entry the export must return the archive's message unchanged and must not
    // finish the archive, which would otherwise yield a package with a part missing.
    EXPECT_FALSE(archive.finished) << refused;
  }
}

// Running out must be reported as an error, since a counter that wrapped round would hand out
// small ids that the document may already use.
TEST(IdmlPackage, AnExportThatRunsOutOfIdsFails) {
  doc::Document d;
  // 256 above the document's ids is past the largest id: the counter
  // starts there, and the styles part needs five more.
  d.next_id = std::numeric_limits<std::uint64_t>::max() - 3;
  auto bytes = export_idml(d, true);
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().message, "IDML export: the document has no ids left for the package's objects");
  // The same document exports once its ids are low again, which shows that the id range alone
  // caused the failure.
  d.next_id = 1000;
  EXPECT_TRUE(export_idml(d, true));
}

TEST(IdmlContext, SwatchReferences) {
  doc::Document d;
  // The lambda's name does not hide the namespace color, because a name before "::" is looked up
  // among namespaces and types alone.
  auto color = [](std::string name) {
    return color::Swatch{std::move(name), {color::SwatchColor{color::Color::rgb(1, 0, 0), color::ColorType::kProcess}}};
  };
  d.swatches = {color("Black"),
                color("Black"),
                color("Black 2"),
                color("Spot: 50%"),
                color::Swatch{"Sky 40", {color::SwatchTint{"Sky", 0.4f}}},
                color::Swatch{"Rainbow", {color::SwatchGradient{}}},
                color::Swatch{"Empty", {color::SwatchNone{}}},
                color::Swatch{"[Paper]", {color::SwatchTint{"x", 0.5f}}}};
  ExportContext ctx(d, true);
  struct Case {
    std::string_view name;
    std::string_view ref;
  };
  // Color/Black belongs to the built-in "[Black]", so the document's own Black becomes "Black 2",
  // and the swatch really called "Black 2" has to move on to "Black 2 2". The prefix follows the
  // swatch's content: a colour, tint, gradient or nothing. "[Paper]" keeps its built-in reference
  // although a tint here has that name, and an unknown name falls back to Swatch/None.
  const Case cases[] = {
      {"Black", "Color/Black 2"},     {"Black 2", "Color/Black 2 2"}, {"Spot: 50%", "Color/Spot%3a 50%25"},
      {"Sky 40", "Tint/Sky 40"},      {"Rainbow", "Gradient/Rainbow"}, {"Empty", "Swatch/Empty"},
      {"[Paper]", "Color/Paper"},     {"[None]", "Swatch/None"},       {"[Black]", "Color/Black"},
      {"no such", "Swatch/None"},
  };
  for (const auto& c : cases) EXPECT_EQ(swatch_ref(ctx, c.name), c.ref) << c.name;
}

TEST(IdmlContext, FrameChainsAndTheIdCounter) {
  doc::Document d;
  d.next_id = 1000;
  doc::Story a;
  a.id = 1;
  a.frames = {10, 11, 12};
  doc::Story b;
  b.id = 2;
  b.frames = {20};
  d.stories.emplace(StoryId(1), doc::StoryRef(std::move(a)));
  d.stories.emplace(StoryId(2), doc::StoryRef(std::move(b)));
  ExportContext ctx(d, true);
  auto links = [&](std::uint64_t id) {
    // at() throws for a frame without an entry, so a frame missing from the map fails the test.
    const auto& l = ctx.frame_chain.at(id);
    return std::pair{l.previous, l.next};
  };
  using P = std::pair<std::optional<std::uint64_t>, std::optional<std::uint64_t>>;
  EXPECT_EQ(links(10), (P{std::nullopt, 11}));
  EXPECT_EQ(links(11), (P{10, 12}));
  EXPECT_EQ(links(12), (P{11, std::nullopt}));
  // A story with one frame still gets an entry, with no neighbour on either side.
  EXPECT_EQ(links(20), (P{std::nullopt, std::nullopt}));
  // 1000 plus 256 is 1256, and the counter steps before it returns, so the first id is 1257.
  EXPECT_EQ(ctx.new_id(), 1257u);
  // References are written in hexadecimal: 300 is 12c.
  EXPECT_EQ(u_ref(300), "u12c");
}

TEST(IdmlContext, PropertiesComeFirstOrNotAtAll) {
  std::string text = testing::element_text([](XmlElement holder) {
    XmlElement with = append_element(holder, "A");
    append_element(with, "Child");
    {
      // The inner block ends the list's life before the text is written, and that is when
      // Properties is put in, ahead of the Child that was added first.
      PropertyList props(with);
      props.add_typed("BasedOn", "string", "x");
    }
    XmlElement without = append_element(holder, "B");
    PropertyList empty(without);
    // Finishing a list without entries must not leave an empty Properties element, so B is written
    // as an empty tag.
    empty.finish();
  });
  EXPECT_EQ(text, "<A>\n\t<Properties>\n\t\t<BasedOn type=\"string\">x</BasedOn>\n\t</Properties>\n\t<Child/>\n</A>\n<B/>\n");
}

}  // namespace
}  // namespace qw::idml

namespace qw::idml {
namespace {

// pugixml reads every part back to the tree that was written: writing the
// tree it read gives the same bytes.
TEST(IdmlPackage, EveryPartReadsBackToTheTreeWritten) {
  doc::Document d = doc::new_document({});
  doc::Story s;
  s.id = 90;
  // The text mixes characters that need escaping with a tab, a line break and U+E000, which a
  // story must carry in some other form or unchanged.
  s.text = "Tab\there & \"quotes\" <a>\nsecond \xee\x80\x80 page";
  // The run covers the whole text, so its length has to be taken before the story is moved into
  // the document.
  s.chars = {doc::CharRun{s.text.size(), doc::CharFormat{"Emphasis: 50%", {}}}};
  // Two paragraph formats, because the text has one line break.
  s.paras = {doc::ParaFormat{}, doc::ParaFormat{"Heads/Level 1", {}, {}, std::nullopt}};
  s.paras.edit(1).para.number_expression = "^#.\t";
  d.stories.emplace(StoryId(90), doc::StoryRef(std::move(s)));
  auto parts = assemble_package_parts(d, true);
  ASSERT_TRUE(parts);
  for (const auto& part : *parts) {
    if (part.name == "META-INF/container.xml") continue;
    pugi::xml_document xml;
    // White space is kept where it is an element's sole content, so a text of one space survives,
    // while the writer's indentation between elements is dropped and can be made anew.
    auto parsed = xml.load_buffer(part.content.data(), part.content.size(),
                                  pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_pi);
    ASSERT_TRUE(parsed) << part.name << ": " << parsed.description();
    // The design map has a prolog behind its declaration. 56 is where the declaration ends, and
    // the prolog runs from there to the line break that write_xml_document adds, so this number
    // must follow any change to the declaration.
    std::string again = part.name == "designmap.xml"
                            ? write_xml_document(xml.document_element(),
                                                 std::string(part.content.substr(56, part.content.find('\n', 56) - 56)))
                            : write_xml_part(xml.document_element());
    // An element whose only child is an empty text reads back without it.
    static const std::regex kEmptyText(R"(<([A-Za-z:]+)([^<>]*)></\1>)");
    // The pattern is applied to the written text, not to the text made again: pairs of tags with
    // nothing between them become an empty-element tag, keeping name and attributes.
    EXPECT_EQ(again, std::regex_replace(part.content, kEmptyText, "<$1$2/>")) << part.name;
  }
}

}  // namespace
}  // namespace qw::idml
