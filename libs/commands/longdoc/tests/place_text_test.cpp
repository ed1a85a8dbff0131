// Placing text files through "file.place": targets, style rules, links and
// the refusals that leave the document as it was.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "qw/commands/longdoc/place_text.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/command_modules.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/param_keys.hpp"
#include "qw/engine/table.hpp"
#include "qw/package/zip_writer.hpp"
#include "qw/textimport/import.hpp"

namespace qw::commands {
namespace {

const engine::CommandTable& module_table() {
  static const engine::GroupBuilder groups[] = {place_commands, engine::preference_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

std::string b64(std::string_view text) { return engine::encode_base64(text); }

// A three-page document with styles Body and Body_wrd_1, and text frame
// `frame` holding story `story` with "old text".
struct Fixture {
  engine::Engine engine = engine::create_engine(module_table());
  ItemId frame;
  StoryId story;

  Fixture() {
    doc::NewDocumentOptions options;
    options.pages = 3;
    doc::Document d = doc::new_document(options);
    doc::Styles& styles = doc::styles_make_mut(d);
    for (const char* name : {"Body", "Body_wrd_1"}) {
      doc::ParagraphStyle s;
      s.name = name;
      styles.paragraph.push_back(s);
    }
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {50, 50}, {300, 400}, d.layers[0].id,
                                                  "old text", doc::default_para_format());
    frame = made->first;
    story = made->second;
    engine::add_document_slot(engine, engine::make_document_slot(std::move(d), std::nullopt));
    engine::activate_document_slot(engine, 0);
  }
  const doc::Document& doc() const { return *engine.slots[0].document; }
  std::string run(std::string_view params) {
    auto r = engine::execute_command(engine, "file.place", json::parse(params).value());
    if (!r) return r.error().display();
    return json::to_compact(*r).value();
  }
  const doc::Story& story_of(std::uint64_t id) const { return *doc::story_by_id(doc(), StoryId(id)); }
};

std::string invalid(std::string_view message) {
  return fmt::format("invalid parameters for `file.place`: {}", message);
}

// Tagged text with a paragraph in "Body" (a style the document has) and
// one in "Heading 1" (a style it lacks).
constexpr std::string_view kTagged = "<ASCII-WIN>\n<ParaStyle:Body>First para\n<ParaStyle:Heading 1>Head";

TEST(PlaceText, TargetsCaretFrameSelectionAndNewFrame) {
  {  // a caret in the story, with `frame` its own frame: the selected text is replaced
    Fixture f;
    f.engine.slots[0].selection.text = engine::TextCaret{f.story, 0, 3, std::nullopt, std::nullopt};
    const json::Value params =
        json::parse(fmt::format(R"({{"base64":"{}","name":"a.txt","frame":{}}})", b64("NEW"), f.frame.value)).value();
    engine::ParameterCheck check(module_table(), "file.place", params);
    const std::string r = f.run(json::to_compact(params).value());
    EXPECT_EQ(check.warnings(true), std::vector<std::string>{});
    EXPECT_EQ(r, fmt::format(R"({{"overset":false,"pagesAdded":0,"story":{},"warnings":[]}})", f.story.value));
    EXPECT_EQ(f.story_of(f.story.value).text, "NEW text");
    EXPECT_EQ(f.engine.slots[0].selection.text->focus, 3u);
  }
  {  // a `frame` other than the caret's is the target; one that names nothing is refused
    Fixture f;
    doc::Document d = *f.engine.slots[0].document;
    const auto other = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {350, 50}, {500, 400},
                                                         d.layers[0].id, "", doc::default_para_format());
    f.engine.slots[0].document = std::make_shared<doc::Document>(std::move(d));
    f.engine.slots[0].selection.text = engine::TextCaret{f.story, 0, 3, std::nullopt, std::nullopt};
    EXPECT_EQ(f.run(fmt::format(R"({{"base64":"{}","name":"a.txt","frame":999}})", b64("NEW"))),
              invalid("no such frame"));
    EXPECT_EQ(f.story_of(f.story.value).text, "old text");
    f.run(fmt::format(R"({{"base64":"{}","name":"a.txt","frame":{}}})", b64("NEW"), other->first.value));
    EXPECT_EQ(f.story_of(f.story.value).text, "old text");
    EXPECT_EQ(f.story_of(other->second.value).text, "NEW");
    EXPECT_EQ(f.engine.slots[0].selection.items, std::vector<std::uint64_t>{other->first.value});
  }
  {  // a caret in a table cell does not count: `frame` is used
    Fixture f;
    f.engine.slots[0].selection.text = engine::TextCaret{f.story, 0, 0, std::nullopt, engine::CellRef{}};
    f.run(fmt::format(R"({{"base64":"{}","name":"a.txt","frame":{}}})", b64("whole"), f.frame.value));
    EXPECT_EQ(f.story_of(f.story.value).text, "whole");
    EXPECT_EQ(f.engine.slots[0].selection.items, std::vector<std::uint64_t>{f.frame.value});
  }
  {  // the selected text frame is filled
    Fixture f;
    f.engine.slots[0].selection.items = {f.frame.value};
    f.run(fmt::format(R"({{"base64":"{}","name":"a.md"}})", b64("from selection")));
    EXPECT_EQ(f.story_of(f.story.value).text, "from selection");
  }
  // A new frame on the page named: page 99 of 3 on the last page, in its
  // margins; page 0 counts as 1, on the first.
  const struct {
    int page;
    bool last_spread;
    std::string_view text;
  } pages[] = {{99, true, "new frame"}, {0, false, "first page"}};
  for (const auto& c : pages) {
    SCOPED_TRACE(c.page);
    Fixture f;
    const std::size_t spread = c.last_spread ? f.doc().spreads.size() - 1 : 0;
    const std::size_t before = f.doc().spreads[spread]->items.size();
    f.run(fmt::format(R"({{"base64":"{}","name":"a.txt","page":{}}})", b64(c.text), c.page));
    ASSERT_EQ(f.doc().spreads[spread]->items.size(), before + 1);
    const doc::Item& item = *f.doc().spreads[spread]->items.back();
    ASSERT_TRUE(item.content.text());
    EXPECT_EQ(f.story_of(item.content.text()->story.value).text, c.text);
  }
}

// At a caret the paragraph around it keeps its format where it holds text;
// an empty one takes the file's first paragraph format (its second
// paragraph takes the file's second style either way).
TEST(PlaceText, CaretParagraphKeepsItsFormat) {
  struct Case {
    std::size_t anchor, focus;
    std::string_view text;
    std::string_view first_style;
  };
  // The file's first paragraph is in Body, the host's in [Basic Paragraph].
  const Case cases[] = {
      {0, 8, "First para\nHead", "Body"},                           // the whole text selected: the host is empty
      {0, 3, "First para\nHead text", "[Basic Paragraph]"},         // text after the caret stays
      {8, 8, "old textFirst para\nHead", "[Basic Paragraph]"},      // text before it
  };
  for (const Case& c : cases) {
    Fixture f;
    f.engine.slots[0].selection.text = engine::TextCaret{f.story, c.anchor, c.focus, std::nullopt, std::nullopt};
    const std::string r = f.run(fmt::format(R"({{"base64":"{}","name":"a.txt"}})", b64(kTagged)));
    ASSERT_TRUE(r.starts_with("{")) << r;
    const doc::Story& s = f.story_of(f.story.value);
    EXPECT_EQ(s.text, c.text) << c.anchor << ".." << c.focus;
    ASSERT_EQ(s.paras.size(), 2u) << c.anchor << ".." << c.focus;
    EXPECT_EQ(s.paras[0].style, c.first_style) << c.anchor << ".." << c.focus;
    EXPECT_EQ(s.paras[1].style, "Heading 1") << c.anchor << ".." << c.focus;
  }
}

// A Word file's hyperlinks become the document's, over the placed text:
// at a caret their offsets follow the text before it.
TEST(PlaceText, AWordFilesHyperlinksBecomeTheDocuments) {
  package::ZipWriter zip;
  ASSERT_TRUE(zip.add_text("word/document.xml",
                           R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>)"
                           R"(<w:p><w:r><w:t xml:space="preserve">Go to </w:t></w:r><w:hyperlink r:id="rId1">)"
                           R"(<w:r><w:t>the site</w:t></w:r></w:hyperlink></w:p></w:body></w:document>)",
                           false));
  ASSERT_TRUE(zip.add_text("word/_rels/document.xml.rels",
                           R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                           R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/)"
                           R"(relationships/hyperlink" Target="https://example.org/" TargetMode="External"/>)"
                           R"(</Relationships>)",
                           false));
  auto bytes = zip.finish();
  ASSERT_TRUE(bytes);
  const std::string docx(bytes->begin(), bytes->end());
  for (std::size_t caret : {std::size_t{0}, std::size_t{4}}) {
    Fixture f;
    f.engine.slots[0].selection.text = engine::TextCaret{f.story, caret, caret, std::nullopt, std::nullopt};
    const std::string r = f.run(fmt::format(R"({{"base64":"{}","name":"a.docx"}})", b64(docx)));
    ASSERT_TRUE(r.starts_with("{")) << r;
    ASSERT_EQ(f.doc().hyperlinks.size(), 1u) << caret;
    const doc::Hyperlink& link = f.doc().hyperlinks[0];
    EXPECT_EQ(link.dest, (doc::HyperlinkDest{doc::HyperlinkDest::Url{"https://example.org/"}}));
    EXPECT_EQ(link.name, "https://example.org/");
    const auto& source = std::get<doc::HyperlinkSource::Text>(link.source.value);
    EXPECT_EQ(source.story, f.story);
    EXPECT_EQ(f.story_of(f.story.value).text.substr(source.start, source.end - source.start), "the site") << caret;
  }
}

