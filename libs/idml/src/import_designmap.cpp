// The designmap's content elements read step by step into the import
// context: preferences, colours, footnote options, layers, spreads and
// sections. Stories, styles and page items are read by their own steps.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "import_context.hpp"
#include "import_readers.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/layer.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/idml/names.hpp"

namespace qw::idml {
namespace {

// Visits just the given vector and does not descend into children. A return inside f ends the work
// for that one element, so the callbacks below use it the way a loop would use continue.
template <class F>
void for_each_named(const std::vector<IdmlElement>& elements, std::string_view name, F&& f) {
  for (const IdmlElement& e : elements)
    if (element_local_name(e) == name) f(e);
}

// The MasterSpread elements among the contents, in order.
std::vector<const IdmlElement*> collect_master_spread_elements(const std::vector<IdmlElement>& elements) {
  // The pointers refer into the caller's vector, so that vector must not grow or be destroyed
  // while the result is in use.
  std::vector<const IdmlElement*> out;
  for (const IdmlElement& e : elements)
    if (element_local_name(e) == "MasterSpread") out.push_back(&e);
  return out;
}

// A missing or non-finite value leaves out as it was, so the setting already in the context
// survives a partial preference element.
void set_number(const IdmlElement& e, std::string_view name, double& out) {
  if (auto v = attr_or_property_finite(e, name)) out = *v;
}
void set_bool(const IdmlElement& e, std::string_view name, bool& out) {
  if (auto v = attr_or_property_bool(e, name)) out = *v;
}

void read_grid_preference(IdmlImportContext& ctx, const IdmlElement& e) {
  auto& bg = ctx.settings.baseline_grid;
  set_number(e, "BaselineStart", bg.start);
  set_number(e, "BaselineDivision", bg.increment);
  // The file holds a percentage and the settings a fraction: 75 is stored as 0.75. An absent value
  // keeps the present threshold.
  if (auto v = attr_or_property_finite(e, "BaselineViewThreshold")) bg.view_threshold = *v / 100;
  // The test looks for a substring, so a value with Margin anywhere in it selects the top margin
  // and other text selects the top of the page.
  if (auto v = element_attr(e, "BaselineGridRelativeOption"))
    bg.relative_to = v->find("Margin") != std::string_view::npos ? doc::GridRelative::kTopMargin
                                                                   : doc::GridRelative::kTopOfPage;
  auto& g = ctx.settings.grid;
  set_number(e, "HorizontalGridlineDivision", g.horizontal);
  set_number(e, "VerticalGridlineDivision", g.vertical);
  // The lower bound of 1 keeps a zero or negative count out of the settings, and the upper bound
  // is the largest value 32 bits can hold.
  if (auto v = attr_or_property_finite(e, "HorizontalGridSubdivision")) g.subdivisions = clamp_u32(*v, 1, 4294967295.0);
  set_bool(e, "GridsInBack", g.in_back);
}

void read_view_preference(IdmlImportContext& ctx, const IdmlElement& e) {
  if (auto v = element_attr(e, "HorizontalMeasurementUnits")) ctx.settings.horizontal_units = parse_measurement_unit(*v);
  if (auto v = element_attr(e, "VerticalMeasurementUnits")) ctx.settings.vertical_units = parse_measurement_unit(*v);
  set_number(e, "CursorKeyIncrement", ctx.settings.keyboard_increment);
  // Unlike the guarded settings above, the ruler origin is assigned on each call. A ViewPreference
  // whose origin is neither of the two named values sets it to the spread, replacing what an
  // earlier element chose.
  std::string_view origin = raw_attr(e, "RulerOrigin");
  ctx.ruler_origin = origin == "PageOrigin"    ? RulerOrigin::kPage
                     : origin == "SpineOrigin" ? RulerOrigin::kSpine
                                               : RulerOrigin::kSpread;
}

void read_text_preference(IdmlImportContext& ctx, const IdmlElement& e) {
  auto& a = ctx.settings.advanced_type;
  set_number(e, "SuperscriptSize", a.superscript_size);
  set_number(e, "SuperscriptPosition", a.superscript_position);
  set_number(e, "SubscriptSize", a.subscript_size);
  set_number(e, "SubscriptPosition", a.subscript_position);
}

void read_document_preference(IdmlImportContext& ctx, const IdmlElement& e) {
  auto& s = ctx.settings;
  // Presence matters here: an attribute with text other than false turns overprinting on, while an
  // absent attribute keeps the current setting.
  if (auto v = element_attr(e, "OverprintBlack")) s.overprint_black = *v != "false";
  set_number(e, "PageWidth", s.page_width);
  set_number(e, "PageHeight", s.page_height);
  set_bool(e, "FacingPages", s.facing_pages);
  // The exact text RightToLeft is needed for true. Other text sets false, and absence changes
  // nothing.
  if (auto v = element_attr(e, "PageBinding")) s.right_to_left_binding = *v == "RightToLeft";
  set_number(e, "DocumentBleedTopOffset", s.bleed.top);
  set_number(e, "DocumentBleedBottomOffset", s.bleed.bottom);
  set_number(e, "DocumentBleedInsideOrLeftOffset", s.bleed.inside);
  set_number(e, "DocumentBleedOutsideOrRightOffset", s.bleed.outside);
  set_number(e, "SlugTopOffset", s.slug.top);
  set_number(e, "SlugBottomOffset", s.slug.bottom);
  set_number(e, "SlugInsideOrLeftOffset", s.slug.inside);
  set_number(e, "SlugRightOrOutsideOffset", s.slug.outside);
  // An unknown intent counts as print, but a missing one leaves the setting alone.
  if (auto v = element_attr(e, "Intent"))
    s.intent = *v == "WebIntent" ? doc::Intent::kWeb : *v == "MobileIntent" ? doc::Intent::kMobile : doc::Intent::kPrint;
  set_bool(e, "CreatePrimaryTextFrame", s.primary_text_frame);
}

void read_pasteboard_preference(IdmlImportContext& ctx, const IdmlElement& e) {
  auto v = element_attr(e, "PasteboardMargins");
  if (!v) return;
  auto n = read_finite_number_list(*v);
  // The margins are taken as a pair or not at all. A list of one or three numbers, or a pair with
  // a negative member such as 10 and -5, leaves the earlier pasteboard in place.
  if (n && n->size() == 2 && (*n)[0] >= 0 && (*n)[1] >= 0) ctx.settings.pasteboard = {(*n)[0], (*n)[1]};
}

// Elements are applied in the order they stand, so when a kind of preference repeats, the later
// one overwrites the earlier. For most kinds that happens attribute by attribute. A
// MarginPreference replaces the default margins and columns as a whole, because its reader fills
// absent values with fallbacks.
void read_preferences(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  for (const IdmlElement& e : elements) {
    std::string_view n = element_local_name(e);
    if (n == "GridPreference") read_grid_preference(ctx, e);
    else if (n == "ViewPreference") read_view_preference(ctx, e);
    else if (n == "TextPreference") read_text_preference(ctx, e);
    else if (n == "MarginPreference") ctx.default_margins = read_margin_preference(e);
    else if (n == "DocumentPreference") read_document_preference(ctx, e);
    else if (n == "PasteboardPreference") read_pasteboard_preference(ctx, e);
    else if (n == "TransparencyPreference") {
      // RGB is the one value that selects the RGB blend space. Other text gives CMYK, and an
      // absent attribute keeps the setting.
      if (auto v = element_attr(e, "BlendingSpace"))
        ctx.settings.blend_space = *v == "RGB" ? doc::BlendSpace::kRgb : doc::BlendSpace::kCmyk;
    }
  }
}

// Builds a fresh set of options and replaces the one in the context at the end, so absent
// attributes take the defaults given here and not values set earlier. Style and swatch references
// are resolved through the context, which is why the caller runs this after the swatches and
// styles are imported.
void read_footnote_option(IdmlImportContext& ctx, const IdmlElement& e) {
  doc::FootnoteOptions o = doc::FootnoteOptions{};
  o.rule = doc::NoteRule{};
  if (auto v = attr_or_property_finite(e, "StartAt")) o.start_at = clamp_u32(*v, 0, 4294967295.0);
  o.prefix = std::string(raw_attr(e, "Prefix"));
  o.suffix = std::string(raw_attr(e, "Suffix"));
  if (auto v = element_attr(e, "FootnoteTextStyle"))
    o.para_style = resolve_paragraph_style_ref(ctx, *v);
  if (auto v = element_attr(e, "FootnoteMarkerStyle"))
    o.ref_char_style = resolve_character_style_ref(ctx, *v);
  if (auto v = element_attr(e, "SeparatorText")) o.separator = std::string(*v);
  o.space_between = attr_or_property_finite(e, "SpaceBetween").value_or(0);
  o.space_before = attr_or_property_finite(e, "Spacer").value_or(0);
  if (auto v = attr_or_property(e, "FootnoteFirstBaselineOffset"))
    o.first_baseline = parse_first_baseline_offset(trim_ascii_space(*v));
  o.first_baseline_min = attr_or_property_finite(e, "FootnoteMinimumFirstBaselineOffset").value_or(0);
  o.span_columns = attr_or_property_bool(e, "EnableStraddling").value_or(false);
  // An element that says nothing about the rule still gets one: switched on, weight 1, width 72,
  // without indent or offset.
  o.rule.on = attr_or_property_bool(e, "RuleOn").value_or(true);
  o.rule.weight = attr_or_property_finite(e, "RuleLineWeight").value_or(1);
  auto tint = attr_or_property_finite(e, "RuleTint");
  // The percentage becomes a fraction capped at 1: 50 gives 0.5 and 250 gives 1. A missing or
  // negative tint also gives 1, the full colour.
  o.rule.tint = tint && *tint >= 0 ? static_cast<float>(std::min(*tint / 100, 1.0)) : 1.0f;
  o.rule.left_indent = attr_or_property_finite(e, "RuleLeftIndent").value_or(0);
  o.rule.width = attr_or_property_finite(e, "RuleWidth").value_or(72);
  o.rule.offset = attr_or_property_finite(e, "RuleOffset").value_or(0);
  if (auto v = attr_or_property(e, "RuleColor")) o.rule.color = resolve_swatch_ref(ctx, trim_ascii_space(*v));
  if (auto v = attr_or_property(e, "FootnoteNumberingStyle")) o.style = parse_footnote_numbering_style(trim_ascii_space(*v));
  if (auto v = attr_or_property(e, "RestartNumbering")) {
    // The comparison below is exact, so surrounding white space has to go first. The same holds
    // for the other enumerated values read through attr_or_property.
    std::string t = trim_ascii_space(*v);
    // An unknown word means that numbering does not restart. If the value is absent, this branch
    // is skipped and the default of FootnoteOptions stays.
    o.restart = t == "PageRestart"      ? doc::NoteRestart::kPage
                : t == "SpreadRestart"  ? doc::NoteRestart::kSpread
                : t == "SectionRestart" ? doc::NoteRestart::kSection
                                        : doc::NoteRestart::kNever;
  }
  if (auto v = attr_or_property(e, "ShowPrefixSuffix")) {
    std::string t = trim_ascii_space(*v);
    // The marker choice maps to the footnote text and the reference choice to the reference in the
    // body. A word outside the three shows the affixes in neither place.
    o.affix_in = t == "PrefixSuffixReference" ? doc::AffixIn::kReference
                 : t == "PrefixSuffixMarker"  ? doc::AffixIn::kText
                 : t == "PrefixSuffixBoth"    ? doc::AffixIn::kBoth
                                              : doc::AffixIn::kNone;
  }
  if (auto v = attr_or_property(e, "MarkerPositioning")) {
    std::string t = trim_ascii_space(*v);
    o.ref_position = t == "SuperscriptMarker" ? doc::Position::kSuperscript
                     : t == "SubscriptMarker" ? doc::Position::kSubscript
                                              : doc::Position::kNormal;
  }
  ctx.footnote_options = std::move(o);
}

std::int16_t to_i16(std::optional<double> v) {
  // NaN has to be caught before the clamp, since comparisons with it are false and it would pass
  // through to the cast.
  if (!v || std::isnan(*v)) return 0;
  // Clamping comes before the cast because converting a double outside the target range is
  // undefined behaviour. 40000 becomes 32767, and -2.7 is cut toward zero to -2.
  return static_cast<std::int16_t>(std::trunc(std::clamp(*v, -32768.0, 32767.0)));
}

// Composite fonts and mojikumi tables are appended to the styles in file order. Kinsoku tables go
// through insert_kinsoku_table, which also receives the Self of the element.
void import_japanese_tables(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  for_each_named(elements, "CompositeFont", [&](const IdmlElement& e) {
    doc::CompositeFont font;
    font.name = decode_idml_ref_name(raw_attr(e, "Name"));
    font.entries = read_composite_font_entries(e);
    ctx.styles.composite_fonts.push_back(std::move(font));
  });
  for_each_named(elements, "KinsokuTable", [&](const IdmlElement& e) {
    // One of the two line-break lists is enough to keep a table. With neither, the table is
    // skipped even if it names inseparable or hanging characters.
    if (!element_attr(e, "CantBeginLineChars") && !element_attr(e, "CantEndLineChars")) return;
    doc::Kinsoku k;
    k.name = std::string(raw_attr(e, "Name"));
    k.no_start = std::string(raw_attr(e, "CantBeginLineChars"));
    k.no_end = std::string(raw_attr(e, "CantEndLineChars"));
    k.inseparable = std::string(raw_attr(e, "CantBeSeparatedChars"));
    k.hanging = std::string(raw_attr(e, "HangingPunctuationChars"));
    insert_kinsoku_table(ctx, std::string(raw_attr(e, "Self")), std::move(k));
  });
  for_each_named(elements, "MojikumiTable", [&](const IdmlElement& e) {
    doc::MojikumiTable table;
    // Without the override list the table is still added, with empty overrides beside its name and
    // the set it is based on.
    if (const IdmlElement* list = find_property_element(e, "OverrideMojikumiAkiList"))
      table.overrides = read_mojikumi_overrides(*list);
    table.name = decode_idml_ref_name(raw_attr(e, "Name"));
    table.based_on = std::string(raw_attr(e, "BasedOnMojikumiSet"));
    ctx.styles.mojikumi_tables.push_back(std::move(table));
  });
}

// The story each text frame shows, found in one walk: the frames on the
// spreads, then the parent spreads, then those anchored in the stories'
// texts, their table cells and their notes. The first frame with an id is
// the one it names.
std::unordered_map<std::uint64_t, std::uint64_t> text_frame_stories(const IdmlImportContext& ctx) {
  std::unordered_map<std::uint64_t, std::uint64_t> out;
  const auto note = [&](const doc::Item& item, const doc::TextFrame& frame) {
    // try_emplace does not overwrite, so the order of the walks below decides which story wins
    // when an id occurs twice: spreads come before parents, and both before anchored objects.
    out.try_emplace(item.id.value, frame.story.value);
  };
  for (const auto* list : {&ctx.spreads, &ctx.parents})
    for (const auto& spread : *list)
      for (const auto& item : spread.items) doc::for_each_text_frame(*item, note);
  for (const auto& [story_id, story] : ctx.stories)
    doc::any_anchored_object(*story, [&](const doc::AnchoredObject& object) {
      doc::for_each_text_frame(object.item, note);
      // Reporting no match keeps the search going, so that the walk covers the anchored objects of
      // the whole story and does not end at the first.
      return false;
    });
  return out;
}

// Frame id -> next frame id for one story's threading records: a next
// frame counts only when it is one of the story's own frames, and a later
// record of a frame replaces an earlier one.
void link_next_frames(const std::vector<const ThreadRecord*>& group, const std::set<std::uint64_t>& frames,
                      const std::unordered_map<std::string, std::uint64_t>& item_ids,
                      std::map<std::uint64_t, std::uint64_t>& next) {
  // Records name the next frame by its string id, which item_ids turns into a number. A name that
  // is unknown, or that belongs to a frame of another story, gets no entry, and the chain ends at
  // that frame.
  for (const ThreadRecord* r : group)
    if (auto found = item_ids.find(r->next); found != item_ids.end() && frames.contains(found->second))
      next[r->item] = found->second;
}

// The story of the text frame of that id, when the walk found one.
std::optional<std::uint64_t> find_text_frame_story(const std::unordered_map<std::uint64_t, std::uint64_t>& stories,
                                                   std::uint64_t frame) {
  if (auto found = stories.find(frame); found != stories.end()) return found->second;
  return std::nullopt;
}

}  // namespace

// Turns the threading records into the frame order of each story. Stories, spreads and parents
// must already be in the context, because the walk over them decides which story a frame belongs
// to. With records in the order 7 to 9, 9 to nothing and 5 to 7, frames 7 and 9 are targets, so
// the order starts at 5 and comes out as 5, 7, 9.
void order_story_frames(IdmlImportContext& ctx) {
  // Records and item ids are moved out and the context is left with empty ones, so a second call
  // would find nothing to order.
  std::vector<ThreadRecord> records = std::exchange(ctx.threads, {});
  std::unordered_map<std::string, std::uint64_t> item_ids = std::exchange(ctx.item_ids, {});
  const std::unordered_map<std::uint64_t, std::uint64_t> stories = text_frame_stories(ctx);
  // The groups hold pointers into records, so that vector must stay unchanged from here on.
  std::map<std::uint64_t, std::vector<const ThreadRecord*>> groups;
  // A record is dropped when the walk met no text frame with its id, as happens for the frames of
  // a spread that was left out for having no page.
  for (const auto& r : records)
    if (auto story = find_text_frame_story(stories, r.item)) groups[*story].push_back(&r);
  // Stories without any record do not appear in groups and keep the frames they have.
  for (const auto& [story_id, group] : groups) {
    std::set<std::uint64_t> frames;
    for (const auto* r : group) frames.insert(r->item);
    std::map<std::uint64_t, std::uint64_t> next;
    link_next_frames(group, frames, item_ids, next);
    // A frame that another one leads to cannot begin a chain. Collecting these targets first lets
    // the loop below find the heads whatever order the records are in.
    std::set<std::uint64_t> targets;
    for (const auto& [from, to] : next) targets.insert(to);
    std::vector<std::uint64_t> out;
    std::set<std::uint64_t> visited;
    for (const auto* r : group) {
      std::uint64_t x = r->item;
      // With several heads, their chains are written one after another in record order.
      if (targets.contains(x) || visited.contains(x)) continue;
      // The insert fails on a frame that has already been written, which ends the walk when links
      // form a loop or run into an earlier chain. With 5 to 9 and 7 to 9, the result is 5, 9, 7.
      while (visited.insert(x).second) {
        out.push_back(x);
        auto n = next.find(x);
        if (n == next.end()) break;
        x = n->second;
      }
    }
    // Frames in a closed loop, such as 5 to 7 and 7 to 5, are all targets and so have no head.
    // They are added here in record order, so that no frame of the group is lost.
    for (const auto* r : group)
      if (visited.insert(r->item).second) out.push_back(r->item);
    // The lookup guards against a frame that names a story absent from the context; its order is
    // then discarded.
    if (auto story = ctx.stories.find(StoryId{story_id}); story != ctx.stories.end())
      story->second.mut().frames = std::move(out);
  }
}

// Collects the override entries in list order, skipping children of other kinds. An entry with
// missing attributes is kept, with zeros and false in their place.
std::vector<doc::MojikumiAki> read_mojikumi_overrides(const IdmlElement& list) {
  std::vector<doc::MojikumiAki> out;
  for (const IdmlElement* e : list.elements()) {
    if (element_local_name(*e) != "OverrideMojikumiAkiType") continue;
    doc::MojikumiAki a;
    // The plain number reader is enough for the class and priority values, since to_i16 itself
    // deals with NaN and infinity.
    a.target_class = to_i16(attr_or_property_f64(*e, "TargetMojikumiClass"));
    a.side_class = to_i16(attr_or_property_f64(*e, "SideMojikumiClass"));
    a.after = attr_or_property_bool(*e, "SideIsAfterTarget").value_or(false);
    // Spacing that is not finite counts as absent.
    a.minimum = attr_or_property_finite(*e, "Minimum").value_or(0);
    a.desired = attr_or_property_finite(*e, "Desired").value_or(0);
    a.maximum = attr_or_property_finite(*e, "Maximum").value_or(0);
    a.priority = to_i16(attr_or_property_f64(*e, "CompressionPriority"));
    a.does_not_float = attr_or_property_bool(*e, "AkiDoesNotFloat").value_or(false);
    out.push_back(a);
  }
  return out;
}

std::vector<doc::CompositeFontEntry> read_composite_font_entries(const IdmlElement& font) {
  std::vector<doc::CompositeFontEntry> out;
  for (const IdmlElement* e : font.elements()) {
    if (element_local_name(*e) != "CompositeFontEntry") continue;
    doc::CompositeFontEntry entry;
    entry.name = std::string(raw_attr(*e, "Name"));
    entry.characters = std::string(raw_attr(*e, "CustomCharacters"));
    entry.family = attr_or_property(*e, "AppliedFont").value_or("");
    if (auto style = element_attr(*e, "FontStyle")) {
      // The name is stored without its leading $ID/ marks, so $ID/Bold becomes Bold.
      entry.style = std::string(strip_leading_repeated(*style, "$ID/"));
    } else {
      entry.style = "Regular";
    }
    // Sizes and shifts are percentages in the file and fractions in the document: 85 becomes 0.85.
    // The fallback is already a fraction and is returned undivided.
    auto fraction = [&](std::string_view name, double fallback) {
      auto v = attr_or_property_finite(*e, name);
      return v ? *v / 100 : fallback;
    };
    entry.relative_size = fraction("RelativeSize", 1);
    entry.horizontal_scale = fraction("HorizontalScale", 1);
    entry.vertical_scale = fraction("VerticalScale", 1);
    entry.baseline_shift = fraction("BaselineShift", 0);
    entry.scale_option = attr_or_property_bool(*e, "ScaleOption").value_or(true);
    out.push_back(std::move(entry));
  }
  return out;
}

// Each number has its own fallback, so an element without attributes gives margins of 36, one
// column and a gutter of 12.
std::pair<doc::Margins, doc::Columns> read_margin_preference(const IdmlElement& e) {
  auto number = [&](std::string_view name, double fallback) {
    return attr_or_property_finite(e, name).value_or(fallback);
  };
  // The values are passed by position, so this order of top, bottom, left, right has to match the
  // fields of doc::Margins.
  doc::Margins m{number("Top", 36), number("Bottom", 36), number("Left", 36), number("Right", 36)};
  doc::Columns c;
  c.gutter = number("ColumnGutter", 12);
  // A count of 0 is raised to one column and 500 is lowered to 216.
  c.count = clamp_u32(number("ColumnCount", 1), 1, 216);
  return {m, c};
}

// Reads the layers in file order and then turns the list round. Ids are taken before the turn, so
// the topmost layer has the lowest of them. The Self of each layer is mapped to its id before the
// spreads are read.
void import_layers(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  std::vector<doc::Layer> read;
  for_each_named(elements, "Layer", [&](const IdmlElement& e) {
    doc::Layer layer;
    layer.id = LayerId{ctx.take_id()};
    // Layers without a usable colour cycle through the palette by their position from the top,
    // starting again at the first colour when the palette runs out.
    const auto& fallback = doc::layer_colors[read.size() % doc::layer_colors.size()].rgb;
    layer.color = fallback;
    if (const IdmlElement* c = find_property_element(e, "LayerColor")) {
      // A colour comes either as a list of channel numbers or as text for parse_ui_color.
      if (element_attr(*c, "type") == "list") {
        const std::vector<double> n = read_list_item_numbers(*c);
        // As a byte list reads a channel: NaN and values at or below 0 give 0.
        auto channel = [](double v) { return static_cast<std::uint8_t>(std::isnan(v) ? 0 : std::trunc(std::clamp(v, 0.0, 255.0))); };
        // A list that does not hold exactly three numbers gives this fixed blue, not the palette
        // colour. Text that cannot be parsed keeps the palette colour. Channels are clamped and
        // cut: 300 becomes 255 and 127.9 becomes 127.
        layer.color = n.size() == 3 ? doc::Rgb8{channel(n[0]), channel(n[1]), channel(n[2])} : doc::Rgb8{43, 155, 255};
      } else if (auto ui = parse_ui_color(trim_ascii_space(element_text(*c)))) {
        layer.color = *ui;
      }
    }
    auto name = element_attr(e, "Name");
    layer.name = name ? std::string(*name) : std::string("Layer");
    // The flags differ in what absence means. Visible, printable and guides stay on unless the
    // text is false; locked and wrap suppression stay off unless it is true.
    layer.visible = raw_attr(e, "Visible") != "false";
    layer.locked = raw_attr(e, "Locked") == "true";
    layer.printable = raw_attr(e, "Printable") != "false";
    layer.show_guides = raw_attr(e, "ShowGuides") != "false";
    layer.suppress_wrap_when_hidden = raw_attr(e, "IgnoreWrap") == "true";
    if (auto self = element_attr(e, "Self")) insert_id_mapping(ctx.layer_ids, std::string(*self), layer.id);
    read.push_back(std::move(layer));
  });
  // IDML lists layers from the top; the document from the bottom.
  std::reverse(read.begin(), read.end());
  // The document is given at least one layer. This one comes from no element, so it has no entry
  // in layer_ids.
  if (read.empty()) {
    doc::Layer layer;
    layer.id = LayerId{ctx.take_id()};
    layer.name = "Layer 1";
    layer.color = doc::Rgb8{43, 155, 255};
    read.push_back(std::move(layer));
  }
  ctx.layers = std::move(read);
}

// Builds the section list in page order with one section per start page and one at the first page.
// PageStart is resolved through page_indices, so that map has to be filled before this runs.
void import_sections(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  std::vector<doc::Section> sections;
  for_each_named(elements, "Section", [&](const IdmlElement& e) {
    auto start_page = element_attr(e, "PageStart");
    if (!start_page) return;
    auto found = ctx.page_indices.find(std::string(*start_page));
    // A section that starts on an unknown page is dropped, and its pages fall to the section
    // before it.
    if (found == ctx.page_indices.end()) return;
    doc::Section s;
    s.start = found->second;
    const bool cont = raw_attr(e, "ContinueNumbering") != "false";
    // An explicit number is read for a section on the first page, which has nothing to continue
    // from, or for one that does not continue. A section at index 4 without ContinueNumbering
    // counts as continuing, so its start_number stays as constructed.
    if (!(s.start > 0 && cont)) {
      auto n = attr_or_property_finite(e, "PageNumberStart");
      s.start_number = n ? clamp_u32(*n, 1, 4294967295.0) : 1u;
    }
    std::string style = attr_or_property(e, "PageNumberStyle").transform(trim_ascii_space).value_or("");
    s.style = style == "UpperRoman"     ? doc::NumberStyle::kUpperRoman
              : style == "LowerRoman"   ? doc::NumberStyle::kLowerRoman
              : style == "UpperLetters" ? doc::NumberStyle::kUpperLetters
              : style == "LowerLetters" ? doc::NumberStyle::kLowerLetters
              : style == "Symbols"      ? doc::NumberStyle::kSymbols
                                        : doc::NumberStyle::kArabic;
    s.prefix = std::string(raw_attr(e, "SectionPrefix"));
    s.marker = std::string(raw_attr(e, "Marker"));
    s.include_prefix = raw_attr(e, "IncludeSectionPrefix") == "true";
    sections.push_back(std::move(s));
  });
  // The sort is stable so that sections on the same page keep their file order, and it brings them
  // together as std::unique needs. Starts of 4, 0, 4 become 0, 4, 4 and then 0, 4, where the 4
  // that stays is the one listed first.
  std::stable_sort(sections.begin(), sections.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  sections.erase(std::unique(sections.begin(), sections.end(),
                             [](const auto& a, const auto& b) { return a.start == b.start; }),
                 sections.end());
  // Pages ahead of the first listed section need one too, so a default section numbered from 1
  // goes in front. Sections at 3 and 8 thus become a list of three.
  if (sections.empty() || sections.front().start != 0) {
    doc::Section first;
    first.start_number = 1;
    sections.insert(sections.begin(), std::move(first));
  }
  ctx.sections = std::move(sections);
}

// Runs the import steps in order of dependence. Swatches and styles come before the footnote
// options that refer to them, and layers and stories before the spreads. Sections and frame order
// come after the spreads, since they work on what the earlier steps left in the context.
void import_designmap_contents(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  read_preferences(ctx, elements);
  import_japanese_tables(ctx, elements);
  import_swatches(ctx, elements);
  import_styles(ctx, elements);
  // The first FootnoteOption is the one that counts; later ones are ignored.
  for (const IdmlElement& e : elements)
    if (element_local_name(e) == "FootnoteOption") {
      read_footnote_option(ctx, e);
      break;
    }
  import_layers(ctx, elements);
  import_xref_formats(ctx, elements);
  import_index_topics(ctx, elements);
  // The ids of all Story elements are gathered in a pass of their own, so the set is complete
  // before the first story is imported.
  for_each_named(elements, "Story", [&](const IdmlElement& e) {
    if (auto self = element_attr(e, "Self")) ctx.package_stories.insert(std::string(*self));
  });
  for_each_named(elements, "Story", [&](const IdmlElement& e) {
    // A story shown by a frame of an anchored group in an earlier story
    // already has its id.
    const auto self = element_attr(e, "Self");
    // A story without a Self cannot have been referred to, so it goes straight to a new id.
    const auto known = self ? ctx.story_ids.find(std::string(*self)) : ctx.story_ids.end();
    const std::uint64_t id = known != ctx.story_ids.end() ? known->second : ctx.take_id();
    // The mapping is made before import_story runs, so the id can already be looked up while the
    // story's content is read.
    if (self) insert_id_mapping(ctx.story_ids, std::string(*self), id);
    insert_story(ctx, id, import_story(ctx, id, e, doc::default_para_format()));
  });
  ctx.toc = import_toc(ctx, elements);
  place_index_cross_references(ctx);
  link_hyperlinks(ctx, elements);
  // Parent spreads are all numbered before any is read, so that a parent
  // may be based on one that comes later.
  std::vector<std::pair<const IdmlElement*, std::uint64_t>> parents;
  for (const IdmlElement* e : collect_master_spread_elements(elements)) {
    const std::uint64_t id = ctx.take_id();
    if (auto self = element_attr(*e, "Self")) insert_id_mapping(ctx.parent_ids, std::string(*self), id);
    parents.emplace_back(e, id);
  }
  // The last argument tells import_spread whether it reads a parent spread (true) or an ordinary
  // one (false).
  for (const auto& [e, id] : parents) ctx.parents.push_back(import_spread(ctx, *e, id, true));
  for_each_named(elements, "Spread", [&](const IdmlElement& e) {
    const std::uint64_t id = ctx.take_id();
    doc::Spread spread = import_spread(ctx, e, id, false);
    // A spread that neither lists nor counts a page gives its items no
    // place to stand: it is left out, and said so.
    if (spread.pages.empty()) {
      // The count serves the wording of the warning: none gives "it was", one gives "its 1 object
      // was", and three give "its 3 objects were".
      const std::size_t n = spread.items.size();
      ctx.warnings.push_back(fmt::format(
          "spread {}: no page (neither a Page element nor a PageCount); {} not imported", raw_attr(e, "Self"),
          n == 0 ? std::string("it was") : n == 1 ? std::string("its 1 object was") : fmt::format("its {} objects were", n)));
      return;
    }
    ctx.spreads.push_back(std::move(spread));
  });
  // The frame order has to wait until parents, spreads and stories are all stored, because
  // order_story_frames searches them for text frames.
  import_sections(ctx, elements);
  order_story_frames(ctx);
  settle_spine_relative_anchors(ctx);
}

}  // namespace qw::idml
