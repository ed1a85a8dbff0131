// A quick run of the IDML fuzz target's body: a package exported with its
// parts stored (so that flipped bytes reach the XML), its truncations and
// byte flips, with a fixed seed printed on failure.
#include <gtest/gtest.h>

#include <random>

#include "idml_fuzz_body.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/idml/export.hpp"

namespace qw::idml::test {
namespace {

// Builds the seed from a real export: a three-page document becomes a list of parts, and each part
// goes into the archive under its own name. MutatedPackagesNeverCrash cuts and overwrites the
// bytes returned here, so its damage lands on the zip structure as well as on the XML.
Bytes stored_package() {
  doc::NewDocumentOptions options;
  options.pages = 3;
  auto parts = assemble_package_parts(doc::new_document(options), false);
  EXPECT_TRUE(parts);
  auto archive = make_zip_archive();
  // The container format wants the mimetype entry first and uncompressed, so it goes in ahead of
  // the parts.
  EXPECT_TRUE(archive->add_entry("mimetype", kIdmlMediaType, true));
  for (const auto& p : *parts) EXPECT_TRUE(archive->add_entry(p.name, p.content, true));
  auto bytes = archive->finish();
  EXPECT_TRUE(bytes);
  return *bytes;
}

// A package whose story holds every inline object the import reads: a
// table, a footnote with a cross-reference, anchors, an index marker, an
// anchored frame, threaded frames and an embedded picture.
using Parts = std::vector<std::pair<std::string, std::string>>;

// Writes the mimetype entry itself, so a Parts list must not hold one, and edits made to the parts
// never touch it.
Bytes zip_parts(const Parts& parts) {
  auto archive = make_zip_archive();
  EXPECT_TRUE(archive->add_entry("mimetype", kIdmlMediaType, true));
  for (const auto& [name, content] : parts) EXPECT_TRUE(archive->add_entry(name, content, true));
  auto bytes = archive->finish();
  EXPECT_TRUE(bytes);
  return *bytes;
}

// The parts refer to each other by Self values and paths, so an id changed in one string has to
// change in the others too. For example, story 'st' is named as ParentStory by both frames of the
// spread.
Parts story_package_parts() {
  // The Hyperlink joins source 'x', inside the footnote, to destination 'd' in the story's text;
  // the test's check of the cross-reference target rests on it.
  const std::string designmap =
      "<?xml version='1.0' encoding='UTF-8'?><Document xmlns:idPkg='p' Name='f.indd'>"
      "<idPkg:Styles src='Resources/Styles.xml'/><idPkg:Spread src='Spreads/s.xml'/>"
      "<idPkg:Story src='Stories/st.xml'/><Hyperlink Self='h' Source='x' Destination='d'/></Document>";
  // ObjectStyle/O is based on itself, so whatever follows BasedOn has to cope with a loop.
  const std::string styles =
      "<idPkg:Styles xmlns:idPkg='p'><RootParagraphStyleGroup><ParagraphStyle Self='ParagraphStyle/P' Name='P'"
      " PointSize='11'><Properties><AllNestedStyles><ListItem><AppliedCharacterStyle>CharacterStyle/C"
      "</AppliedCharacterStyle><Delimiter type='enumeration'>Dropcap</Delimiter></ListItem></AllNestedStyles>"
      "<TabList type='list'><ListItem type='record'><Position>36</Position></ListItem></TabList></Properties>"
      "</ParagraphStyle></RootParagraphStyleGroup><RootCharacterStyleGroup><CharacterStyle Self='CharacterStyle/C'"
      " Name='C'/></RootCharacterStyleGroup><RootObjectStyleGroup><ObjectStyle Self='ObjectStyle/O' Name='O'"
      " BasedOn='ObjectStyle/O' FillColor='Color/Black'/></RootObjectStyleGroup></idPkg:Styles>";
  const std::string box = "<Properties><PathGeometry><GeometryPathType><PathPointArray><PathPointType Anchor='0 0'/>"
                          "<PathPointType Anchor='0 90'/><PathPointType Anchor='90 90'/><PathPointType Anchor='90 0'/>"
                          "</PathPointArray></GeometryPathType></PathGeometry></Properties>";
  // Frame 'b' is moved 100 to the right, so its box spans x 100 to 190, clear of frame 'a', which
  // ends at 90.
  const std::string spread =
      "<idPkg:Spread xmlns:idPkg='p'><Spread Self='sp'><Page Self='pg' GeometricBounds='0 0 792 612'/>"
      "<TextFrame Self='a' ParentStory='st' NextTextFrame='b' AppliedObjectStyle='ObjectStyle/O'>" + box +
      "<TextFramePreference TextColumnCount='2'/></TextFrame><TextFrame Self='b' ParentStory='st'"
      " ItemTransform='1 0 0 1 100 0'>" + box + "</TextFrame><Group>" + "<Rectangle>" + box +
      "<Image><Properties><Contents>iVBORw0KGgo=</Contents><GraphicBounds Right='4' Bottom='4'/></Properties>"
      "</Image></Rectangle></Group></Spread></idPkg:Spread>";
  // Cell names read column:row. '0:0' spans both columns and fills the header row; '0:1' and '1:1'
  // fill the second row.
  const std::string story =
      "<idPkg:Story xmlns:idPkg='p'><Story Self='st'><ParagraphStyleRange AppliedParagraphStyle='ParagraphStyle/P'>"
      "<CharacterStyleRange PointSize='12'><Content>Text</Content><Footnote><Content>&#9;note</Content>"
      "<CrossReferenceSource Self='x'/></Footnote><HyperlinkTextDestination Self='d' Name='D'/>"
      "<PageReference PageReferenceType='ForNextNParagraphs' PageReferenceLimit='2'/><Br/>"
      "<Table HeaderRowCount='1'><Row/><Row/><Column/><Column/><Cell Name='0:0' ColumnSpan='2'>"
      "<Content>head</Content></Cell><Cell Name='0:1'><Content>a</Content></Cell><Cell Name='1:1'>"
      "<Content>b</Content></Cell></Table><Content>after</Content><Rectangle>" + box +
      "<AnchoredObjectSetting AnchoredPosition='Anchored'/></Rectangle><Br/></CharacterStyleRange>"
      "<CharacterStyleRange ParagraphBreakType='NextFrame'><Content>more</Content><Br/></CharacterStyleRange>"
      "</ParagraphStyleRange></Story></idPkg:Story>";
  // The designmap has to stay first: the mutation loop picks its part from index 1 up and so
  // leaves the list of parts whole.
  return {{"designmap.xml", designmap}, {"Resources/Styles.xml", styles}, {"Spreads/s.xml", spread},
          {"Stories/st.xml", story}};
}

// The parts are changed before they are zipped, so every change reaches the
// XML and the readers behind it.
TEST(IdmlImportFuzzSmoke, StoryPackageImportsAndSurvivesMutation) {
  const Parts parts = story_package_parts();
  const Bytes seed = zip_parts(parts);
  auto imported = import_idml(seed, {});
  ASSERT_TRUE(imported) << imported.error().display();
  // An assertion that stops the test, because the next line dereferences the first story.
  ASSERT_EQ(imported->document.stories.size(), 1u);
  const auto& story = *imported->document.stories.begin()->second;
  EXPECT_EQ(story.extras->tables.size(), 1u);
  EXPECT_EQ(story.extras->notes.size(), 1u);
  EXPECT_EQ(story.frames.size(), 2u);
  // The cross-reference sits in the footnote's own text, while its anchor belongs to the story
  // around it.
  EXPECT_EQ(story.extras->notes[0]->text.extras->xrefs[0]->target, story.extras->anchors[0]->id);
  constexpr std::uint32_t kSeed = 46;
  std::mt19937 rng(kSeed);
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  static constexpr char kBytes[] = "<>/='\" 0123456789-.:&;#xabcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int round = 0; round < 600; ++round) {
    // Each round edits a fresh copy, so damage stays at one to four edits and doesn't pile up.
    Parts input = parts;
    std::string& part = input[1 + rng() % (input.size() - 1)].second;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      // The modulo needs a part that isn't empty; the check at the end of each edit keeps that
      // true.
      const std::size_t at = rng() % part.size();
      switch (rng() % 3) {
        // The size less one leaves out the string's closing null.
        case 0: part[at] = kBytes[rng() % (sizeof(kBytes) - 1)]; break;
        // Near the end of the part, erase takes only what is left.
        case 1: part.erase(at, 1 + rng() % 8); break;
        // Copies 1 to 40 characters from elsewhere in the same part, which can repeat tags,
        // attributes or ids.
        default: part.insert(at, part.substr(rng() % part.size(), 1 + rng() % 40));
      }
      if (part.empty()) part = "<x/>";
    }
    // Zipping after the edits gives each entry a checksum that matches its changed content.
    const Bytes bytes = zip_parts(input);
    fuzz_one(bytes.data(), bytes.size());
  }
}

TEST(IdmlImportFuzzSmoke, MutatedPackagesNeverCrash) {
  const Bytes seed = stored_package();
  fuzz_one(seed.data(), seed.size());
  // Starts with empty input and grows in steps of 97: a seed of 1000 bytes would be cut at 0, 97
  // and so on up to 970.
  for (std::size_t cut = 0; cut <= seed.size(); cut += 97) fuzz_one(seed.data(), cut);
  constexpr std::uint32_t kSeed = 20261218;
  std::mt19937 rng(kSeed);
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  for (int round = 0; round < 400; ++round) {
    Bytes input = seed;
    // Up to six writes; positions may repeat and a new value may equal the old, so fewer bytes can
    // change.
    const int flips = 1 + static_cast<int>(rng() % 6);
    for (int f = 0; f < flips; ++f) input[rng() % input.size()] = static_cast<std::uint8_t>(rng());
    fuzz_one(input.data(), input.size());
  }
}

}  // namespace
}  // namespace qw::idml::test
