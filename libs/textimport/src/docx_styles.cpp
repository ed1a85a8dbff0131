// The styles part of a Word file: names by id, the default paragraph
// style, list references carried by styles, and the style records that
// travel with the text, reduced to those in use.
#include "docx.hpp"
#include "qw/doc/attr_ops.hpp"

namespace qw::textimport {

namespace {

std::string style_type(const XmlElement& style) {
  const std::string* type = attribute(style, "type");
  return type ? *type : std::string("paragraph");
}

}  // namespace

DocxStyles read_styles(DocxContext& ctx, const XmlElement& root) {
  std::map<std::string, std::string> names;
  std::map<std::string, const XmlElement*> elements;
  for_each_child(root, "style", [&](const XmlElement& style) {
    const std::string* id = attribute(style, "styleId");
    if (!id) return;
    if (auto name = child_val(style, "name")) names[*id] = *name;
    elements[*id] = &style;
  });

  // List references, the style's own first, then its ancestors'.
  for (const auto& [id, element] : elements) {
    std::optional<std::string> num_id, ilvl;
    const XmlElement* current = element;
    for (int depth = 0; current && depth < 32; ++depth) {
      if (const XmlElement* ppr = child_element(*current, "pPr"))
        if (const XmlElement* num_pr = child_element(*ppr, "numPr")) {
          if (!num_id) num_id = child_val(*num_pr, "numId");
          if (!ilvl) ilvl = child_val(*num_pr, "ilvl");
          if (num_id && ilvl) break;
        }
      auto parent = child_val(*current, "basedOn");
      if (!parent) break;
      auto it = elements.find(*parent);
      current = it == elements.end() ? nullptr : it->second;
    }
    if (num_id) ctx.style_numbering[id] = StyleNumbering{*num_id, ilvl};
  }

  doc::ParaAttrs para_defaults;
  doc::CharAttrs char_defaults;
  bool coloured_defaults = false;
  if (const XmlElement* defaults = child_element(root, "docDefaults")) {
    if (const XmlElement* p = child_element(*defaults, "pPrDefault"))
      para_defaults = read_paragraph_properties(child_element(*p, "pPr"));
    if (const XmlElement* r = child_element(*defaults, "rPrDefault")) {
      char_defaults = read_run_properties(child_element(*r, "rPr"));
      coloured_defaults = has_text_colour(child_element(*r, "rPr"));
    }
  }

  // Weight and slant through the based-on chain: a run's own bold or
  // italic adds to what its styles give, so each style's is kept resolved.
  const Face default_face = [&] {
    const XmlElement* defaults = child_element(root, "docDefaults");
    const XmlElement* r = defaults ? child_element(*defaults, "rPrDefault") : nullptr;
    return read_face(r ? child_element(*r, "rPr") : nullptr);
  }();
  for (const auto& [id, element] : elements) {
    Face face;
    const XmlElement* current = element;
    for (int depth = 0; current && depth < 32; ++depth) {
      const Face own = read_face(child_element(*current, "rPr"));
      if (!face.bold) face.bold = own.bold;
      if (!face.italic) face.italic = own.italic;
      auto parent = child_val(*current, "basedOn");
      if (!parent) break;
      auto it = elements.find(*parent);
      current = it == elements.end() ? nullptr : it->second;
    }
    if (style_type(*element) == "paragraph") {
      if (!face.bold) face.bold = default_face.bold;
      if (!face.italic) face.italic = default_face.italic;
    }
    ctx.style_faces[id] = face;
  }
  ctx.default_paragraph_face = default_face;

  const XmlElement* chosen = nullptr;
  for_each_child(root, "style", [&](const XmlElement& style) {
    if (chosen || style_type(style) != "paragraph") return;
    const std::string* d = attribute(style, "default");
    if (d && (*d == "true" || *d == "on" || *d == "1")) chosen = &style;
  });
  if (!chosen)
    for_each_child(root, "style", [&](const XmlElement& style) {
      const std::string* id = attribute(style, "styleId");
      if (!chosen && style_type(style) == "paragraph" && id && *id == "Normal") chosen = &style;
    });
  if (chosen) {
    const std::string& id = *attribute(*chosen, "styleId");
    if (auto it = names.find(id); it != names.end()) {
      ctx.default_paragraph_style = it->second;
      ctx.default_paragraph_face = ctx.style_faces[id];
    }
  }

  DocxStyles out;
  for_each_child(root, "style", [&](const XmlElement& style) {
    const std::string* id = attribute(style, "styleId");
    auto name = child_val(style, "name");
    if (!id || !name) return;
    const std::string type = style_type(style);
    ImportedStyle record;
    record.name = (type == "character" && *name == "Default Paragraph Font") ? "[None]" : *name;
    if (auto parent = child_val(style, "basedOn"))
      if (auto it = names.find(*parent); it != names.end()) record.based_on = it->second;
    record.para = read_paragraph_properties(child_element(style, "pPr"));
    record.chars = read_run_properties(child_element(style, "rPr"));
    if (has_text_colour(child_element(style, "rPr")) ||
        (coloured_defaults && type == "paragraph" && !record.based_on))
      out.coloured.insert(record.name);
    if (type == "paragraph") {
      ctx.paragraph_style_names[*id] = record.name;
      if (!record.based_on) {
        doc::ParaAttrs para = para_defaults;
        doc::merge_para_attrs(para, record.para);
        record.para = std::move(para);
        doc::CharAttrs chars = char_defaults;
        doc::merge_char_attrs(chars, record.chars);
        record.chars = std::move(chars);
      }
      out.paragraph.push_back(std::move(record));
    } else if (type == "character") {
      ctx.character_style_names[*id] = record.name;
      if (record.name != "[None]") out.character.push_back(std::move(record));
    }
  });
  return out;
}

std::vector<ImportedStyle> keep_used_styles(const std::vector<ImportedStyle>& styles,
                                            const std::set<std::string>& used) {
  std::set<std::string> keep = used;
  for (bool added = true; added;) {
    added = false;
    for (const auto& s : styles)
      if (keep.contains(s.name) && s.based_on && !keep.contains(*s.based_on)) {
        keep.insert(*s.based_on);
        added = true;
      }
  }
  std::vector<ImportedStyle> out;
  for (const auto& s : styles)
    if (keep.contains(s.name)) out.push_back(s);
  return out;
}

}  // namespace qw::textimport
