#pragma once
// Deleting a paragraph or character style (with the style that takes its
// place), and the rule above and rule below of paragraphs: the Paragraph
// Rules dialog and the same page inside Paragraph Style Options, where the
// edits are kept under the prefix "p.".
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/geom/units.hpp"

namespace qw::desktop {

// The names of `styles` in order, without `name`.
template <class Styles>
std::vector<std::string> collect_style_names_except(const Styles& styles, std::string_view name) {
  std::vector<std::string> out;
  for (const auto& s : styles)
    if (s.name != name) out.push_back(s.name);
  return out;
}

// The edited rule members: {"ruleAbove": {...}, "ruleBelow": {...}}, each
// only when one of its members was edited.
json::Value collect_rule_attrs(const DialogState& dialog);

// What a rule field stores: the weight in points kept within 0 to 1000,
// the tint (typed in per cent) as a fraction within 0 to 1.
json::Value rule_weight_value(double points);
json::Value rule_tint_value(double percent);

// The rule selector, "Rule On" and the rule's fields, from `current` (an
// object with "ruleAbove" and "ruleBelow") with the edits kept under
// `prefix` + rule + "." laid over it.
void show_paragraph_rules_section(DialogFrame& frame, std::string_view prefix, const json::Value& current,
                                  geom::Unit unit);

// Delete Paragraph Style, Delete Character Style and Paragraph Rules.
std::vector<DialogKind> paragraph_rules_dialog_kinds();

}  // namespace qw::desktop
