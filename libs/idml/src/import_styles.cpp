// The document-wide definitions that text and objects refer to: conditions,
// numbering lists, and the paragraph, character, cell, table and object
// styles with their group paths and based-on links; and the readers of
// table strokes and alternating fills that table styles and tables share.
#include <algorithm>
#include <cmath>
#include <set>

#include "import_context.hpp"
#include "import_readers.hpp"
#include "qw/base/shared_each.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/style_resolve.hpp"

namespace qw::idml {
namespace {

// Pairs the Self reference of a style with a borrowed pointer to its element. The pointer leads
// into the vector handed to import_styles, so that vector must stay unchanged while these are in
// use.
struct Collected {
  std::string self;
  const IdmlElement* element;
};

// Walks depth first and appends in document order, so styles inside nested groups come out as one
// flat list. Order matters to the callers, because upsert lets the later of two styles with one
// name win.
void collect_style_elements(const IdmlElement& group, std::string_view style, std::string_view subgroup,
                            std::vector<Collected>& out) {
  for (const IdmlElement* c : group.elements()) {
    const std::string_view name = element_local_name(*c);
    if (name == style) out.push_back({std::string(raw_attr(*c, "Self")), c});
    else if (name == subgroup) collect_style_elements(*c, style, subgroup, out);
  }
}

// Keeps names unique within a list. A style whose name is already present replaces the old one at
// its old position: adding a new A to A, B gives new A, B. The later lookups by name rely on there
// being one match.
template <class Style>
void upsert(std::vector<Style>& list, Style style) {
  for (auto& s : list)
    if (s.name == style.name) {
      s = std::move(style);
      return;
    }
  list.push_back(std::move(style));
}

// An absent number stays unset rather than becoming 0, so a style that says nothing about a count
// can be told from one that sets it to zero. Present values are limited to the 32-bit unsigned
// range.
std::optional<std::uint32_t> count_of(const IdmlElement& e, std::string_view name) {
  return attr_or_property_f64(e, name).transform([](double v) { return clamp_u32(v, 0, 4294967295.0); });
}

void import_conditions(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  for (const IdmlElement& e : elements) {
    if (element_local_name(e) != "Condition") continue;
    auto self = element_attr(e, "Self");
    auto name = element_attr(e, "Name");
    if (!self || !name) continue;
    doc::Condition c;
    c.name = std::string(*name);
    const auto bytes = parse_byte_list(raw_attr(e, "IndicatorColor"));
    // The indicator colour needs exactly three bytes; a list of another length gives the fixed
    // colour 79, 153, 255.
    c.color = bytes.size() == 3 ? doc::Rgb8{bytes[0], bytes[1], bytes[2]} : doc::Rgb8{79, 153, 255};
    // Visibility is the default: the exact text "false" is what hides a condition.
    c.visible = raw_attr(e, "Visible") != "false";
    insert_name_mapping(ctx.condition_names, std::string(*self), c.name);
    ctx.conditions.push_back(std::move(c));
  }
}

void import_numbering_lists(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  for (const IdmlElement& e : elements) {
    if (element_local_name(e) != "NumberingList") continue;
    auto name = element_attr(e, "Name");
    if (!name || name->starts_with("$ID/")) continue;
    // The first list of a name wins here, the reverse of upsert, where the last one does.
    if (std::any_of(ctx.lists.begin(), ctx.lists.end(), [&](const auto& l) { return l.name == *name; })) continue;
    ctx.lists.push_back({std::string(*name), raw_attr(e, "ContinueNumbersAcrossStories") == "true"});
  }
}

// Selects the resolver used for BasedOn and whether a "[None]" parent counts as no parent at all.
enum class TextStyleKind { kParagraph, kCharacter };

// The style a paragraph or character style is based on: none without a
// BasedOn; for a character style, none when it is "[None]" too.
std::optional<std::string> read_style_based_on(IdmlImportContext& ctx, const IdmlElement& e, TextStyleKind kind) {
  auto based = attr_or_property(e, "BasedOn");
  if (!based) return std::nullopt;
  if (kind == TextStyleKind::kParagraph) return resolve_paragraph_style_ref(ctx, trim_ascii_space(*based));
  std::string name = resolve_character_style_ref(ctx, trim_ascii_space(*based));
  if (name == "[None]") return std::nullopt;
  return name;
}

doc::ParagraphStyle read_paragraph_style(IdmlImportContext& ctx, const IdmlElement& e) {
  doc::ParagraphStyle s;
  s.name = style_name_from_idml(kParagraphStyleNames, raw_attr(e, "Name"));
  // The root style gets no parent even if the element names one, so based-on chains that reach it
  // end there.
  if (s.name != "[No Paragraph Style]") s.based_on = read_style_based_on(ctx, e, TextStyleKind::kParagraph);
  if (auto next = element_attr(e, "NextStyle")) {
    std::string n = resolve_paragraph_style_ref(ctx, *next);
    // A style followed by itself is stored with next_style unset. The comparison uses resolved
    // names, so it works whatever form the reference has.
    if (n != s.name) s.next_style = std::move(n);
  }
  s.para = read_para_attrs(ctx, e);
  s.chars = read_char_attrs(ctx, e);
  // Without the Japanese composer, the root style must not carry a leading model of its own, so
  // the one just read is dropped. This has to follow read_char_attrs, which fills s.chars as a
  // whole.
  if (s.name == "[No Paragraph Style]" && !ctx.japanese_composer) s.chars.leading_model.reset();
  return s;
}

doc::CharacterStyle read_character_style(IdmlImportContext& ctx, const IdmlElement& e) {
  doc::CharacterStyle s;
  s.name = style_name_from_idml(kCharacterStyleNames, raw_attr(e, "Name"));
  // "[None]" is the root of the character styles and is kept free of a parent, like the root
  // paragraph style.
  if (s.name != "[None]") s.based_on = read_style_based_on(ctx, e, TextStyleKind::kCharacter);
  s.chars = read_char_attrs(ctx, e);
  return s;
}

doc::CellStyle read_cell_style(IdmlImportContext& ctx, const IdmlElement& e) {
  doc::CellStyle s;
  s.name = style_name_from_idml(kCellStyleNames, raw_attr(e, "Name"));
  // A missing BasedOn means "[None]". For the style "[None]" itself that would be a link to
  // itself, which the comparison with s.name below prevents.
  std::string based = attr_or_property(e, "BasedOn").transform([&](const std::string& v) {
    return resolve_cell_style_ref(ctx, v);
  }).value_or("[None]");
  if (based != s.name) s.based_on = std::move(based);
  if (auto v = attr_or_property(e, "FillColor")) s.fill = resolve_swatch_ref(ctx, trim_ascii_space(*v));
  s.fill_tint = attr_or_property_f64(e, "FillTint").transform(idml_tint);
  // This order must match the order in which doc::Insets is filled below: top, left, bottom,
  // right.
  const std::string_view sides[] = {"TopInset", "LeftInset", "BottomInset", "RightInset"};
  std::array<std::optional<double>, 4> insets;
  // Negative insets become 0, while absent ones stay unset so that the choice below can tell them
  // apart.
  for (std::size_t i = 0; i < 4; ++i)
    insets[i] = attr_or_property_finite(e, sides[i]).transform([](double v) { return v < 0 ? 0.0 : v; });
  // Four known sides make a complete Insets. With fewer, the sides go to inset_overrides: TopInset
  // 4 alone leaves s.insets unset and stores 4 for the top with the other three empty.
  if (insets[0] && insets[1] && insets[2] && insets[3]) s.insets = doc::Insets{*insets[0], *insets[1], *insets[2], *insets[3]};
  else s.inset_overrides = insets;
  // A justification value other than the three tested reads as top; without the attribute vj stays
  // unset.
  if (auto vj = element_attr(e, "VerticalJustification"))
    s.vj = *vj == "JustifyAlign"  ? doc::VerticalJustification::kJustify
           : *vj == "CenterAlign" ? doc::VerticalJustification::kCenter
           : *vj == "BottomAlign" ? doc::VerticalJustification::kBottom
                                  : doc::VerticalJustification::kTop;
  s.strokes = read_edge_strokes(ctx, e, kEdgeStrokeNames);
  // Four equal, complete edges are stored as one stroke and the per-edge values are cleared, so
  // the same border is not held in two places. Otherwise the edges stay as read, including partly
  // set ones.
  if (auto uniform = uniform_border(s.strokes)) {
    s.stroke = std::move(uniform);
    s.strokes = {};
  }
  if (auto p = element_attr(e, "AppliedParagraphStyle")) {
    std::string name = resolve_paragraph_style_ref(ctx, *p);
    // The root paragraph style is treated as no paragraph style, so the cell style leaves that
    // field unset.
    if (name != "[No Paragraph Style]") s.paragraph_style = std::move(name);
  }
  return s;
}

doc::TableStyle read_table_style(IdmlImportContext& ctx, const IdmlElement& e) {
  doc::TableStyle s;
  s.name = style_name_from_idml(kTableStyleNames, raw_attr(e, "Name"));
  // The fallback parent is "[No table style]", and a style that ends up naming itself gets no
  // parent, as with cell styles.
  std::string based = attr_or_property(e, "BasedOn").transform([&](const std::string& v) {
    return resolve_table_style_ref(ctx, v);
  }).value_or("[No table style]");
  if (based != s.name) s.based_on = std::move(based);
  // Separates two cases: an absent attribute leaves the region unset, while the reference "n" sets
  // it explicitly to "[None]". Other references go through the cell style names, which
  // import_styles records before it reads tables.
  auto region = [&](std::string_view attr, std::optional<std::string>& out) {
    if (auto v = element_attr(e, attr)) out = *v == "n" ? std::string("[None]") : resolve_cell_style_ref(ctx, *v);
  };
  region("HeaderRegionCellStyle", s.header);
  region("BodyRegionCellStyle", s.body);
  region("FooterRegionCellStyle", s.footer);
  region("LeftColumnRegionCellStyle", s.left_column);
  region("RightColumnRegionCellStyle", s.right_column);
  s.header_same_as_body = attr_or_property_bool(e, "HeaderRegionSameAsBodyRegion");
  s.footer_same_as_body = attr_or_property_bool(e, "FooterRegionSameAsBodyRegion");
  s.left_column_same_as_body = attr_or_property_bool(e, "LeftColumnRegionSameAsBodyRegion");
  s.right_column_same_as_body = attr_or_property_bool(e, "RightColumnRegionSameAsBodyRegion");
  s.borders = read_edge_strokes(ctx, e, kBorderStrokeNames);
  // The same folding as for cell styles: one border when all four sides agree, otherwise the
  // separate sides.
  if (auto uniform = uniform_border(s.borders)) {
    s.border = std::move(uniform);
    s.borders = {};
  }
  // Rows and columns share the readers below; the name tables passed in decide which attributes
  // are looked up.
  s.row_fills = read_alternating_fills(ctx, e, kRowFillNames);
  s.column_fills = read_alternating_fills(ctx, e, kColumnFillNames);
  s.row_strokes = read_alternating_strokes(ctx, e, kRowStrokeNames);
  s.column_strokes = read_alternating_strokes(ctx, e, kColumnStrokeNames);
  s.space_before = attr_or_property_finite(e, "SpaceBefore");
  s.space_after = attr_or_property_finite(e, "SpaceAfter");
  return s;
}

// "true" reads, any other value does not; without the switch the value's
// own attribute decides.
bool enabled(const IdmlElement& e, std::string_view flag, std::string_view value) {
  if (auto v = element_attr(e, flag)) return *v == "true";
  return element_attr(e, value).has_value();
}

doc::ObjectStyle read_object_style(IdmlImportContext& ctx, const IdmlElement& e) {
  doc::ObjectStyle s;
  s.name = style_name_from_idml(kObjectStyleNames, raw_attr(e, "Name"));
  if (auto based = attr_or_property(e, "BasedOn")) {
    std::string name;
    // The Self references recorded by import_styles come first, since they give the final style
    // name directly.
    if (auto found = lookup_ref_name(ctx.object_styles, *based)) {
      name = std::move(*found);
    } else {
      // For a reference that is not recorded, the name is derived from its text: the
      // "ObjectStyle/" prefix is stripped, the rest decoded and then mapped like a Name attribute.
      name =
          style_name_from_idml(kObjectStyleNames, decode_idml_ref_name(strip_leading_repeated(*based, "ObjectStyle/")));
    }
    // Object styles leave based_on unset for "[None]" as well as for a link to themselves.
    if (name != "[None]" && name != s.name) s.based_on = std::move(name);
  }
  if (enabled(e, "EnableFill", "FillColor")) {
    doc::Fill fill;
    fill.swatch = resolve_swatch_ref(ctx, trim_ascii_space(raw_attr(e, "FillColor")));
    // A missing or unparsable tint keeps the default that doc::Fill starts with.
    if (auto tint = element_attr(e, "FillTint").and_then(parse_xml_f64)) fill.tint = idml_tint(*tint);
    s.fill = std::move(fill);
  }
  if (enabled(e, "EnableStroke", "StrokeColor")) s.stroke = read_stroke_attributes(ctx, e, false);
  // The switch may be on with no style named, so the attribute is tested again before it is
  // resolved.
  if (enabled(e, "EnableParagraphStyle", "AppliedParagraphStyle"))
    if (auto p = element_attr(e, "AppliedParagraphStyle")) s.paragraph_style = resolve_paragraph_style_ref(ctx, *p);
  // Stricter than enabled(): without an explicit "true" the frame options are not read, even when
  // a TextFramePreference child exists.
  if (raw_attr(e, "EnableTextFrameGeneralOptions") == "true")
    if (const IdmlElement* pref = find_child(e, "TextFramePreference")) {
      s.text_frame = read_text_frame_preferences({pref});
      // The rule colour is added here because read_text_frame_preferences is given no context, and
      // turning a swatch reference into a name needs one.
      if (auto color = attr_or_property(*pref, "ColumnRuleStrokeColor"))
        s.text_frame->column_rule_color = resolve_swatch_ref(ctx, trim_ascii_space(*color));
    }
  return s;
}

}  // namespace

// Fields whose attribute is absent stay unset, which uniform_border depends on. A negative weight
// becomes 0.
doc::CellStrokeAttrs read_stroke_spec(IdmlImportContext& ctx, const IdmlElement& e, const StrokeAttrNames& names) {
  doc::CellStrokeAttrs s;
  s.weight = attr_or_property_finite(e, names.weight).transform([](double v) { return v < 0 ? 0.0 : v; });
  if (auto c = attr_or_property(e, names.color)) s.color = resolve_swatch_ref(ctx, trim_ascii_space(*c));
  s.tint = attr_or_property_f64(e, names.tint).transform(idml_tint);
  if (auto t = attr_or_property(e, names.type)) s.kind = parse_stroke_type(trim_ascii_space(*t));
  return s;
}

// The result follows the order of the name table. uniform_border takes index 0 as the top side.
doc::PerEdge<doc::CellStrokeAttrs> read_edge_strokes(IdmlImportContext& ctx, const IdmlElement& e,
                                                     const std::array<StrokeAttrNames, 4>& names) {
  doc::PerEdge<doc::CellStrokeAttrs> out;
  for (std::size_t i = 0; i < 4; ++i) out[i] = read_stroke_spec(ctx, e, names[i]);
  return out;
}

// Both bands of the alternation are read independently, and what the element does not state stays
// unset instead of taking a default.
doc::AltFillsAttrs read_alternating_fills(IdmlImportContext& ctx, const IdmlElement& e, const AltFillAttrNames& names) {
  doc::AltFillsAttrs f;
  f.first = count_of(e, names.first_count);
  if (auto c = attr_or_property(e, names.first_color)) f.first_color = resolve_swatch_ref(ctx, trim_ascii_space(*c));
  f.first_tint = attr_or_property_f64(e, names.first_tint).transform(idml_tint);
  f.next = count_of(e, names.next_count);
  if (auto c = attr_or_property(e, names.next_color)) f.next_color = resolve_swatch_ref(ctx, trim_ascii_space(*c));
  f.next_tint = attr_or_property_f64(e, names.next_tint).transform(idml_tint);
  f.skip_first = count_of(e, names.skip_first);
  f.skip_last = count_of(e, names.skip_last);
  return f;
}

doc::AltStrokesAttrs read_alternating_strokes(IdmlImportContext& ctx, const IdmlElement& e,
                                              const AltStrokeAttrNames& names) {
  doc::AltStrokesAttrs s;
  s.first_stroke = read_stroke_spec(ctx, e, names.first_stroke);
  s.next_stroke = read_stroke_spec(ctx, e, names.next_stroke);
  // Some name tables give a separate attribute for the second line style. When present it replaces
  // the kind read_stroke_spec has just stored, so this must come after that call.
  if (!names.next_line_style.empty())
    if (auto style = attr_or_property(e, names.next_line_style))
      s.next_stroke.kind = parse_stroke_type(trim_ascii_space(*style));
  s.first = count_of(e, names.first_count);
  s.next = count_of(e, names.next_count);
  s.skip_first = count_of(e, names.skip_first);
  s.skip_last = count_of(e, names.skip_last);
  return s;
}

// Gives one stroke only if the top side has weight, colour, tint and kind and the other three
// equal it. Four sides of weight 1 with the same colour, tint and kind give that stroke; changing
// the left weight to 2 gives nothing, and callers keep the separate edges.
std::optional<doc::CellStroke> uniform_border(const doc::PerEdge<doc::CellStrokeAttrs>& sides) {
  const doc::CellStrokeAttrs& top = sides[0];
  if (!top.weight || !top.color || !top.tint || !top.kind || std::isnan(*top.weight) || std::isnan(*top.tint))
    return std::nullopt;
  for (std::size_t i = 1; i < 4; ++i)
    if (!(sides[i] == top)) return std::nullopt;
  return doc::CellStroke{*top.weight, *top.color, *top.tint, *top.kind};
}

// Swatch references inside styles are resolved while the styles are read, and unknown ones become
// "[None]", so import_swatches has to run on the same context beforehand.
void import_styles(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  import_conditions(ctx, elements);
  import_numbering_lists(ctx, elements);
  std::vector<Collected> cells, tables, objects, paragraphs, characters;
  // The root groups are looked for only among the elements passed in; the descent into subgroups
  // happens in collect_style_elements.
  for (const IdmlElement& e : elements) {
    const std::string_view name = element_local_name(e);
    if (name == "RootCellStyleGroup") collect_style_elements(e, "CellStyle", "CellStyleGroup", cells);
    else if (name == "RootTableStyleGroup") collect_style_elements(e, "TableStyle", "TableStyleGroup", tables);
    else if (name == "RootObjectStyleGroup") collect_style_elements(e, "ObjectStyle", "ObjectStyleGroup", objects);
    else if (name == "RootParagraphStyleGroup")
      collect_style_elements(e, "ParagraphStyle", "ParagraphStyleGroup", paragraphs);
    else if (name == "RootCharacterStyleGroup")
      collect_style_elements(e, "CharacterStyle", "CharacterStyleGroup", characters);
  }
  // Names are recorded before the styles are read, because BasedOn and NextStyle may point to a
  // style that stands later in the document.
  for (const auto& c : paragraphs)
    insert_name_mapping(ctx.paragraph_styles, c.self,
                        style_name_from_idml(kParagraphStyleNames, raw_attr(*c.element, "Name")));
  for (const auto& c : characters)
    insert_name_mapping(ctx.character_styles, c.self,
                        style_name_from_idml(kCharacterStyleNames, raw_attr(*c.element, "Name")));
  for (const auto& c : objects) {
    insert_name_mapping(ctx.object_styles, c.self,
                        style_name_from_idml(kObjectStyleNames, raw_attr(*c.element, "Name")));
    // Keeps the element itself under its Self as well; a later object style with the same Self
    // replaces the earlier entry.
    ctx.object_style_elements.insert_or_assign(c.self, *c.element);
  }
  for (const auto& c : paragraphs) upsert(ctx.styles.paragraph, read_paragraph_style(ctx, *c.element));
  // With every style read, a style that sets only its list level takes
  // the number expression it inherits.
  for (const auto& c : paragraphs) {
    const std::string name = style_name_from_idml(kParagraphStyleNames, raw_attr(*c.element, "Name"));
    // Changes the stored style in place. A parent handled earlier therefore already has its
    // levelled expression when a child looks it up.
    for (auto& s : ctx.styles.paragraph)
      if (s.name == name) {
        apply_numbering_level(ctx, *c.element, s.para, s.based_on);
        break;
      }
  }
  for (const auto& c : characters) upsert(ctx.styles.character, read_character_style(ctx, *c.element));
  // Cell style names must be known before table styles are read, since the table regions refer to
  // them. Cell styles in turn refer to paragraph styles, whose names were recorded above.
  for (const auto& c : cells)
    insert_name_mapping(ctx.cell_styles, c.self, style_name_from_idml(kCellStyleNames, raw_attr(*c.element, "Name")));
  for (const auto& c : tables)
    insert_name_mapping(ctx.table_styles, c.self, style_name_from_idml(kTableStyleNames, raw_attr(*c.element, "Name")));
  for (const auto& c : cells) upsert(ctx.styles.cell, read_cell_style(ctx, *c.element));
  for (const auto& c : tables) upsert(ctx.styles.table, read_table_style(ctx, *c.element));
  for (const auto& c : objects) upsert(ctx.styles.object, read_object_style(ctx, *c.element));
}

// Climbs the based-on links from the given style and returns the first number expression set on
// the way. If C is based on B and B on A, and only A sets one, asking for C gives the expression
// of A.
std::string inherited_number_expression(const IdmlImportContext& ctx, std::optional<std::string> name) {
  std::set<std::string> visited;
  // Inserting into visited fails on a repeated name, so links that form a circle end the walk and
  // give the default expression.
  while (name && visited.insert(*name).second) {
    auto it = std::find_if(ctx.styles.paragraph.begin(), ctx.styles.paragraph.end(),
                           [&](const auto& s) { return s.name == *name; });
    if (it == ctx.styles.paragraph.end()) break;
    if (it->para.number_expression) return *it->para.number_expression;
    name = it->based_on;
  }
  return doc::default_para_props().number_expression;
}

void apply_numbering_level(const IdmlImportContext& ctx, const IdmlElement& e, doc::ParaAttrs& a,
                           const std::optional<std::string>& style) {
  auto level = attr_or_property_f64(e, "NumberingLevel");
  // The negated comparison also rejects NaN. Level 1 or below leaves the attributes untouched.
  if (!level || !(*level >= 2)) return;
  // Levels are limited to 2 through 9, so a NumberingLevel of 12 is treated as 9.
  const std::uint32_t l = clamp_u32(*level, 2, 9);
  const std::string expression = a.number_expression ? *a.number_expression : inherited_number_expression(ctx, style);
  std::string at_level = doc::expression_at_level(expression, l);
  // An inherited expression is written into the attributes only if the level changes it; otherwise
  // the field stays unset and goes on following the parent style.
  if (at_level != expression || a.number_expression) a.number_expression = std::move(at_level);
}

namespace {

// The nearest style that decides wins. A drop cap style counts unless it is empty or "[None]";
// nested styles without a drop cap style end the search with no. If Body sets nested styles and is
// based on Lead, which has a drop cap style, asking for Body gives false and asking for Lead gives
// true.
bool style_supplies_drop_cap(const doc::Styles& styles, std::optional<std::string> name) {
  std::set<std::string> visited;
  while (name) {
    auto it = std::find_if(styles.paragraph.begin(), styles.paragraph.end(),
                           [&](const auto& s) { return s.name == *name; });
    // An unknown style or a circle in the links counts as supplying no drop cap.
    if (it == styles.paragraph.end() || !visited.insert(*name).second) return false;
    if (it->para.drop_cap_style) return !it->para.drop_cap_style->empty() && *it->para.drop_cap_style != "[None]";
    if (it->para.nested_styles) return false;
    name = it->based_on;
  }
  return false;
}

}  // namespace

void clear_inherited_drop_caps(const doc::Styles& styles, doc::Story& story, int depth) {
  story.paras.edit_each([&](doc::ParaFormat& p) {
    // Touches paragraphs that set nested styles themselves but say nothing of a drop cap. The
    // explicit "[None]" keeps the drop cap of their style from applying beside those nested
    // styles.
    if (!p.para.drop_cap_style && p.para.nested_styles && style_supplies_drop_cap(styles, p.style))
      p.para.drop_cap_style = "[None]";
  });
  // Bounds the recursion: at depth 32 the paragraphs have been handled, but tables and notes
  // inside are no longer entered.
  if (depth >= 32) return;
  // The emptiness test goes through the reading access, so mut() is not called for a story without
  // tables.
  if (!story.extras->tables.empty())
    for (auto& [id, table] : story.extras.mut().tables.mut())
      for (auto& cell : table.mut().cells) clear_inherited_drop_caps(styles, cell.text, depth + 1);
  // The two member pointers let footnotes and endnotes share one loop.
  for (auto notes : {&doc::StoryExtras::notes, &doc::StoryExtras::endnotes})
    for (auto& note : qw::each_mut(story.extras, notes)) clear_inherited_drop_caps(styles, note.mut().text, depth + 1);
}

void number_in_default_list(const doc::Styles& styles, doc::Story& story, int depth) {
  story.paras.edit_each([&](doc::ParaFormat& p) {
    // A list named on the paragraph itself is respected, even if that name is empty.
    if (p.para.list_name) return;
    // Works on the resolved attributes, so numbering that comes from the style counts too. The
    // styles must therefore be complete before this runs. The list name is then set on the
    // paragraph, not on its style.
    const doc::ParaProps para = doc::resolve_paragraph_attrs(styles, p).para;
    if (para.list_type == doc::ListType::kNumbers && para.list_name.empty()) p.para.list_name = std::string(kDefaultList);
  });
  if (depth >= 32) return;
  if (!story.extras->tables.empty())
    for (auto& [id, table] : story.extras.mut().tables.mut())
      for (auto& cell : table.mut().cells) number_in_default_list(styles, cell.text, depth + 1);
  for (auto notes : {&doc::StoryExtras::notes, &doc::StoryExtras::endnotes})
    for (auto& note : qw::each_mut(story.extras, notes)) number_in_default_list(styles, note.mut().text, depth + 1);
}

std::vector<std::string> find_styles_needing_no_drop_cap_style(const doc::Styles& styles) {
  std::vector<std::string> names;
  // The search starts at the parent: starting at the style itself would stop at its own nested
  // styles and always give false.
  for (const auto& s : styles.paragraph)
    if (!s.para.drop_cap_style && s.para.nested_styles && s.based_on && style_supplies_drop_cap(styles, s.based_on))
      names.push_back(s.name);
  return names;
}

void switch_off_inherited_drop_caps(doc::Styles& styles) {
  // The names are gathered in full before a style is changed, so the search sees the based-on
  // chains as they were read.
  for (const auto& name : find_styles_needing_no_drop_cap_style(styles))
    for (auto& s : styles.paragraph)
      if (s.name == name) {
        s.para.drop_cap_style = "[None]";
        break;
      }
}

}  // namespace qw::idml
