// "file.exportIdml" with the IDML writer of this build: a package on disk,
// and an archive that refuses an entry ending in an error and no file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "qw/commands/file/idml_commands.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/engine/table.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/idml/export.hpp"

namespace qw::commands {
namespace {

namespace fs = std::filesystem;

// Takes every entry except "Resources/Styles.xml", so an export through it fails partway through
// building the package and not at the first call. The error text is spelled out in full because
// the refusal test expects exactly these words back from the command.
class RefusingArchive final : public idml::PackageArchive {
 public:
  Status add_entry(std::string_view name, std::string_view, bool) override {
    if (name == "Resources/Styles.xml") return error("zip writer: no room for Resources/Styles.xml");
    return {};
  }
  // Succeeds with two bytes on purpose: an exporter that ignored the refused entry and went on to
  // finish would return a result, and the refusal test would catch it.
  Res<idml::Bytes> finish() override { return idml::Bytes{'P', 'K'}; }
};

class IdmlExport : public ::testing::Test {
 protected:
  // Gives each test its own directory and an engine whose slot 0 holds a blank document and is
  // active. Tests that need content copy that document, change the copy and put a new slot in its
  // place.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qw-idml-export-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string.
    dir_ = ::mkdtemp(pattern.data());
    engine_.slots.push_back(engine::make_document_slot(doc::new_document({}), std::nullopt));
    engine_.active = 0;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  engine::Engine engine_ = engine::create_engine(engine::CommandTable{});
};

TEST_F(IdmlExport, WritesThePackage) {
  std::string path = (dir_ / "out.idml").string();
  auto r = cmd_file_export_idml(engine_, qw::engine::DeclaredView(json::Value::object({{"path", path}})));
  ASSERT_TRUE(r) << r.error().display();
  std::ifstream in(path, std::ios::binary);
  // A ZIP local file header has 30 fixed bytes followed by the entry name. The 8 letters of
  // "mimetype" therefore end at byte 38, and finding them at offset 30 shows that this entry comes
  // first in the package.
  std::string head(38, '\0');
  in.read(head.data(), 38);
  EXPECT_EQ(head.substr(0, 2), "PK");
  EXPECT_EQ(head.substr(30, 8), "mimetype");
  EXPECT_EQ((*r)["bytes"].get_u64(), std::optional<std::uint64_t>(fs::file_size(path)));
}

TEST_F(IdmlExport, TellsThatEndnoteReferencesAreLeftOut) {
  // The package has no place for an endnote reference: the export says so
  // where it would otherwise drop them without a word.
  const auto endnotes_result = [&](const json::Value& params) {
    auto r = cmd_file_export_idml(engine_, qw::engine::DeclaredView(params));
    EXPECT_TRUE(r) << r.error().display();
    return r ? json::to_compact((*r)["warnings"]).value_or("") : "";
  };
  // With nothing to tell, the result still carries "warnings", as an empty array.
  EXPECT_EQ(endnotes_result(json::Value::empty_object()), "[]");

  doc::Document d = *engine_.slots[0].document;
  doc::Story story = doc::new_story_with_text(++d.next_id, "One claim. Another.", doc::default_para_format());
  // "One claim." is 10 characters long, so the first reference lands right after its full stop.
  // The second position is read only after this insert, so it is the end of the text as it then
  // stands.
  doc::insert_endnote(story, 10, "First source.", {});
  doc::insert_endnote(story, story.text.size(), "Second source.", {});
  d.stories[StoryId(story.id)] = doc::StoryRef(std::move(story));
  engine_.slots[0] = engine::make_document_slot(std::move(d), std::nullopt);

  const std::string told =
      R"(["2 endnote references can't be written to IDML and are left out; the endnotes' text stays in the )"
      R"(endnote story, without links to the references"])";
  EXPECT_EQ(endnotes_result(json::Value::empty_object()), told);
  // The same warning is expected whether the package is returned in the result or written to a
  // path.
  EXPECT_EQ(endnotes_result(json::Value::object({{"path", (dir_ / "notes.idml").string()}})), told);
}

TEST_F(IdmlExport, TellsThatEditorialNotesAreLeftOut) {
  // Editorial notes have no place in the package either; one note and two
  // (beside an endnote, told on its own) are counted over all stories.
  const auto warnings = [&] {
    auto r = cmd_file_export_idml(engine_, qw::engine::DeclaredView(json::Value::empty_object()));
    EXPECT_TRUE(r) << r.error().display();
    return r ? json::to_compact((*r)["warnings"]).value_or("") : "";
  };
  // This single character in the story text is what the export counts as an editorial note; no
  // author or note text is set up for it here.
  const std::string note = "\uE010";
  doc::Document d = *engine_.slots[0].document;
  doc::Story first = doc::new_story_with_text(++d.next_id, "Check this.", doc::default_para_format());
  doc::insert_text_at(first, 5, note);
  d.stories[StoryId(first.id)] = doc::StoryRef(first);
  // Passes a copy of the document, since the second half of the test adds another story to it.
  engine_.slots[0] = engine::make_document_slot(d, std::nullopt);
  EXPECT_EQ(warnings(), R"(["1 editorial note can't be written to IDML and is left out, with its author and text"])");

  doc::Story second = doc::new_story_with_text(++d.next_id, "And that.", doc::default_para_format());
  doc::insert_text_at(second, 0, note);
  doc::insert_endnote(second, second.text.size(), "Source.", {});
  d.stories[StoryId(second.id)] = doc::StoryRef(std::move(second));
  engine_.slots[0] = engine::make_document_slot(std::move(d), std::nullopt);
  // The first story is still in the document, so its note and the one in the second story add up
  // to 2. The endnote warning comes before the one for notes.
  EXPECT_EQ(warnings(),
            R"(["1 endnote reference can't be written to IDML and is left out; the endnotes' text stays in the )"
            R"(endnote story, without links to the references",)"
            R"("2 editorial notes can't be written to IDML and are left out, with their author and text"])");
}

