#include "qw/compose/missing_fonts.hpp"

#include <algorithm>
#include <map>

#include "qw/doc/style_resolve.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::compose {
namespace {

struct FamilyCheck {
  const doc::Document& doc;
  fonts::FontDatabase& db;
  fonts::FontResolver resolver;
  std::vector<std::string> missing;
  std::map<std::string, bool> known;  // family → found

  bool family_known(const std::string& family) {
    if (auto it = known.find(family); it != known.end()) return it->second;
    auto check = [&](std::string_view name) {
      return fonts::has_font_family(resolver, name) || fonts::load_font_family_on_demand(db, name);
    };
    bool found = check(family);
    if (!found)
      if (std::optional<std::string> bare = fonts::strip_font_format_suffix(family)) found = check(*bare);
    known[family] = found;
    return found;
  }

  void check_family(std::string family) {
    while (family.starts_with("CompositeFont/")) family.erase(0, 14);
    std::vector<std::string> to_check{family};
    for (const doc::CompositeFont& cf : doc.styles->composite_fonts) {
      if (cf.name != family) continue;
      to_check.clear();
      for (const doc::CompositeFontEntry& e : cf.entries) to_check.push_back(e.family);
      break;
    }
    for (const std::string& f : to_check)
      if (!family_known(f) && std::find(missing.begin(), missing.end(), f) == missing.end()) missing.push_back(f);
  }

  // The families of the runs that hold characters of a paragraph's text
  // (its line feed aside).
  void story(const doc::Story& story) {
    const std::vector<doc::ByteRange> ranges = doc::story_paragraph_ranges(story);
    for (std::size_t p = 0; p < ranges.size() && p < story.paras.size(); ++p) {
      const auto [range_start, range_end] = ranges[p];
      if (range_end <= range_start) continue;
      const doc::ResolvedParagraph para = doc::resolve_paragraph_attrs(*doc.styles, story.paras[p]);
      std::uint64_t at = 0;
      for (const doc::CharRun& run : story.chars) {
        const std::uint64_t start = at, end = at + run.len;
        at = end;
        if (end <= range_start || start >= range_end) continue;
        check_family(doc::resolve_char_attrs(*doc.styles, para.chars, run).font_family);
      }
    }
  }
};

}  // namespace

std::vector<std::string> missing_font_families(const doc::Document& document) {
  fonts::FontDatabase& db = fonts::font_database();
  FamilyCheck c{document, db, fonts::get_font_resolver(db, document.scratch), {}, {}};
  for (const auto& [id, ref] : document.stories) c.story(*ref);
  return std::move(c.missing);
}

}  // namespace qw::compose