// Hidden text comes in under the file's hidden condition, which the
// document gains where it has no condition of that name (one it has is
// left as it is); without the file's styles the text stays under it.
TEST(PlaceText, HiddenTextStaysHidden) {
  const std::string rtf = "{\\rtf1 shown {\\v hidden} after}";
  for (const bool own_condition : {false, true})
    for (const bool remove_styles : {false, true}) {
      SCOPED_TRACE(fmt::format("own condition {}, removeStyles {}", own_condition, remove_styles));
      Fixture f;
      if (own_condition) {
        doc::Document d = *f.engine.slots[0].document;
        d.conditions.push_back(doc::Condition{"Hidden", {}, true});
        f.engine.slots[0].document = std::make_shared<doc::Document>(std::move(d));
      }
      const std::string r = f.run(fmt::format(R"({{"base64":"{}","name":"a.rtf","frame":{},"removeStyles":{}}})",
                                              b64(rtf), f.frame.value, remove_styles));
      ASSERT_TRUE(r.starts_with("{")) << r;
      ASSERT_EQ(f.doc().conditions.size(), 1u);
      EXPECT_EQ(f.doc().conditions[0].name, "Hidden");
      EXPECT_EQ(f.doc().conditions[0].visible, own_condition);
      const doc::Story& story = f.story_of(f.story.value);
      EXPECT_EQ(story.text, "shown hidden after");
      std::size_t at = 0;
      std::string under;
      for (const doc::CharRun& run : story.chars) {
        if (run.format->over.conditions == doc::TextList{"Hidden"}) under += story.text.substr(at, run.len);
        at += run.len;
      }
      EXPECT_EQ(under, "hidden");
    }
}

