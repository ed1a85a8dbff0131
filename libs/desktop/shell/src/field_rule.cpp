/*
 * Words the messages about a field's allowed values, holds one such message until it is shown, and
 * reads ranges and defaults from the engine's command declarations. field_range_text makes the
 * sentence that both the refusal and the clamp notice begin with. A notice passes through a single
 * slot in the widget store, posted on one side and taken on the other. The declared range and the
 * declared default share one lookup that follows dotted parameter names.
 */
#include "qw/desktop/shell/field_rule.hpp"

#include <fmt/format.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "qw/base/json.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/table.hpp"
#include "qw/uikit/widget_store.hpp"

namespace qw::desktop {

namespace {

// The record stays in the store after its message is taken; an empty optional means that nothing
// is waiting.
struct FieldNotice {
  std::optional<std::string> message;
};

constexpr std::string_view kNoticeKey = "qw.field_notice";

std::string with_unit(double value, std::string_view unit) {
  return unit.empty() ? fmt::format("{:g}", value) : fmt::format("{:g} {}", value, unit);
}

}  // namespace

std::string field_range_text(const FieldRange& range) {
  const std::string_view name = range.name.empty() ? std::string_view("The field") : range.name;
  // Beyond these a side of the range is open.
  constexpr double kOpen = 1e9;
  // A side counts as closed only strictly inside the limit. With min 0 and max 1e9, `high` is
  // false and the text says "of 0 or more".
  const bool low = range.min > -kOpen, high = range.max < kOpen;
  // Whole sentences, each a text of the translation tables with the name
  // and the figures in its places.
  if (low && high) {
    // This form leaves the unit out, while the one-sided whole-number forms below include it.
    if (range.whole) return fmt::format("{} takes a whole number from {:g} to {:g}", name, range.min, range.max);
    return fmt::format("{} takes {} to {}", name, with_unit(range.min, range.unit), with_unit(range.max, range.unit));
  }
  // The format is picked at run time, which fmt's compile-time check does not accept without
  // fmt::runtime.
  if (low)
    return fmt::format(fmt::runtime(range.whole ? "{} takes a whole number of {} or more" : "{} takes a number of {} or more"), name,
                       with_unit(range.min, range.unit));
  if (high)
    return fmt::format(fmt::runtime(range.whole ? "{} takes a whole number of {} or less" : "{} takes a number of {} or less"), name,
                       with_unit(range.max, range.unit));
  return fmt::format(fmt::runtime(range.whole ? "{} takes a whole number" : "{} takes a number"), name);
}

std::string field_refusal(const FieldRange& range, std::string_view typed) {
  return fmt::format("{}, not \u201c{}\u201d", field_range_text(range), typed);
}

// A field named "Size" from 1 to 100 pt with 250 typed gives "Size takes 1 pt to 100 pt: 250
// became 100 pt".
std::string field_clamp_notice(const FieldRange& range, std::string_view typed, double kept) {
  return fmt::format("{}: {} became {}", field_range_text(range), typed, with_unit(kept, range.unit));
}

// A message that has not been taken yet is replaced, so the latest one wins.
void post_field_notice(uikit::WidgetStore& store, std::string message) {
  store.get<FieldNotice>(ImHashStr(kNoticeKey.data(), kNoticeKey.size())).message = std::move(message);
}

std::optional<std::string> take_field_notice(uikit::WidgetStore& store) {
  FieldNotice* notice = store.find<FieldNotice>(ImHashStr(kNoticeKey.data(), kNoticeKey.size()));
  if (!notice || !notice->message) return std::nullopt;
  std::optional<std::string> message = std::move(notice->message);
  // Moving from an optional leaves it engaged, so without this reset the next call would hand out
  // a moved-from string.
  notice->message.reset();
  return message;
}

namespace {

// The declaration of a parameter of a command, down the records a dotted
// name passes through ("attrs.size").
const engine::ParamDecl* declared_parameter(const engine::Engine& engine, std::string_view command,
                                            std::string_view parameter) {
  const engine::CommandDescriptor* row = engine.table().find(command);
  if (!row || !row->declared) return nullptr;
  std::span<const engine::ParamDecl> members = row->declared->members;
  const engine::ParamDecl* decl = nullptr;
  // The test for a null decl lets the first pass run even for an empty name. For "attrs.size" the
  // first pass finds "attrs" and leaves "size"; the second searches the members of "attrs", leaves
  // nothing and ends the loop. A part that is not found gives null.
  for (std::string_view rest = parameter; decl == nullptr || !rest.empty();) {
    if (decl) members = decl->members;
    const std::size_t dot = rest.find('.');
    const std::string_view name = rest.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    const auto found = std::ranges::find(members, name, &engine::ParamDecl::name);
    if (found == members.end()) return nullptr;
    decl = &*found;
  }
  return decl;
}

}  // namespace

// Both bounds must be finite: a parameter with just a minimum gives no range. The last value of
// the result tells whether whole numbers are wanted.
std::optional<DeclaredRange> declared_range(const engine::Engine& engine, std::string_view command,
                                            std::string_view parameter) {
  const engine::ParamDecl* decl = declared_parameter(engine, command, parameter);
  if (!decl) return std::nullopt;
  // A number, or a value of several forms one of which is a number (a
  // leading of points or "auto"), bounded on both sides.
  if (decl->type == engine::DeclaredType::kString || decl->type == engine::DeclaredType::kBool ||
      decl->type == engine::DeclaredType::kObject || !std::isfinite(decl->minimum) || !std::isfinite(decl->maximum))
    return std::nullopt;
  return DeclaredRange{decl->minimum, decl->maximum, decl->type == engine::DeclaredType::kInteger};
}

std::optional<double> declared_default_number(const engine::Engine& engine, std::string_view command,
                                              std::string_view parameter) {
  const engine::ParamDecl* decl = declared_parameter(engine, command, parameter);
  if (!decl || decl->fallback.empty()) return std::nullopt;
  // The fallback is kept as JSON text, so it has to be parsed before a number can be read from it;
  // text that does not parse gives no default.
  const auto value = json::parse(decl->fallback);
  if (!value) return std::nullopt;
  return value->get_f64();
}

}  // namespace qw::desktop
