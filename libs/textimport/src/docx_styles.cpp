// The styles part of a Word file: names by id, the default paragraph
// style, list references carried by styles, and the style records that
// travel with the text, reduced to those in use.
#include "docx.hpp"
#include "qw/doc/attr_ops.hpp"

namespace qw::textimport {

namespace {

// A style without a type attribute counts as a paragraph style, so the checks below treat a bare
// style element as one.
std::string style_type(const XmlElement& style) {
  const std::string* type = attribute(style, "type");
  return type ? *type : std::string("paragraph");
}

// Both maps are keyed by styleId. The element pointers refer into the parsed tree, so the index is
// usable only while the root it was built from is alive.
struct StyleIndex {
  // By style id.
  std::map<std::string, std::string> names;
  std::map<std::string, const XmlElement*> elements;
};

StyleIndex index_styles(const XmlElement& root) {
  StyleIndex index;
  for_each_child(root, "style", [&](const XmlElement& style) {
    const std::string* id = attribute(style, "styleId");
    // A style without an id cannot be referred to and is left out. If an id occurs twice, the
    // later element replaces the earlier one, and its name does too when it has one.
    if (!id) return;
    if (auto name = child_val(style, "name")) index.names[*id] = *name;
    index.elements[*id] = &style;
  });
  return index;
}

// Visits the style, then its based-on ancestors (32 at most), until
// `visit` returns true.
template <class Visit>
void walk_based_on(const StyleIndex& index, const XmlElement* style, Visit&& visit) {
  const XmlElement* current = style;
  // The starting style counts as the first of the 32 visits. The limit also ends a loop in the
  // data: if A is based on B and B on A, the walk alternates between them and then stops.
  for (int depth = 0; current && depth < 32; ++depth) {
    if (visit(*current)) break;
    auto parent = child_val(*current, "basedOn");
    if (!parent) break;
    auto it = index.elements.find(*parent);
    // A basedOn id that names no indexed style ends the chain quietly, as a missing basedOn does.
    current = it == index.elements.end() ? nullptr : it->second;
  }
}

// List references, the style's own first, then its ancestors'.
void resolve_style_numbering(DocxContext& ctx, const StyleIndex& index) {
  for (const auto& [id, element] : index.elements) {
    std::optional<std::string> num_id, ilvl;
    walk_based_on(index, element, [&](const XmlElement& current) {
      if (const XmlElement* ppr = child_element(current, "pPr"))
        if (const XmlElement* num_pr = child_element(*ppr, "numPr")) {
          // The list id and the level are filled separately, and the nearest style that gives one
          // wins. A style with only ilvl 1, based on one with numId 5 and ilvl 0, therefore
          // resolves to list 5 at level 1.
          if (!num_id) num_id = child_val(*num_pr, "numId");
          if (!ilvl) ilvl = child_val(*num_pr, "ilvl");
          if (num_id && ilvl) return true;
        }
      return false;
    });
    // A level with no list id anywhere in the chain is dropped, while a list id with no level is
    // stored with the level left empty.
    if (num_id) ctx.style_numbering[id] = StyleNumbering{*num_id, ilvl};
  }
}

// The document defaults under the root paragraph styles.
struct StyleDefaults {
  doc::ParaAttrs para;
  doc::CharAttrs chars;
  bool coloured = false;
  Face face;
};

StyleDefaults read_style_defaults(const XmlElement& root) {
  StyleDefaults out;
  const XmlElement* defaults = child_element(root, "docDefaults");
  // Without docDefaults every field keeps its initial value, so the later steps can use the result
  // without a special case.
  if (!defaults) return out;
  if (const XmlElement* p = child_element(*defaults, "pPrDefault"))
    out.para = read_paragraph_properties(child_element(*p, "pPr"));
  if (const XmlElement* r = child_element(*defaults, "rPrDefault")) {
    out.chars = read_run_properties(child_element(*r, "rPr"));
    out.coloured = has_text_colour(child_element(*r, "rPr"));
    out.face = read_face(child_element(*r, "rPr"));
  }
  return out;
}

// Weight and slant through the based-on chain: a run's own bold or
// italic adds to what its styles give, so each style's is kept resolved.
void resolve_style_faces(DocxContext& ctx, const StyleIndex& index, const Face& default_face) {
  for (const auto& [id, element] : index.elements) {
    Face face;
    // The visitor returns false to walk the whole chain, because bold and italic may come from
    // different ancestors. A value that already tests true is not replaced by one from further up.
    walk_based_on(index, element, [&](const XmlElement& current) {
      const Face own = read_face(child_element(current, "rPr"));
      if (!face.bold) face.bold = own.bold;
      if (!face.italic) face.italic = own.italic;
      return false;
    });
    // The document defaults come after the chain, so they fill only what no style has set. Only
    // paragraph styles take them; a character style keeps just what its own chain gives.
    if (style_type(*element) == "paragraph") {
      if (!face.bold) face.bold = default_face.bold;
      if (!face.italic) face.italic = default_face.italic;
    }
    ctx.style_faces[id] = face;
  }
  // This is the fallback face. It must be set before choose_default_paragraph_style runs, which
  // replaces it with the chosen style's face.
  ctx.default_paragraph_face = default_face;
}

// The paragraph style marked default, else the one with the id "Normal".
void choose_default_paragraph_style(DocxContext& ctx, const XmlElement& root, const StyleIndex& index) {
  const XmlElement* chosen = nullptr;
  for_each_child(root, "style", [&](const XmlElement& style) {
    // The first marked paragraph style in document order wins; later ones are ignored.
    if (chosen || style_type(style) != "paragraph") return;
    const std::string* d = attribute(style, "default");
    if (d && (*d == "true" || *d == "on" || *d == "1")) chosen = &style;
  });
  if (!chosen)
    for_each_child(root, "style", [&](const XmlElement& style) {
      const std::string* id = attribute(style, "styleId");
      if (!chosen && style_type(style) == "paragraph" && id && *id == "Normal") chosen = &style;
    });
  if (!chosen) return;
  const std::string& id = *attribute(*chosen, "styleId");
  // A chosen style that has no name leaves both context fields as they were. The face is read from
  // ctx.style_faces, so resolve_style_faces must have run first; otherwise the lookup would create
  // an empty face.
  if (auto it = index.names.find(id); it != index.names.end()) {
    ctx.default_paragraph_style = it->second;
    ctx.default_paragraph_face = ctx.style_faces[id];
  }
}

// The paragraph and character style records, the root paragraph styles
// with the document defaults under their own properties.
DocxStyles read_style_records(DocxContext& ctx, const XmlElement& root, const StyleIndex& index,
                              const StyleDefaults& defaults) {
  DocxStyles out;
  for_each_child(root, "style", [&](const XmlElement& style) {
    const std::string* id = attribute(style, "styleId");
    auto name = child_val(style, "name");
    // Records refer to each other by name while the file refers by id, so a style needs both to be
    // imported.
    if (!id || !name) return;
    const std::string type = style_type(style);
    ImportedStyle record;
    record.name = (type == "character" && *name == "Default Paragraph Font") ? "[None]" : *name;
    // The parent's id is turned into its name. If the parent is unknown or unnamed, based_on stays
    // empty, and a paragraph style then counts as a root and receives the document defaults below.
    if (auto parent = child_val(style, "basedOn"))
      if (auto it = index.names.find(*parent); it != index.names.end()) record.based_on = it->second;
    record.para = read_paragraph_properties(child_element(style, "pPr"));
    record.chars = read_run_properties(child_element(style, "rPr"));
    // A style is listed as coloured when its own run properties set a text colour, or when it is a
    // root paragraph style and the defaults set one. A colour inherited from a parent style does
    // not list the child.
    if (has_text_colour(child_element(style, "rPr")) ||
        (defaults.coloured && type == "paragraph" && !record.based_on))
      out.coloured.insert(record.name);
    if (type == "paragraph") {
      ctx.paragraph_style_names[*id] = record.name;
      // Only roots get the defaults merged in. A derived style would otherwise carry them as its
      // own properties and hide what its parent sets. The defaults are copied first and the
      // record's properties merged over the copy, so the style's own values win.
      if (!record.based_on) {
        doc::ParaAttrs para = defaults.para;
        doc::merge_para_attrs(para, record.para);
        record.para = std::move(para);
        doc::CharAttrs chars = defaults.chars;
        doc::merge_char_attrs(chars, record.chars);
        record.chars = std::move(chars);
      }
      out.paragraph.push_back(std::move(record));
    } else if (type == "character") {
      ctx.character_style_names[*id] = record.name;
      // The id still maps to "[None]" for text that refers to it, but no record is written under
      // that name.
      if (record.name != "[None]") out.character.push_back(std::move(record));
    }
  });
  return out;
}

}  // namespace

// The order of the calls matters: the faces need the index and the defaults, and the choice of
// default style reads the resolved faces. The index holds pointers into root, so it stays local to
// this call.
DocxStyles read_styles(DocxContext& ctx, const XmlElement& root) {
  const StyleIndex index = index_styles(root);
  resolve_style_numbering(ctx, index);
  const StyleDefaults defaults = read_style_defaults(root);
  resolve_style_faces(ctx, index, defaults.face);
  choose_default_paragraph_style(ctx, root, index);
  return read_style_records(ctx, root, index, defaults);
}

std::vector<ImportedStyle> keep_used_styles(const std::vector<ImportedStyle>& styles,
                                            const std::set<std::string>& used) {
  std::set<std::string> keep = used;
  // Passes repeat until one adds nothing, because a parent may stand before its child in the list.
  // With Base, Mid, Leaf in that order and only Leaf used, the first pass adds Mid, the second
  // adds Base and the third ends the loop. Names are only ever added, so a based-on loop ends too.
  for (bool added = true; added;) {
    added = false;
    for (const auto& s : styles)
      if (keep.contains(s.name) && s.based_on && !keep.contains(*s.based_on)) {
        keep.insert(*s.based_on);
        added = true;
      }
  }
  std::vector<ImportedStyle> out;
  // Filtering the input list keeps the styles in their original order, and a kept name with no
  // record adds nothing.
  for (const auto& s : styles)
    if (keep.contains(s.name)) out.push_back(s);
  return out;
}

}  // namespace qw::textimport