TEST(PlaceText, RefusalsLeaveTheDocument) {
  Fixture f;
  const auto before = f.doc();
  const std::string refused[][2] = {
      {fmt::format(R"({{"base64":"{}","name":"a.txt","frame":999}})", b64("x")), invalid("no such frame")},
      {fmt::format(R"({{"base64":"{}","name":"a.txt","styleConflicts":"keep"}})", b64("x")),
       invalid("unknown styleConflicts `keep` (useExisting, redefine, autoRename)")},
      {fmt::format(R"({{"base64":"{}","name":"a.docx"}})", b64("not a zip")),
       invalid(textimport::import_text_file("a.docx", textimport::as_bytes("not a zip")).error().display())},
      {fmt::format(R"({{"base64":"{}","name":"a.png"}})", b64("x")),
       invalid("can't place `a.png`: only text files (.txt, .text, .md, .rtf, .docx, .xlsx) are placed")},
      {R"({"path":"/nonexistent/file.txt"})", ""},
  };
  for (const auto& [params, message] : refused) {
    const std::string r = f.run(params);
    if (message.empty()) {
      EXPECT_TRUE(r.starts_with("invalid parameters for `file.place`: ")) << r;
    } else {
      EXPECT_EQ(r, message) << params;
    }
    EXPECT_EQ(f.doc(), before) << params;
  }
  // no source: the interface is asked to pick a file
  EXPECT_EQ(f.run("{}"), "null");
  ASSERT_EQ(f.engine.interface_requests.size(), 1u);
  EXPECT_EQ(*json::to_compact(f.engine.interface_requests[0]), R"({"kind":"pick","params":{},"purpose":"place"})");
}

