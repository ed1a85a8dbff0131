/*
 * Reads and edits a list of OpenType feature entries. Features that are on by default are recorded
 * only when switched off, with a leading minus, and others only when switched on, so an untouched
 * list stays empty. Stylistic sets convert between entries and a bit mask, and figure styles are
 * pairs of features looked up in one table.
 */
#include <algorithm>
#include <array>

#include "qw/doc/otf_features.hpp"

namespace qw::doc {

namespace {

constexpr std::array<std::string_view, 4> kDefaultOn = {"calt", "liga", "locl", "mark"};
constexpr std::string_view kTnumLnum[] = {"tnum", "lnum"};
constexpr std::string_view kPnumOnum[] = {"pnum", "onum"};
constexpr std::string_view kPnumLnum[] = {"pnum", "lnum"};
constexpr std::string_view kTnumOnum[] = {"tnum", "onum"};

// "default" must stay last: figure_style_of skips the last entry, which has no features to index.
// The other entries need two features each.
constexpr std::array<FigureStyle, 5> kFigureStyles = {{
    {"tabularLining", "Tabular Lining", kTnumLnum, "TabularLining"},
    {"proportionalOldstyle", "Proportional Oldstyle", kPnumOnum, "ProportionalOldstyle"},
    {"proportionalLining", "Proportional Lining", kPnumLnum, "ProportionalLining"},
    {"tabularOldstyle", "Tabular Oldstyle", kTnumOnum, "TabularOldstyle"},
    {"default", "Default Figure Style", {}, "Default"},
}};

bool is_default_on(std::string_view tag) {
  return std::find(kDefaultOn.begin(), kDefaultOn.end(), tag) != kDefaultOn.end();
}

bool contains(const FeatureList& list, std::string_view entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

std::string off_form(std::string_view tag) { return "-" + std::string(tag); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::span<const FigureStyle> figure_styles() { return kFigureStyles; }

bool is_feature_enabled(const FeatureList& list, std::string_view tag) {
  // For a default-on tag just the minus form counts, so an empty list has "liga" enabled and
  // "-liga" disables it.
  if (is_default_on(tag)) return !contains(list, off_form(tag));
  return contains(list, tag);
}

void set_feature_setting(FeatureList& list, std::string_view tag, bool on) {
  const std::string off = off_form(tag);
  // Both forms go first, so the list ends with at most one entry for the tag and repeated calls
  // add no duplicates.
  std::erase_if(list, [&](const std::string& e) { return e == tag || e == off; });
  if (is_default_on(tag)) {
    if (!on) list.push_back(off);
  } else if (on) {
    list.emplace_back(tag);
  }
}

// Set n is bit n - 1, so "ss01" and "ss03" give 1 + 4 = 5. A plus before the digits is accepted,
// as in "ss+7". Numbers outside 1 to 20 are ignored.
std::uint32_t stylistic_set_mask(const FeatureList& list) {
  std::uint32_t mask = 0;
  for (const std::string& e : list) {
    if (e.size() < 3 || !e.starts_with("ss")) continue;
    if (e == "ss+" || e == "ss-") continue;
    std::string_view rest = std::string_view(e).substr(2);
    if (rest.starts_with('+')) rest.remove_prefix(1);
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), is_digit)) continue;
    // Leading zeros are allowed; anything longer than the range is out of it.
    std::uint64_t n = 0;
    for (char c : rest) {
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
      // Stopping past 20 keeps a long run of digits from overflowing n.
      if (n > 20) break;
    }
    if (n >= 1 && n <= 20) mask |= 1u << (n - 1);
  }
  return mask;
}

void remove_stylistic_sets(FeatureList& list) {
  std::erase_if(list, [](const std::string& e) {
    if (e.size() != 4 || !e.starts_with("ss")) return false;
    // The digit tests spare other four-letter tags that begin with ss, such as "ssty".
    return (is_digit(e[2]) || e[2] == '+') && is_digit(e[3]);
  });
}

void set_stylistic_sets(FeatureList& list, std::uint32_t mask, unsigned first, unsigned last) {
  // The bounds keep the shift within 0 to 31. Entries are appended without looking for existing
  // ones, so a caller replacing sets removes the old ones first.
  for (unsigned n = std::max(first, 1u); n <= last && n <= 32; ++n) {
    if (!(mask & (1u << (n - 1)))) continue;
    std::string tag = "ss";
    if (n < 10) tag += '0';
    tag += std::to_string(n);
    list.push_back(std::move(tag));
  }
}

void remove_figure_features(FeatureList& list) {
  std::erase_if(list, [](const std::string& e) {
    return e == "tnum" || e == "pnum" || e == "lnum" || e == "onum";
  });
}

bool set_figure_style(FeatureList& list, std::string_view id) {
  for (const FigureStyle& style : kFigureStyles) {
    // An unknown id returns false with the list untouched. "default" removes the figure features
    // and adds none.
    if (style.id != id) continue;
    remove_figure_features(list);
    for (std::string_view f : style.features) list.emplace_back(f);
    return true;
  }
  return false;
}

std::string_view figure_style_of(const FeatureList& list) {
  // Both features must be present, so "tnum" alone reads as "default". If several pairs match, the
  // earlier table entry wins.
  for (std::size_t i = 0; i + 1 < kFigureStyles.size(); ++i) {
    const FigureStyle& style = kFigureStyles[i];
    if (contains(list, style.features[0]) && contains(list, style.features[1])) return style.id;
  }
  return "default";
}

}  // namespace qw::doc
