// Random sequences of style edits never leave a reference to a style that
// is gone.
#include <random>

#include "style_fixture.hpp"

namespace qw::commands::testing {
namespace {

using json::Value;

bool has_character_style(const doc::Document& d, std::string_view name) {
  return std::ranges::any_of(d.styles->character, [&](const auto& s) { return s.name == name; });
}
bool has_paragraph_style(const doc::Document& d, std::string_view name) {
  return std::ranges::any_of(d.styles->paragraph, [&](const auto& s) { return s.name == name; });
}

TEST_F(StyleFixture, RandomStyleEditsKeepEveryReferenceValid) {
  // A fixed seed repeats the same walk in each run, and the failure messages give the seed and
  // step that lead back to the edit.
  constexpr unsigned kSeed = 20261218;
  std::mt19937 random(kSeed);
  open("one two three\nfour five\nsix");
  const std::vector<std::string> names = {"A", "B", "C", "Heads/A", "D"};
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  for (int step = 0; step < 400; ++step) {
    // Two independent picks from five names, so about one step in five has `a` equal to `b`: a
    // style based on itself, renamed to itself or replaced by itself.
    const std::string a = pick(names), b = pick(names);
    // The text is 13 + 1 + 9 + 1 + 3 = 27 characters long. A start of 0 to 27 and a length of 0 to
    // 7 give carets, ranges across paragraphs and ranges past the end, up to offset 34.
    const std::size_t start = random() % 28, end = start + random() % 8;
    select_text(start, end);
    std::string_view id;
    Value params;
    switch (random() % 8) {
      case 0: id = "style.character.create"; params = Value::object({{"name", a}, {"basedOn", b}}); break;
      case 1: id = "style.character.edit"; params = Value::object({{"name", a}, {"basedOn", b}}); break;
      case 2: id = "style.character.edit"; params = Value::object({{"name", a}, {"rename", b}}); break;
      case 3: id = "style.character.delete"; params = Value::object({{"name", a}, {"replaceWith", b}}); break;
      case 4: id = "style.character.apply"; params = Value::object({{"name", a}}); break;
      case 5: id = "style.paragraph.create"; params = Value::object({{"name", a}, {"nextStyle", b}}); break;
      case 6: id = "style.paragraph.apply"; params = Value::object({{"name", a}}); break;
      default:
        id = "style.group";
        params = Value::object({{"kind", random() % 2 ? "character" : "paragraph"},
                                {"names", Value::array({a})},
                                {"group", random() % 2 ? "Heads" : ""}});
    }
    // Refusals are part of the walk; only the invariants below must hold.
    (void)run(id, params);
    // Fetched again in each step, as a command may put a new record in the slot.
    const doc::Document& d = document();
    const doc::Story& s = story();
    // Runs refer to their style by name, so deleting or renaming a style has to rewrite them as
    // well.
    for (const doc::CharRun& run : s.chars)
      ASSERT_TRUE(has_character_style(d, run.format->style)) << "seed " << kSeed << " step " << step << ": " << run.format->style;
    for (const doc::ParaFormat& para : s.paras)
      ASSERT_TRUE(has_paragraph_style(d, para.style)) << "seed " << kSeed << " step " << step << ": " << para.style;
    for (const doc::CharacterStyle& style : d.styles->character) {
      if (style.based_on) {
        ASSERT_TRUE(has_character_style(d, *style.based_on)) << "seed " << kSeed << " step " << step;
      }
      // Bases that exist can still form a chain, such as A on B on C, so its length is bounded
      // too.
      ASSERT_EQ(doc::character_style_chain(d.styles->character, style.name).size() <= doc::kMaxStyleChain, true);
    }
  }
}

}  // namespace
}  // namespace qw::commands::testing
