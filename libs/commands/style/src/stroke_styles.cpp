// Stroke styles: named dash, dot and stripe patterns strokes refer to.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "qw/base/ascii.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/commands/style/style_commands.hpp"
#include "qw/doc/paint_json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/list_edits.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/queries_text.hpp"
#include "style_common.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands {

using namespace style_detail;

namespace {

constexpr std::string_view kNewId = "strokeStyle.new";

// Reads `type` and then only the member that belongs to it: `pattern` for dash, `bands` for
// stripes, neither for dot. A member of another type, such as `bands` on a dash, is not looked at
// here.
Result<doc::StrokeType, CommandError> read_stroke_kind(const engine::DeclaredView& params) {
  const std::string type = string_param(params, "type").value_or("stripes");
  doc::StrokeType kind;
  if (type == "dot") {
    kind.value = doc::StrokeType::Unit<doc::StrokeKind::kDotted>{};
  } else if (type == "dash") {
    // A dash without a `pattern` is 12 pt on and 4 pt off. A given one replaces this wholly, and
    // one that is not an array leaves the list empty, which the check after the loop refuses.
    std::vector<double> pattern{12, 4};
    if (const json::Value* given = params.value("pattern")) {
      pattern.clear();
      // Each entry a length in points, from 0 to the largest page: one that
      // is not ("12", -5, 1e40) is refused by name rather than left out of
      // the pattern.
      if (given->is_array())
        for (const json::Value& v : *given->as_array()) {
          const std::optional<double> n = v.get_f64();
          if (!v.is_number() || !n || !std::isfinite(*n) || *n < 0 || *n > engine::kMaxPageSide)
            return fail(invalid(kNewId, fmt::format("a dash `pattern` holds lengths from 0 to {} pt, not {}",
                                                    engine::kMaxPageSide, json::to_compact(v).value_or("?"))));
          pattern.push_back(*n);
        }
      // Zeros are allowed one by one, as in [0, 6], but an empty pattern or one of nothing but
      // zeros would never advance along the line.
      if (std::ranges::none_of(pattern, [](double v) { return v > 0; }))
        return fail(invalid(kNewId, "a dash `pattern` needs a positive length"));
    }
    kind.value = doc::StrokeType::Dashed{std::move(pattern)};
  } else if (type == "stripes") {
    std::vector<doc::StrokeBand> bands;
    const json::Value* given = engine::typed_member(params, "bands", engine::ParamType::Array);
    if (given && given->is_array())
      for (const auto& [start, width] : engine::collect_stroke_bands(*given->as_array())) bands.push_back({start, width});
    // The small excess over 1 absorbs rounding in sums of decimal fractions; [0.5, 0.6] ends at
    // 1.1 and is refused. One bad band refuses the whole list. The empty list needs its own test,
    // since all_of is true for it. As stripes is the default type, a call with only a name ends
    // here too.
    const bool fits = !bands.empty() && std::ranges::all_of(bands, [](const doc::StrokeBand& b) {
      return b.width > 0 && b.offset + b.width <= 1.000000001;
    });
    if (!fits) return fail(invalid(kNewId, "stripes need `bands`: [[start, width], \u2026] inside 0\u20131"));
    kind.value = doc::StrokeType::Stripes{std::move(bands)};
  } else {
    return fail(invalid(kNewId, fmt::format("unknown type `{}` (stripes, dash, dot)", type)));
  }
  return kind;
}

CommandResult cmd_stroke_style_list(Engine& engine, const engine::DeclaredView&) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  json::Array styles;
  for (const doc::StrokeStyleDef& style : (*slot)->document->stroke_styles)
    styles.push_back(json::Value::object({{"name", style.name}, {"kind", doc::stroke_type_to_value(style.kind)}}));
  return json::Value(std::move(styles));
}

// The style replaces one of the same name, at the end of the list.
CommandResult apply_stroke_style_new(Engine& engine, const std::string& name, doc::StrokeType kind) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  // Removing first keeps the name unique in the list; when no style bears it, this is a plain
  // append.
  engine::remove_stroke_style_by_name(edit->document.stroke_styles, name);
  edit->document.stroke_styles.push_back({name, std::move(kind)});
  commit(engine, *edit);
  return json::Value::object({{"name", name}});
}

