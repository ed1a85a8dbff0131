// The sample document written as IDML and read back: its stories keep their
// texts, runs, paragraph styles, notes and tables, every text frame its
// threading order, every spread its items, and the style sheets their
// styles (ids aside).
#include <gtest/gtest.h>

#include <map>

#include "qw/commands/file/sample.hpp"
#include "qw/idml/export.hpp"
#include "qw/idml/import.hpp"

namespace qw::commands {
namespace {

// A story in terms that survive new ids.
struct StoryShape {
  std::string text;
  std::vector<std::pair<std::uint64_t, std::string>> runs;
  std::vector<std::string> paras;
  std::vector<std::string> notes;
  std::vector<std::vector<std::string>> tables;  // cell texts
  std::size_t frames = 0;
  bool operator==(const StoryShape&) const = default;
};

std::ostream& operator<<(std::ostream& os, const StoryShape& s) { return os << "story \"" << s.text << "\""; }

StoryShape shape_of(const doc::Story& s) {
  StoryShape out;
  out.text = s.text;
  for (const auto& r : s.chars) out.runs.emplace_back(r.len, r.format->style);
  for (const auto& p : s.paras) out.paras.push_back(p.style);
  for (const auto& n : s.extras->notes) out.notes.push_back(n->text.text);
  for (const auto& [id, t] : s.extras->tables) {
    std::vector<std::string> cells;
    for (const auto& c : t->cells) cells.push_back(c.text.text);
    out.tables.push_back(std::move(cells));
  }
  out.frames = s.frames.size();
  return out;
}

// Stories in the order their first frames appear on the spreads.
std::vector<StoryShape> stories_in_page_order(const doc::Document& d) {
  std::vector<StoryShape> out;
  std::vector<std::uint64_t> seen;
  std::function<void(const std::vector<doc::ItemRef>&)> walk = [&](const auto& items) {
    for (const auto& item : items) {
      if (const auto* text = item->content.text()) {
        const std::uint64_t id = text->story.value;
        if (std::find(seen.begin(), seen.end(), id) == seen.end()) {
          seen.push_back(id);
          out.push_back(shape_of(*d.stories.at(text->story)));
        }
      }
      if (const auto* g = item->content.group()) walk(g->items);
    }
  };
  for (const auto& s : d.spreads) walk(s->items);
  return out;
}

std::vector<std::vector<doc::Shape>> item_shapes(const doc::Document& d) {
  std::vector<std::vector<doc::Shape>> out;
  for (const auto& s : d.spreads) {
    out.emplace_back();
    for (const auto& item : s->items) out.back().push_back(item->shape);
  }
  return out;
}

// The frame ids of every story mapped to the positions of those frames in
// the spreads, so that threading is compared without ids.
std::vector<std::vector<std::size_t>> thread_positions(const doc::Document& d) {
  std::map<std::uint64_t, std::size_t> position;
  for (const auto& s : d.spreads)
    for (const auto& item : s->items) position.emplace(item->id.value, position.size());
  std::vector<std::vector<std::size_t>> out;
  for (const auto& [id, story] : d.stories) {
    std::vector<std::size_t> frames;
    for (std::uint64_t f : story->frames) frames.push_back(position.count(f) ? position.at(f) : SIZE_MAX);
    if (!frames.empty()) out.push_back(std::move(frames));
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(IdmlRoundTrip, SampleKeepsStoriesStylesTablesThreadingAndItems) {
  auto sample = build_sample_document();
  ASSERT_TRUE(sample) << sample.error().message;
  const doc::Document& d = *sample;
  auto bytes = idml::export_idml(d, true);
  ASSERT_TRUE(bytes) << bytes.error().message;
  auto back = idml::import_idml(*bytes, {});
  ASSERT_TRUE(back) << back.error().display();
  const doc::Document& r = back->document;
  EXPECT_TRUE(back->warnings.empty());

  const auto before = stories_in_page_order(d), after = stories_in_page_order(r);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]);
  EXPECT_EQ(item_shapes(r), item_shapes(d));
  EXPECT_EQ(thread_positions(r), thread_positions(d));

  for (const auto& style : d.styles->paragraph) {
    auto found = std::find_if(r.styles->paragraph.begin(), r.styles->paragraph.end(),
                              [&](const auto& s) { return s.name == style.name; });
    ASSERT_NE(found, r.styles->paragraph.end()) << style.name;
    // The two root styles are written with every default spelled out.
    if (style.name == "[No Paragraph Style]" || style.name == "[Basic Paragraph]") continue;
    EXPECT_EQ(found->based_on, style.based_on) << style.name;
    EXPECT_EQ(found->next_style, style.next_style) << style.name;
    EXPECT_EQ(found->chars, style.chars) << style.name;
    EXPECT_EQ(found->para, style.para) << style.name;
  }
  for (const auto& style : d.styles->character)
    EXPECT_TRUE(std::any_of(r.styles->character.begin(), r.styles->character.end(),
                            [&](const auto& s) { return s.name == style.name && s.chars == style.chars; }))
        << style.name;
}

}  // namespace
}  // namespace qw::commands
