/*
 * Maps paragraph and character styles, composite fonts and mojikumi tables to JSON, and checks
 * composite fonts. Each describe_json overload is picked by its tag argument and returns a static
 * record, built on the first call and shared by later ones. The records list keys next to member
 * pointers, so a key is independent of the member's C++ name. check_composite_font is a separate
 * step that these records don't call; a caller that needs a valid font has to run it itself.
 */
#include "qw/doc/styles_json.hpp"

#include <algorithm>
#include <cmath>

#include "text_unicode.hpp"

namespace qw::doc {

// The name is the one field not marked as defaulted. An empty shortcut is left out, which keeps
// styles without one short.
const json::Record<ParagraphStyle>& describe_json(json::Of<ParagraphStyle>) {
  using S = ParagraphStyle;
  static const auto r = json::Record<S>("ParagraphStyle")
                            .field("name", &S::name)
                            .field("basedOn", &S::based_on, json::defaulted)
                            .field("nextStyle", &S::next_style, json::defaulted)
                            .field("para", &S::para, json::defaulted)
                            .field("chars", &S::chars, json::defaulted)
                            .field("shortcut", &S::shortcut, json::defaulted, json::omit_if_empty);
  return r;
}

// Has the same shape as the paragraph style's record, minus the next style and the paragraph
// attributes.
const json::Record<CharacterStyle>& describe_json(json::Of<CharacterStyle>) {
  using S = CharacterStyle;
  static const auto r = json::Record<S>("CharacterStyle")
                            .field("name", &S::name)
                            .field("basedOn", &S::based_on, json::defaulted)
                            .field("chars", &S::chars, json::defaulted)
                            .field("shortcut", &S::shortcut, json::defaulted, json::omit_if_empty);
  return r;
}

// Each field is defaulted, so a font without name or entries gets past the record;
// check_composite_font is what rejects it.
const json::Record<CompositeFont>& describe_json(json::Of<CompositeFont>) {
  static const auto r = json::Record<CompositeFont>("CompositeFont")
                            .field("name", &CompositeFont::name, json::defaulted)
                            .field("entries", &CompositeFont::entries, json::defaulted);
  return r;
}

// Scales and shift are taken here without a range test. The limits are in valid_entry.
const json::Record<CompositeFontEntry>& describe_json(json::Of<CompositeFontEntry>) {
  using E = CompositeFontEntry;
  static const auto r = json::Record<E>("CompositeFontEntry")
                            .field("name", &E::name, json::defaulted)
                            .field("characters", &E::characters, json::defaulted)
                            .field("family", &E::family, json::defaulted)
                            .field("style", &E::style, json::defaulted)
                            .field("relativeSize", &E::relative_size, json::defaulted)
                            .field("horizontalScale", &E::horizontal_scale, json::defaulted)
                            .field("verticalScale", &E::vertical_scale, json::defaulted)
                            .field("baselineShift", &E::baseline_shift, json::defaulted)
                            .field("scaleOption", &E::scale_option, json::defaulted);
  return r;
}

// The overrides hold the entries described by the MojikumiAki record below.
const json::Record<MojikumiTable>& describe_json(json::Of<MojikumiTable>) {
  static const auto r = json::Record<MojikumiTable>("MojikumiTable")
                            .field("name", &MojikumiTable::name, json::defaulted)
                            .field("basedOn", &MojikumiTable::based_on, json::defaulted)
                            .field("overrides", &MojikumiTable::overrides, json::defaulted);
  return r;
}

// Minimum, desired and maximum are independent here: nothing in the record compares them with each
// other.
const json::Record<MojikumiAki>& describe_json(json::Of<MojikumiAki>) {
  using A = MojikumiAki;
  static const auto r = json::Record<A>("MojikumiAki")
                            .field("targetClass", &A::target_class, json::defaulted)
                            .field("sideClass", &A::side_class, json::defaulted)
                            .field("after", &A::after, json::defaulted)
                            .field("minimum", &A::minimum, json::defaulted)
                            .field("desired", &A::desired, json::defaulted)
                            .field("maximum", &A::maximum, json::defaulted)
                            .field("priority", &A::priority, json::defaulted)
                            .field("doesNotFloat", &A::does_not_float, json::defaulted);
  return r;
}

namespace {

// A text of nothing but white space counts as blank, like an empty one.
bool is_blank(std::string_view text) { return unicode::trim_white(text).empty(); }

// The range excludes 0 and includes 100. NaN and infinity fail as well.
bool valid_scale(double v) { return std::isfinite(v) && v > 0 && v <= 100; }

// The shift may be negative, from -100 to 100 inclusive, unlike the scales. The entry's own name,
// characters and style aren't tested, so they may be empty.
bool valid_entry(const CompositeFontEntry& e) {
  return !is_blank(e.family) && valid_scale(e.relative_size) && valid_scale(e.horizontal_scale) &&
         valid_scale(e.vertical_scale) && std::isfinite(e.baseline_shift) &&
         e.baseline_shift >= -100 && e.baseline_shift <= 100;
}

}  // namespace

Status check_composite_font(const CompositeFont& font) {
  const auto& entries = font.entries;
  // At least one entry must have no characters; it is the base entry the message speaks of. Two
  // entries both covering a font's named sets but with no such entry are refused, however valid
  // each is alone.
  bool ok = !is_blank(font.name) && !entries.empty() && entries.size() <= kMaxCompositeFontEntries &&
            std::any_of(entries.begin(), entries.end(),
                        [](const CompositeFontEntry& e) { return e.characters.empty(); }) &&
            std::all_of(entries.begin(), entries.end(), valid_entry);
  // One message serves for all the failures, so a caller can't tell from it which condition
  // failed.
  if (!ok) return error("invalid name, base entry, font, scale or baseline shift");
  return {};
}

}  // namespace qw::doc
