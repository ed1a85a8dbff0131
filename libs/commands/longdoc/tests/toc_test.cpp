// Tables of contents through their rows: entry order by page and position,
// levels and styles, the stored record that update regenerates, and the
// refusals that leave the document as it was.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "qw/commands/longdoc/toc_commands.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/command_modules.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands {
namespace {

const engine::CommandTable& module_table() {
  static const engine::GroupBuilder groups[] = {engine::preference_commands, toc_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

// Three single pages. Page 2 holds a frame with Alpha (Head), a body
// paragraph and Beta (Sub); page 1 holds Gamma (Head) low on the page and,
// in a story made later, Delta (Head) above it.
struct Fixture {
  engine::Engine engine = engine::create_engine(module_table());

  StoryId add_frame(doc::Document& d, std::size_t spread, Box r, std::string_view text,
                    const std::vector<std::string>& styles) {
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(spread), {r.x0, r.y0}, {r.x1, r.y1},
                                                  d.layers[0].id, std::string(text), doc::default_para_format());
    doc::Story& s = *doc::story_by_id_mut(d, made->second);
    for (std::size_t i = 0; i < styles.size() && i < s.paras.size(); ++i) s.paras.edit(i).style = styles[i];
    return made->second;
  }

  Fixture() {
    doc::NewDocumentOptions options;
    options.pages = 3;
    options.facing_pages = false;
    doc::Document d = doc::new_document(options);
    doc::Styles& styles = doc::styles_make_mut(d);
    for (const char* name : {"Head", "Sub", "Own Entry"}) {
      doc::ParagraphStyle s;
      s.name = name;
      styles.paragraph.push_back(s);
    }
    add_frame(d, 1, {50, 50, 300, 400}, "Alpha\nbody text\nBeta", {"Head", "[Basic Paragraph]", "Sub"});
    add_frame(d, 0, {50, 500, 300, 600}, "Gamma \xEE\x80\x8A\tend", {"Head"});
    add_frame(d, 0, {50, 50, 300, 100}, "  \xEE\x80\x8B \nDelta", {"Head", "Head"});
    engine::add_document_slot(engine, engine::make_document_slot(std::move(d), std::nullopt));
    engine::activate_document_slot(engine, 0);
  }
  const doc::Document& doc() const { return *engine.slots[0].document; }
  std::string run(std::string_view id, std::string_view params = "{}") {
    auto r = engine::execute_command(engine, id, json::parse(params).value());
    if (!r) return r.error().display();
    return json::to_compact(*r).value();
  }
  const doc::Story& toc_story() const { return *doc::story_by_id(doc(), StoryId(doc().toc->story)); }
  std::vector<std::string> toc_styles() const {
    std::vector<std::string> out;
    for (const doc::ParaFormat& p : toc_story().paras) out.push_back(p.style);
    return out;
  }
  const doc::ParagraphStyle* style(std::string_view name) const {
    for (const doc::ParagraphStyle& s : doc().styles->paragraph)
      if (s.name == name) return &s;
    return nullptr;
  }
};

std::string invalid(std::string_view message) {
  return fmt::format("invalid parameters for `toc.generate`: {}", message);
}

TEST(Toc, EntriesInPageAndPositionOrder) {
  Fixture f;
  // A number in `styles` still counts as a position: Sub is level 3. The
  // empty heading (white space and a marker) gives no entry; the marker
  // and the tab in Gamma's paragraph become nothing and a space.
  EXPECT_EQ(f.run("toc.entries", R"({"styles":["Head",5,"Sub"]})"),
            R"([{"level":1,"page":"1","text":"Delta"},{"level":1,"page":"1","text":"Gamma  end"},)"
            R"({"level":1,"page":"2","text":"Alpha"},{"level":3,"page":"2","text":"Beta"}])");
  const auto before = f.engine.slots[0].document;
  EXPECT_EQ(f.run("toc.entries", R"({"entries":[{"style":"Sub","level":2}]})"),
            R"([{"level":2,"page":"2","text":"Beta"}])");
  EXPECT_EQ(f.engine.slots[0].document, before);
}

TEST(Toc, GenerateWritesTitleLevelsAndStyles) {
  Fixture f;
  const std::string r = f.run("toc.generate", R"({"styles":["Head","Sub"],"page":3})");
  ASSERT_TRUE(r.starts_with(R"({"entries":4,"story":)")) << r;
  EXPECT_EQ(f.toc_story().text, "Contents\nDelta\t1\nGamma  end\t1\nAlpha\t2\nBeta\t2");
  EXPECT_EQ(f.toc_styles(), (std::vector<std::string>{"TOC Title", "TOC Level 1", "TOC Level 1", "TOC Level 1",
                                                      "TOC Level 2"}));
  // The new frame is on page 3 and selected; the level styles take its
  // inner width as their right tab, indented 12 pt a level.
  ASSERT_EQ(f.engine.slots[0].selection.items.size(), 1u);
  EXPECT_EQ(f.toc_story().frames, f.engine.slots[0].selection.items);
  const doc::ParagraphStyle* l2 = f.style("TOC Level 2");
  ASSERT_TRUE(l2);
  EXPECT_EQ(l2->para.left_indent, 12.0);
  EXPECT_EQ(l2->para.space_before, 0.0);
  ASSERT_TRUE(l2->para.tabs && l2->para.tabs->size() == 1);
  EXPECT_EQ((*l2->para.tabs)[0].align, doc::TabAlign::kRight);
  EXPECT_EQ((*l2->para.tabs)[0].leader, ". ");
  EXPECT_GT((*l2->para.tabs)[0].position, 36.0);
  EXPECT_EQ(f.style("TOC Title")->chars.size, 16.0);
  EXPECT_EQ(f.style("TOC Level 3"), nullptr);  // only up to the highest level
}

TEST(Toc, NumbersSeparatorsAndEntryStyles) {
  struct Case {
    const char* params;
    const char* text;
  };
  const Case cases[] = {
      {R"({"styles":["Sub"],"title":""})", "Beta\t2"},
      {R"({"styles":["Sub"],"title":"A\nB","pageNumbers":false})", "A B\nBeta"},
      {R"({"entries":[{"style":"Sub","pageNumber":"before","separator":" - "}],"title":""})", "2 - Beta"},
      {R"({"entries":[{"style":"Sub","pageNumber":"none"}],"title":""})", "Beta"},
  };
  for (const Case& c : cases) {
    Fixture f;
    ASSERT_TRUE(f.run("toc.generate", c.params).starts_with("{")) << c.params;
    EXPECT_EQ(f.toc_story().text, c.text) << c.params;
  }
  Fixture f;
  f.run("toc.generate", R"({"entries":[{"style":"Sub","entryStyle":"Own Entry"}],"titleStyle":"Head"})");
  EXPECT_EQ(f.toc_styles(), (std::vector<std::string>{"Head", "Own Entry"}));
}

TEST(Toc, NarrowFrameTabAndExistingStylesKept) {
  Fixture f;
  doc::Document d = *f.engine.slots[0].document;
  doc::ParagraphStyle mine;
  mine.name = "TOC Level 1";
  mine.para.left_indent = 99;
  doc::styles_make_mut(d).paragraph.push_back(mine);
  f.engine.slots[0].document = std::make_shared<const doc::Document>(std::move(d));
  ASSERT_TRUE(f.run("toc.generate", R"({"entries":[{"style":"Head"},{"style":"Sub","level":2}],"rect":[0,0,20,100]})")
                  .starts_with("{"));
  EXPECT_EQ(f.style("TOC Level 1")->para.left_indent, 99.0);
  EXPECT_FALSE(f.style("TOC Level 1")->para.tabs);
  EXPECT_EQ((*f.style("TOC Level 2")->para.tabs)[0].position, 36.0);
}

TEST(Toc, ReplaceUpdateAndTheTablesOwnText) {
  Fixture f;
  EXPECT_EQ(f.run("toc.update"), "command `toc.update` is not available right now: the document has no table of contents");
  f.run("toc.generate", R"({"styles":["Head"]})");
  const std::uint64_t story = f.doc().toc->story;
  // The table's own paragraphs are never entries, even in an entry style.
  EXPECT_EQ(f.run("toc.entries", R"({"styles":["TOC Level 1"]})"), "[]");
  f.engine.slots[0].selection = {};
  EXPECT_EQ(f.run("toc.generate", R"({"styles":["Sub"]})"), fmt::format(R"({{"entries":1,"story":{}}})", story));
  EXPECT_TRUE(f.engine.slots[0].selection.items.empty());  // regenerated in place: selection kept
  EXPECT_EQ(f.run("toc.update"), fmt::format(R"({{"entries":1,"story":{}}})", story));
  EXPECT_EQ(f.toc_story().text, "Contents\nBeta\t2");
  const std::string fresh = f.run("toc.generate", R"({"styles":["Head"],"replace":false})");
  EXPECT_NE(fresh, fmt::format(R"({{"entries":3,"story":{}}})", story));
  EXPECT_NE(f.doc().toc->story, story);
  EXPECT_EQ(doc::story_by_id(f.doc(), StoryId(story))->text, "Contents\nBeta\t2");  // left as plain text
}

// Given no page or rectangle, the new table's frame never lands over the
// body text: the first page whose margin box holds no item, else a page
// added after the last; a page asked for is taken as asked.
TEST(Toc, ANewFrameGoesToAFreePageUnlessOneIsAsked) {
  Fixture f;
  auto spread_of_toc = [&] {
    const doc::Story& story = f.toc_story();
    std::optional<doc::ItemLocation> at = doc::locate_item_by_id(f.doc(), ItemId{story.frames.front()});
    return at ? std::optional<std::size_t>(at->spread.index) : std::nullopt;
  };
  ASSERT_TRUE(f.run("toc.generate", R"({"styles":["Head"]})").starts_with("{"));
  EXPECT_EQ(spread_of_toc(), std::optional<std::size_t>(2)) << "pages 1 and 2 hold text; page 3 is free";
  EXPECT_EQ(doc::total_pages(f.doc()), 3u);
  ASSERT_TRUE(f.run("toc.generate", R"({"styles":["Head"],"replace":false})").starts_with("{"));
  EXPECT_EQ(doc::total_pages(f.doc()), 4u) << "every page was taken: one is added";
  EXPECT_EQ(spread_of_toc(), std::optional<std::size_t>(3));
  ASSERT_TRUE(f.run("toc.generate", R"({"styles":["Head"],"replace":false,"page":1})").starts_with("{"));
  EXPECT_EQ(spread_of_toc(), std::optional<std::size_t>(0)) << "the page asked for";
  EXPECT_EQ(doc::total_pages(f.doc()), 4u);
}

TEST(Toc, RefusalsLeaveTheDocument) {
  Fixture f;
  const auto before = f.engine.slots[0].document;
  std::string long_name(257, 'x');
  const std::pair<std::string, std::string> cases[] = {
      {R"({"entries":[]})", invalid("no entries")},
      {R"({"styles":"Head"})", invalid("give `entries` or `styles`")},
      {R"({})", invalid("give `entries` or `styles`")},
      {R"({"entries":[{"style":"Head","level":0}]})", invalid("level 0 of `Head` is not 1–9")},
      {R"({"entries":[{"style":"Head","level":10}]})", invalid("level 10 of `Head` is not 1–9")},
      {R"({"styles":["Nope"]})", invalid("`styles[0]`: no paragraph style `Nope`")},
      {R"({"entries":[{"style":"Head","entryStyle":"Nope"}]})", invalid("no paragraph style `Nope`")},
      {R"({"styles":["Head"],"page":9})", invalid("no page 9")},
      {R"({"styles":["Head"],"rect":[10,10,5,20]})", invalid("`rect` must be finite with a positive size")},
      {fmt::format(R"({{"styles":["{}"]}})", long_name), invalid("style names are at most 256 characters")},
      {fmt::format(R"({{"styles":["Head"],"titleStyle":"{}"}})", long_name), invalid("style names are at most 256 characters")},
      {fmt::format(R"({{"entries":[{{"style":"Head","separator":"{}"}}]}})", std::string(65, '-')),
       invalid("the separator is at most 64 characters")},
      {fmt::format(R"({{"styles":["Head"],"title":"{}"}})", std::string(1025, 't')),
       invalid("the title is at most 1024 characters")},
  };
  for (const auto& [params, message] : cases) {
    EXPECT_EQ(f.run("toc.generate", params), message) << params;
    EXPECT_EQ(f.engine.slots[0].document, before) << params;
  }
  std::string many = R"({"styles":[)";
  for (int i = 0; i < 65; ++i) many += i ? ",\"Head\"" : "\"Head\"";
  EXPECT_EQ(f.run("toc.generate", many + "]}"), invalid("at most 64 styles"));
  EXPECT_TRUE(f.run("toc.generate", R"({"entries":"Head"})").starts_with("invalid parameters for `toc.generate`: "));
  // The entry checks name "toc.generate" also for the listing.
  EXPECT_EQ(f.run("toc.entries", R"({"entries":[]})"), "[]");
  EXPECT_EQ(f.run("toc.entries", R"({"styles":"x"})"), invalid("give `entries` or `styles`"));
}

// The entries are read whole, in order, before any entry's style is looked
// up: the first entry its reader refuses is named, then a level out of
// range, then a style the document lacks; the listing refuses alike.
TEST(Toc, EntriesAreReadInOrderBeforeTheirStylesAreLookedUp) {
  Fixture f;
  const auto before = f.engine.slots[0].document;
  const std::pair<const char*, std::string> cases[] = {
      {R"([{"style":"Head"},{"level":2},{"style":"Nope"}])", invalid("missing field `style`")},
      {R"([{"style":"Head"},{"style":"Nope"},{"level":2}])", invalid("missing field `style`")},
      {R"([{"style":"Nope"},["Head",2],[]])", invalid("invalid length 0, expected struct TocEntry with 5 elements")},
      {R"([{"style":"Nope"},{"style":"Head","level":0}])", invalid("level 0 of `Head` is not 1–9")},
  };
  for (const auto& [entries, message] : cases)
    for (const char* id : {"toc.generate", "toc.entries"}) {
      EXPECT_EQ(f.run(id, fmt::format(R"({{"entries":{}}})", entries)), message) << id << " " << entries;
      EXPECT_EQ(f.engine.slots[0].document, before) << id << " " << entries;
    }
  // Entries that all read: the first style the document lacks, by place.
  for (const char* id : {"toc.generate", "toc.entries"}) {
    EXPECT_EQ(f.run(id, R"({"entries":[{"style":"Head"},["Sub"],{"style":"Nope"},{"style":"Gone"}]})"),
              fmt::format("invalid parameters for `{}`: `entries[2].style`: no paragraph style `Nope`", id));
    EXPECT_EQ(f.engine.slots[0].document, before) << id;
  }
}

}  // namespace
}  // namespace qw::commands