// Form fields and hyperlinks have no place in the package, and a face
// that lacks the characters set in it shows boxes in the package's readers
// as here: the export names each. The frame with the field is written, as
// a frame.
TEST_F(IdmlExport, TellsOfFormFieldsHyperlinksAndMissingGlyphs) {
  doc::Document d = *engine_.slots[0].document;
  // Builds a frame and its story linked both ways: the story lists the frame's id and the frame's
  // content holds the story's id. The story is stored in the document here, but the frame is only
  // returned, and the caller must put it on a spread.
  auto frame_with = [&](std::string_view text) {
    doc::Item frame = doc::new_item(ItemId{++d.next_id}, d.layers.front().id, doc::Shape::kRectangle,
                                    geom::make_rect_path({72, 72}, {400, 300}));
    doc::Story story = doc::new_story_with_text(++d.next_id, text, doc::default_para_format());
    story.frames = {frame.id.value};
    doc::TextFrame tf;
    tf.story = StoryId(story.id);
    tf.options = doc::default_text_frame_options();
    frame.content.value = tf;
    d.stories[StoryId(story.id)] = doc::StoryRef(std::move(story));
    return frame;
  };
  doc::Item field = frame_with("Name");
  field.extras.mut().form_field = doc::FormField{};
  // Kept before the frame is moved into the spread, because both hyperlinks below name it as their
  // source.
  const ItemId field_id = field.id;
  d.spreads.front().mut().items.push_back(doc::ItemRef(std::move(field)));
  // "مرحبا" in the default Source Serif 4, which has no Arabic.
  d.spreads.front().mut().items.push_back(doc::ItemRef(frame_with("\u0645\u0631\u062D\u0628\u0627")));
  // Both links start from the same frame, one to a URL and one to a page, and the warning counts
  // 2: it counts links, not the frames they sit on.
  d.hyperlinks.push_back({1, "Site", {doc::HyperlinkSource::Item{field_id}}, {doc::HyperlinkDest::Url{"https://x.org"}}});
  d.hyperlinks.push_back({2, "Back", {doc::HyperlinkSource::Item{field_id}}, {doc::HyperlinkDest::Page{0}}});
  engine_.slots[0] = engine::make_document_slot(std::move(d), std::nullopt);
  auto r = cmd_file_export_idml(engine_, qw::engine::DeclaredView(json::Value::empty_object()));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(json::to_compact((*r)["warnings"]).value_or(""),
            R"(["1 form field can't be written to IDML and is left out; its frame is exported as a plain frame",)"
            R"("2 hyperlinks can't be written to IDML and are left out; their text and frames are exported without them",)"
            "\"font `Source Serif 4 Regular` lacks 5 character(s) of the text set in it (\u0645 \u0631 \u062D \u0628 "
            "\u0627): they show as missing-glyph boxes\"]");
}

TEST_F(IdmlExport, ARefusedEntryFailsAndWritesNoFile) {
  // Stands in for the writer that the command otherwise uses, running the real exporter against
  // the refusing archive and passing on just the message of its error.
  IdmlWriter writer = [](const doc::Document& d, bool embed,
                         compose::CompositionCache*) -> Result<engine::Bytes, std::string> {
    RefusingArchive archive;
    auto bytes = idml::export_idml(d, embed, archive);
    if (!bytes) return fail(bytes.error().message);
    return std::move(*bytes);
  };
  std::string path = (dir_ / "refused.idml").string();
  auto r = export_idml_document(engine_, qw::engine::DeclaredView(json::Value::object({{"path", path}})), writer);
  ASSERT_FALSE(r);
  // The archive's message comes through the exporter, the writer and the command unchanged, and
  // the target path must not exist afterwards, not even as an empty file.
  EXPECT_EQ(r.error().display(), "zip writer: no room for Resources/Styles.xml");
  EXPECT_FALSE(fs::exists(path));
}

// The two rows as the command list and `describe` show them.
TEST(IdmlRows, LabelsAndParameterTexts) {
  const std::vector<engine::CommandDescriptor> rows = idml_exchange_commands();
  // Fatal, because the checks below index both rows. Their positions are fixed too: export is row
  // 0 and open is row 1.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].id, "file.openIdml");
  EXPECT_EQ(rows[1].label, "Open IDML");
  EXPECT_EQ(rows[1].params,
            "{path | base64, name?} \u2014 opens an IDML package as a new document (linked images are read next to "
            "the file or from its Links/ folder; the fonts in a `Document Fonts` folder beside it load first) \u2192 "
            "{index, documentFonts, warnings: package parts missing, font files skipped, frames left empty by a "
            "substitute face, missingFonts: the families text is set in that are not installed}");
  EXPECT_EQ(rows[0].id, "file.exportIdml");
  EXPECT_EQ(rows[0].label, "Export IDML\u2026");
  EXPECT_EQ(rows[0].params,
            "{path?, embedImages?: true} \u2014 writes an IDML package to `path`, or returns {base64} without a path");
}

}  // namespace
}  // namespace qw::commands
