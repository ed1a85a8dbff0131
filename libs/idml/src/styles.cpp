// The styles part: character, paragraph, cell, table and object styles in
// their style groups, the numbered lists and the table-of-contents style.
#include <fmt/format.h>

#include "qw/doc/attr_ops.hpp"
#include "qw/doc/style_defaults.hpp"
#include "writers.hpp"

namespace qw::idml {
namespace {

// The styles of one kind filed by the group path of their names. The
// elements are made in a scratch element of the part's document and moved
// into their groups at the end.
struct StyleGroupNode {
  std::string name;  // the group's own name; empty at the root
  std::vector<XmlElement> styles;
  // A vector of the node itself, not of pairs holding it: the standard
  // allows the one with the type still incomplete, and clang takes only it.
  std::vector<StyleGroupNode> groups;
};

void place_style_in_group(StyleGroupNode& root, std::string_view name, XmlElement element) {
  StyleGroupNode* node = &root;
  if (name.empty() || name.front() != '[') {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t slash; (slash = name.find('/', start)) != std::string_view::npos; start = slash + 1)
      parts.push_back(name.substr(start, slash - start));
    for (std::string_view part : parts) {
      StyleGroupNode* next = nullptr;
      for (StyleGroupNode& child : node->groups)
        if (child.name == part) {
          next = &child;
          break;
        }
      if (!next) next = &node->groups.emplace_back(StyleGroupNode{std::string(part), {}, {}});
      node = next;
    }
  }
  node->styles.push_back(element);
}

void write_style_group_tree(const StyleGroupNode& node, XmlElement parent, std::string_view group_element,
                            const std::string& parent_path) {
  for (XmlElement style : node.styles) parent.append_move(style);
  for (const StyleGroupNode& child : node.groups) {
    const std::string path = parent_path.empty() ? child.name : parent_path + ":" + child.name;
    XmlElement g = append_element(parent, group_element);
    set_attr(g, "Self", fmt::format("{}/{}", group_element, escape_idml_ref_name(path)));
    set_attr(g, "Name", child.name);
    write_style_group_tree(child, g, group_element, path);
  }
}

void based_on(PropertyList& props, const std::optional<std::string>& base, std::string_view root_model,
              std::string_view root_idml, std::string_view prefix, StyleNameTable table) {
  if (!base || *base == root_model)
    props.add_typed("BasedOn", "string", root_idml);
  else
    props.add_typed("BasedOn", "object", format_idml_ref(prefix, table, *base));
}

std::string para_ref(std::string_view name) { return format_idml_ref("ParagraphStyle", kParagraphStyleNames, name); }

}  // namespace