// Stand-ins for the lent autoflow: one that records its call and adds
// pages, one that fails after changing the document.
struct AutoflowCall {
  StoryId story;
  std::uint64_t limit = 0;
  std::string command;
};
AutoflowCall g_autoflow;
Result<std::uint64_t, engine::CommandError> adds_three(doc::Document&, StoryId story, std::uint64_t limit,
                                                       std::string_view command) {
  g_autoflow = {story, limit, std::string(command)};
  return 3;
}
Result<std::uint64_t, engine::CommandError> fails(doc::Document& d, StoryId, std::uint64_t, std::string_view command) {
  d.spreads.clear();
  return fail(engine::invalid_params_error_owned(command, "too many pages"));
}

TEST(PlaceText, AutoflowRunsThePlacedStoryOn) {
  Fixture f;
  const std::string params = fmt::format(R"({{"base64":"{}","name":"a.txt","frame":{},"autoflow":true}})", b64("x"),
                                         f.frame.value);
  EXPECT_EQ(f.run(params), invalid("autoflow isn't available here"));
  auto r = run_file_place(f.engine, qw::engine::DeclaredView(json::parse(params).value()), adds_three);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->find("pagesAdded")->get_u64(), 3u);
  EXPECT_EQ(g_autoflow.story, f.story);
  EXPECT_EQ(g_autoflow.limit, 2000u);
  EXPECT_EQ(g_autoflow.command, "file.place");

  const auto before = f.doc();
  r = run_file_place(f.engine, qw::engine::DeclaredView(json::parse(params).value()), fails);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), invalid("too many pages"));
  EXPECT_EQ(f.doc(), before);
}