CommandResult apply_stroke_style_delete(Engine& engine, const std::string& name) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  // The removal's outcome is read from the list's size: unchanged means that the name was not
  // found. The function then returns before commit, so the edited copy is dropped and the document
  // stays as it was.
  const std::size_t before = edit->document.stroke_styles.size();
  engine::remove_stroke_style_by_name(edit->document.stroke_styles, name);
  if (edit->document.stroke_styles.size() == before)
    return fail(invalid("strokeStyle.delete", fmt::format("no stroke style `{}`", name)));
  commit(engine, *edit);
  return json::Value();
}

// The parameters are checked before the edit begins, so a refused call does not copy the document.
// The name is trimmed first: " Dots " is stored as "Dots", and one of spaces alone counts as
// missing.
CommandResult cmd_stroke_style_new(Engine& engine, const engine::DeclaredView& view) {
  const std::string name = std::string(trim_ascii_space(string_param(view, "name").value_or("")));
  if (name.empty()) return fail(invalid(kNewId, "`name` required"));
  // A style is found again by its name (strokeStyle.delete, a stroke's
  // style): one holding a NUL could never be named.
  if (!engine::check_found_name("name", name)) return fail(invalid(kNewId, "bad name"));
  auto kind = read_stroke_kind(view);
  if (!kind) return fail(kind.error());
  return apply_stroke_style_new(engine, name, std::move(*kind));
}

// The name is passed on exactly as given, so it has to be the stored, trimmed form.
CommandResult cmd_stroke_style_delete(Engine& engine, const engine::DeclaredView& view) {
  return apply_stroke_style_delete(engine, string_param(view, "name").value_or(""));
}

constexpr std::string_view kStrokeStyleMenu[] = {"Object", "Stroke Styles"};

using T = engine::DeclaredType;
// These are the types read_stroke_kind compares against, and its refusal repeats them in words. A
// type added here needs a branch there, and both texts need changing.
constexpr std::string_view kStrokeStyleTypes[] = {"stripes", "dash", "dot"};
// `own_check` leaves a member to the handler, whose messages are more exact: read_stroke_kind
// names the offending `pattern` entry, and cmd_stroke_style_new judges the name after trimming it.
const engine::ParamDecl kStrokeStyleNewMembers[] = {
    {.name = "name", .type = T::kString, .required = true, .own_check = true, .length = engine::kFoundNameLength},
    {.name = "type", .type = T::kString, .fallback = "\"stripes\"", .values = kStrokeStyleTypes, .own_words = "unknown type `{}` (stripes, dash, dot)"},
    {.name = "bands", .type = T::kArray, .own_check = true, .hint = "[start, width] (fractions of the weight)"},
    {.name = "pattern", .type = T::kArray, .minimum = 0, .maximum = engine::kMaxPageSide, .unit = "pt",
     .element = T::kNumber, .own_check = true, .hint = "dash, gap, …; in points"},
};
const engine::ParamList kStrokeStyleNew{kStrokeStyleNewMembers};

}  // namespace

namespace {

const engine::ParamDecl kStrokeStyleDeleteMembers[] = {
    {.name = "name", .type = engine::DeclaredType::kString, .required = true, .length = engine::kNameLength},
};
const engine::ParamList kStrokeStyleDelete{kStrokeStyleDeleteMembers};

}  // namespace

// The descriptors hold the addresses of the parameter lists, so those are namespace-scope objects
// that outlive the returned vector. The delete handler takes away only the definition; it does not
// itself rewrite the strokes that name it.
std::vector<engine::CommandDescriptor> stroke_style_commands() {
  using engine::require_document;
  return {
      {std::nullopt, "strokeStyle.list", "Stroke Styles", {}, "{} \u2192 [{name, kind}]", require_document,
       cmd_stroke_style_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "strokeStyle.new", "New Stroke Style\u2026", kStrokeStyleMenu,
       "{name, type: stripes|dash|dot, bands?: [[start, width] (fractions of the weight)], pattern?: [dash, gap, "
       "\u2026] (pt)} \u2014 apply with object.stroke {type: {kind: \"style\", name}}",
       require_document, cmd_stroke_style_new, true, true, "type", &kStrokeStyleNew},
      {std::nullopt, "strokeStyle.delete", "Delete Stroke Style", {},
       "{name} \u2014 strokes using it become solid", require_document, cmd_stroke_style_delete, true, true, {}, &kStrokeStyleDelete},
  };
}

}  // namespace qw::commands