namespace {

// The character styles, in their group tree.
void write_character_styles(ExportContext& ctx, XmlElement root, XmlElement scratch, const doc::Styles& styles) {
  StyleGroupNode characters;
  for (const auto& style : styles.character) {
    XmlElement e = append_element(scratch, "CharacterStyle");
    set_attr(e, "Self", format_idml_ref("CharacterStyle", kCharacterStyleNames, style.name));
    set_attr(e, "Imported", "false");
    set_attr(e, "Name", model_style_name_to_idml(kCharacterStyleNames, style.name));
    if (style.name != "[None]") {
      PropertyList props(e);
      based_on(props, style.based_on, "[None]", "$ID/[No character style]", "CharacterStyle", kCharacterStyleNames);
      write_char_attrs(ctx, e, props, style.chars);
    }
    place_style_in_group(characters, style.name, e);
  }
  XmlElement character_root = append_element(root, "RootCharacterStyleGroup");
  set_attr(character_root, "Self", u_ref(ctx.new_id()));
  write_style_group_tree(characters, character_root, "CharacterStyleGroup", "");
}

// The paragraph styles, in their group tree; the root style with complete
// values.
void write_paragraph_styles(ExportContext& ctx, XmlElement root, XmlElement scratch, const doc::Styles& styles) {
  StyleGroupNode paragraphs;
  for (const auto& style : styles.paragraph) {
    XmlElement e = append_element(scratch, "ParagraphStyle");
    const std::string self = para_ref(style.name);
    set_attr(e, "Self", self);
    set_attr(e, "Name", model_style_name_to_idml(kParagraphStyleNames, style.name));
    set_attr(e, "Imported", "false");
    PropertyList props(e);
    doc::ParaAttrs para;
    doc::CharAttrs chars;
    std::optional<std::string_view> base;
    if (style.name == "[No Paragraph Style]") {
      // The root carries complete values: the defaults with its overrides.
      para = doc::para_attrs_from_props(doc::default_para_props());
      // Optional values that are absent in the defaults stay unset.
      if (para.start_at && !*para.start_at) para.start_at.reset();
      if (para.kinsoku && !*para.kinsoku) para.kinsoku.reset();
      if (para.paragraph_kashida_width && !*para.paragraph_kashida_width) para.paragraph_kashida_width.reset();
      doc::merge_para_attrs(para, style.para);
      chars = doc::char_attrs_from_props(doc::default_char_props());
      doc::merge_char_attrs(chars, style.chars);
    } else {
      set_attr(e, "NextStyle", style.next_style ? para_ref(*style.next_style) : self);
      // A paragraph style without a parent takes nothing of the root style,
      // where IDML reads a BasedOn naming the root as taking all of it: the
      // reference is left out, so the root's values (a character alignment,
      // a stroke alignment) do not reach the style's text when read again.
      if (style.based_on)
        based_on(props, style.based_on, "[No Paragraph Style]", "$ID/[No paragraph style]", "ParagraphStyle",
                 kParagraphStyleNames);
      para = style.para;
      chars = style.chars;
      base = style.based_on ? std::string_view(*style.based_on) : std::string_view("[No Paragraph Style]");
    }
    write_para_attrs(ctx, e, props, para, base);
    write_char_attrs(ctx, e, props, chars);
    props.finish();
    place_style_in_group(paragraphs, style.name, e);
  }
  XmlElement paragraph_root = append_element(root, "RootParagraphStyleGroup");
  set_attr(paragraph_root, "Self", u_ref(ctx.new_id()));
  write_style_group_tree(paragraphs, paragraph_root, "ParagraphStyleGroup", "");
}

void write_numbering_lists(const ExportContext& ctx, XmlElement root) {
  for (const auto& list : ctx.document.settings.lists) {
    XmlElement e = append_element(root, "NumberingList");
    set_attr(e, "Self", "NumberingList/" + escape_idml_ref_name(list.name));
    set_attr(e, "Name", list.name);
    set_attr(e, "ContinueNumbersAcrossStories", flag(list.continue_across_stories));
    set_attr(e, "ContinueNumbersAcrossDocuments", "false");
  }
}

// The object styles, the default ones the document lacks too, in their
// group tree.
void write_object_styles(ExportContext& ctx, XmlElement root, XmlElement scratch, const doc::Styles& styles) {
  std::vector<const doc::ObjectStyle*> objects;
  for (const auto& style : styles.object) objects.push_back(&style);
  const doc::Styles defaults = doc::default_styles();
  for (const auto& style : defaults.object) {
    bool known = false;
    for (const auto* o : objects) known = known || o->name == style.name;
    if (!known) objects.push_back(&style);
  }
  StyleGroupNode object_tree;
  for (const auto* style : objects) {
    XmlElement e = append_element(scratch, "ObjectStyle");
    set_attr(e, "Self", format_idml_ref("ObjectStyle", kObjectStyleNames, style->name));
    set_attr(e, "Name", model_style_name_to_idml(kObjectStyleNames, style->name));
    PropertyList props(e);
    if (style->name != "[None]")
      based_on(props, style->based_on, "[None]", "$ID/[None]", "ObjectStyle", kObjectStyleNames);
    set_attr(e, "EnableFill", flag(style->fill.has_value()));
    set_attr(e, "EnableStroke", flag(style->stroke.has_value()));
    set_attr(e, "EnableParagraphStyle", flag(style->paragraph_style.has_value()));
    set_attr(e, "EnableTextFrameGeneralOptions", flag(style->text_frame.has_value()));
    if (style->fill) {
      set_attr(e, "FillColor", swatch_ref(ctx, style->fill->swatch));
      set_attr(e, "FillTint", pct(style->fill->tint));
    }
    if (style->stroke) write_stroke_attributes(ctx, e, *style->stroke);
    if (style->paragraph_style) set_attr(e, "AppliedParagraphStyle", para_ref(*style->paragraph_style));
    props.finish();
    if (style->text_frame)
      write_text_frame_preference(e, *style->text_frame, swatch_ref(ctx, style->text_frame->column_rule_color));
    place_style_in_group(object_tree, style->name, e);
  }
  XmlElement object_root = append_element(root, "RootObjectStyleGroup");
  set_attr(object_root, "Self", u_ref(ctx.new_id()));
  write_style_group_tree(object_tree, object_root, "ObjectStyleGroup", "");
}

// The table of contents' style, where the document has a table of
// contents whose story it holds.
void write_toc_style(ExportContext& ctx, XmlElement root) {
  const auto& toc = ctx.document.toc;
  if (!toc || !ctx.document.stories.contains(StoryId(toc->story))) return;
  XmlElement e = append_element(root, "TOCStyle");
  set_attr(e, "Self", "TOCStyle/Table of Contents");
  set_attr(e, "Name", "Table of Contents");
  set_attr(e, "Title", toc->title);
  set_attr(e, "TitleStyle", para_ref(toc->title_style ? *toc->title_style : "TOC Title"));
  for (auto name : {"RunIn", "IncludeHidden", "IncludeBookDocuments", "CreatePdfBookmarks"}) set_attr(e, name, "false");
  for (const auto& entry : toc->entries) {
    XmlElement x = append_element(e, "TOCStyleEntry");
    set_attr(x, "Self", u_ref(ctx.new_id()));
    set_attr(x, "Name", model_style_name_to_idml(kParagraphStyleNames, entry.style));
    set_attr(x, "FormatStyle",
             para_ref(entry.entry_style ? *entry.entry_style : fmt::format("TOC Level {}", entry.level)));
    set_attr(x, "Level", dec(entry.level));
    static constexpr std::string_view kPositions[] = {"AfterEntry", "BeforeEntry", "NoPageNumber"};
    set_attr(x, "PageNumberPosition",
             toc->page_numbers ? kPositions[std::min<std::size_t>(static_cast<std::size_t>(entry.page_number), 2)]
                               : std::string_view("NoPageNumber"));
    std::string separator;
    for (char c : entry.separator ? *entry.separator : std::string("\t")) {
      if (c == '^')
        separator += "^^";
      else if (c == '\t')
        separator += "^t";
      else
        separator += c;
    }
    set_attr(x, "Separator", separator);
    set_attr(x, "Sort", "false");
  }
}

}  // namespace

std::string write_styles_part(ExportContext& ctx) {
  const doc::Styles& styles = *ctx.document.styles;
  pugi::xml_document doc;
  XmlElement root = new_part_root(doc, "Styles");
  XmlElement scratch = append_element(doc, "scratch");
  write_character_styles(ctx, root, scratch, styles);
  write_paragraph_styles(ctx, root, scratch, styles);
  write_cell_styles(ctx, root, styles);
  write_table_styles(ctx, root, styles);
  write_numbering_lists(ctx, root);
  write_object_styles(ctx, root, scratch, styles);
  write_toc_style(ctx, root);
  doc.remove_child(scratch);
  return write_xml_part(root);
}

}  // namespace qw::idml
