// What the style panels show and send, apart from drawing.
#include <algorithm>

#include "qw/desktop/panels/styles/style_panels.hpp"
#include "qw/desktop/shell/translate.hpp"

namespace qw::desktop::styles {

namespace {

// The bracketed names are compared exactly as stored, so all tests here use the stored name; a
// translated one is made only for display.
constexpr std::string_view kNoParagraphStyle = "[No Paragraph Style]";
constexpr std::string_view kNone = "[None]";

// Only these three names go through translation. A user's style called "Body" is shown as typed,
// even if the interface has a translation for that word.
bool is_built_in(std::string_view name) {
  return name == kNone || name == "[Basic Paragraph]" || name == kNoParagraphStyle;
}

// Splits at the last slash, so "Heads/Display/Big" belongs to "Heads/Display". No slash gives no
// group, which differs from "/Big", whose group is the empty string.
std::optional<std::string> group_of(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return std::string(name.substr(0, slash));
}

// Replaces the first occurrence of the key only, and returns a template without the key unchanged.
// The inserted value is not searched again, so a style name containing "{name}" is harmless here.
std::string fill(std::string_view templ, std::string_view key, std::string_view value) {
  std::string out(templ);
  if (auto at = out.find(key); at != std::string::npos) out.replace(at, key.size(), value);
  return out;
}

std::string_view kind_text(bool paragraph) { return paragraph ? "paragraph" : "character"; }

}  // namespace

// Lists the groups that directly hold a style: "Heads/Display/Big" alone gives "Heads/Display" and
// no "Heads".
std::vector<std::string> style_group_names(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names)
    if (auto g = group_of(n)) out.push_back(*g);
  // std::unique drops only neighbouring duplicates, so the sort has to come first. It also sets
  // the order of the panel's sections.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The result is a view into the argument, so the caller's string must outlive it. A name ending in
// a slash gives an empty view.
std::string_view style_short_name(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string style_display_name(std::string_view language, std::string_view name) {
  return std::string(is_built_in(name) ? translate_ui_text(language, name) : name);
}

// The kind matters: "[None]" is fixed for character styles but counts as an ordinary name for
// paragraph styles.
bool style_is_editable(bool paragraph, std::string_view name) {
  return name != (paragraph ? kNoParagraphStyle : kNone);
}

// The kind is part of the id so that a paragraph group and a character group of the same name stay
// apart in one window.
std::string style_group_heading_id(bool paragraph, std::string_view group) {
  return std::string(paragraph ? "style_group.paragraph." : "style_group.character.") + std::string(group);
}

std::vector<StyleSection> style_sections(const std::vector<std::string>& names, bool paragraph) {
  // The ungrouped section is created before any name is looked at, so front() is valid and the
  // result has at least one section, perhaps with no names.
  std::vector<StyleSection> out{StyleSection{}};
  for (const std::string& n : names)
    if (!group_of(n) && !(paragraph && n == kNoParagraphStyle)) out.front().names.push_back(n);
  for (const std::string& g : style_group_names(names)) {
    StyleSection section{g, {}};
    // Names keep the order they came in; only the groups are sorted.
    for (const std::string& n : names)
      if (group_of(n) == g) section.names.push_back(n);
    out.push_back(std::move(section));
  }
  return out;
}

CurrentStyle current_style(const std::optional<json::Value>& attrs, bool paragraph) {
  CurrentStyle out;
  if (!attrs) return out;
  // A missing or non-string value leaves the name unset, which the header shows as no text
  // selected.
  if (const json::Value* v = attrs->find(paragraph ? "paragraphStyle" : "characterStyle"); v && v->is_string())
    out.name = std::string(*v->as_string());
  // The attribute is a count, reduced to a flag: 2 gives true, while 0 or a value that is no
  // unsigned number gives false.
  if (const json::Value* v = attrs->find(paragraph ? "paraOverrides" : "charOverrides"))
    out.overrides = v->get_u64().value_or(0) > 0;
  return out;
}

std::string style_header_text(std::string_view language, const CurrentStyle& current) {
  if (!current.name) return std::string(translate_ui_text(language, "No text selected"));
  return style_display_name(language, *current.name) + (current.overrides ? "+" : "");
}

StyleCommand style_apply_command(bool paragraph, std::string_view name, bool clear_overrides) {
  return StyleCommand{{}, paragraph ? "style.paragraph.apply" : "style.character.apply",
                      json::Value::object({{"name", std::string(name)}, {"clearOverrides", clear_overrides}})};
}

std::vector<StyleCommand> style_context_entries(std::string_view language, bool paragraph, std::string_view name,
                                                const std::optional<std::string>& current) {
  // A name equal to its own short name has no group and may be a built-in, so it goes through the
  // display name. "Heads/Title" is shown as "Title", but the parameters below carry the full name.
  const std::string shown = std::string(style_short_name(name)) == name
                                ? style_display_name(language, name)
                                : std::string(style_short_name(name));
  std::vector<StyleCommand> out;
  if (style_is_editable(paragraph, name))
    out.push_back({fill(translate_ui_text(language, "Edit \"{name}\"\u2026"), "{name}", shown),
                   paragraph ? "paragraphStyleOptions" : "characterStyleOptions",
                   json::Value::object({{"name", std::string(name)}}), true});
  out.push_back({std::string(translate_ui_text(language, "Apply")) + " \"" + shown + "\"",
                 paragraph ? "style.paragraph.apply" : "style.character.apply",
                 json::Value::object({{"name", std::string(name)}})});
  // Offered only on the row of the style the selection has now, since the command names a kind and
  // no style.
  if (current && *current == name)
    out.push_back({std::string(translate_ui_text(language, "Break Link to Style")), "style.breakLink",
                   json::Value::object({{"kind", std::string(kind_text(paragraph))}})});
  // Bracketed names can be neither moved nor deleted. The empty test must come first, because
  // front() on an empty view is undefined.
  if (name.empty() || name.front() != '[') {
    // Has no command of its own; the choices under it come from style_group_entries.
    out.push_back({std::string(translate_ui_text(language, "Move to Group")), {}, {}, false, true});
    out.push_back({{}, {}, {}});
    out.push_back({std::string(translate_ui_text(
                       language, paragraph ? "Delete Paragraph Style\u2026" : "Delete Character Style\u2026")),
                   paragraph ? "deleteParagraphStyle" : "deleteCharacterStyle",
                   json::Value::object({{"name", std::string(name)}}), true});
  }
  return out;
}

std::vector<StyleCommand> style_group_entries(std::string_view language, bool paragraph, std::string_view name,
                                              const std::vector<std::string>& groups) {
  const std::optional<std::string> own = group_of(name);
  auto command = [&](std::string label, std::string_view group) {
    return StyleCommand{std::move(label), "style.group",
                        json::Value::object({{"kind", std::string(kind_text(paragraph))},
                                             {"names", json::Value::array({std::string(name)})},
                                             {"group", std::string(group)}})};
  };
  std::vector<StyleCommand> out;
  // An empty group string takes the style out of its group, so this is offered only when it has
  // one.
  if (own) out.push_back(command(std::string(translate_ui_text(language, "[No Group]")), ""));
  // An unset `own` differs from every string, so an ungrouped style is offered all groups, while a
  // grouped one is not offered its own.
  for (const std::string& g : groups)
    if (g != own) out.push_back(command(g, g));
  return out;
}

}  // namespace qw::desktop::styles