TEST(PlaceText, StyleRulesAndMap) {
  struct Case {
    const char* params;
    const char* first_style;  // of the placed story's first paragraph
    const char* second_style;
    bool has_body_wrd_2;
    bool has_heading;
  };
  const Case cases[] = {
      {R"("styleConflicts":"autoRename")", "Body_wrd_2", "Heading 1", true, true},
      {R"("styleConflicts":"useExisting")", "Body", "Heading 1", false, true},
      {R"("styleMap":{"Heading 1":"Body_wrd_1"})", "Body", "Body_wrd_1", false, false},
      // A member given as null is left out, as a null parameter is; the
      // other mapping still holds.
      {R"("styleMap":{"Body":null,"Heading 1":"Body_wrd_1"})", "Body", "Body_wrd_1", false, false},
      // A target the document lacks (or one differing only in case) is no
      // mapping: the style comes in as without one.
      {R"("styleMap":{"Heading 1":"No Such Style"})", "Body", "Heading 1", false, true},
      {R"("styleMap":{"Heading 1":"body"})", "Body", "Heading 1", false, true},
      {R"("removeStyles":true,"styleMap":{"Heading 1":"Body_wrd_1"})", "[Basic Paragraph]", "[Basic Paragraph]",
       false, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    const std::string r =
        f.run(fmt::format(R"({{"base64":"{}","name":"a.txt","frame":{},{}}})", b64(kTagged), f.frame.value, c.params));
    ASSERT_TRUE(r.starts_with("{")) << r;
    const doc::Story& s = f.story_of(f.story.value);
    ASSERT_GE(s.paras.size(), 2u) << c.params;
    EXPECT_EQ(s.paras[0].style, c.first_style) << c.params;
    EXPECT_EQ(s.paras[1].style, c.second_style) << c.params;
    const auto& styles = f.doc().styles->paragraph;
    auto has = [&](std::string_view n) {
      return std::any_of(styles.begin(), styles.end(), [&](const doc::ParagraphStyle& p) { return p.name == n; });
    };
    EXPECT_EQ(has("Body_wrd_2"), c.has_body_wrd_2) << c.params;
    EXPECT_EQ(has("Heading 1"), c.has_heading) << c.params;
  }
}

TEST(PlaceText, LinksRecordTheFile) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qw-place-text-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "notes.txt").string();
  std::ofstream(path) << "linked text";
  {
    Fixture f;
    const std::string r = f.run(fmt::format(R"({{"path":"{}","frame":{},"link":true}})", path, f.frame.value));
    ASSERT_TRUE(r.starts_with("{")) << r;
    const doc::Story& s = f.story_of(f.story.value);
    ASSERT_TRUE(s.extras->file_link);
    EXPECT_EQ(s.extras->file_link->path, path);
    EXPECT_EQ(s.extras->file_link->size, 11u);
    EXPECT_EQ(s.extras->file_link->hash, json::fnv1a_64_hex("linked text"));
    EXPECT_EQ(s.extras->file_link->style_conflicts, "useExisting");
    EXPECT_EQ(s.extras->file_link->story_hash, doc::story_fingerprint(s));
    EXPECT_EQ(s.extras->file_link->mtime, 0);  // written just now
  }
  {  // the preference decides when `link` is omitted; Base64 is never linked
    Fixture f;
    f.engine.prefs.link_text_files = true;
    f.run(fmt::format(R"({{"path":"{}","frame":{}}})", path, f.frame.value));
    EXPECT_TRUE(f.story_of(f.story.value).extras->file_link);
    f.run(fmt::format(R"({{"base64":"{}","name":"a.txt","frame":{},"link":true}})", b64("x"), f.frame.value));
    EXPECT_FALSE(f.story_of(f.story.value).extras->file_link);
  }
  {  // an insertion point is never linked
    Fixture f;
    f.engine.slots[0].selection.text = engine::TextCaret{f.story, 0, 0, std::nullopt, std::nullopt};
    EXPECT_EQ(f.run(fmt::format(R"({{"path":"{}","link":true}})", path)),
              fmt::format(R"({{"overset":false,"pagesAdded":0,"story":{},"warnings":["not linked: a linked text )"
                          R"(file fills a whole story, not an insertion point"]}})",
                          f.story.value));
    EXPECT_FALSE(f.story_of(f.story.value).extras->file_link);
  }
  std::filesystem::remove_all(dir);
}

TEST(PlaceText, LinkModificationTime) {
  doc::Story s;
  const std::int64_t now = 1'000'000;
  struct Case {
    std::optional<FileFingerprint> fp;
    std::int64_t mtime;
  };
  const Case cases[] = {
      {FileFingerprint{3, now}, 0},           {FileFingerprint{3, now - 1}, 0}, {FileFingerprint{3, now - 2}, now - 2},
      {FileFingerprint{4, now - 100}, 0},  // size differs
      {std::nullopt, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(make_text_file_link("p", "abc", c.fp, {}, StyleConflicts::kRedefine, false, s, now).mtime, c.mtime);
  }
  EXPECT_EQ(make_text_file_link("p", "abc", std::nullopt, {}, StyleConflicts::kRedefine, false, s, now)
                .style_conflicts,
            "redefine");
}

}  // namespace
}  // namespace qw::commands
