// The process-wide colour settings: working spaces, rendering intent and
// black-point compensation, loading ICC profiles, and converting a colour
// through the working spaces.
#include <fmt/format.h>

#include "qw/base/json_codec.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/color/convert.hpp"
#include "qw/color/engine.hpp"
#include "qw/color/errors.hpp"
#include "qw/color/profile.hpp"
#include "qw/color/settings.hpp"
#include "qw/commands/style/style_commands.hpp"
#include "qw/doc/swatch_json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/file_access.hpp"
#include "style_common.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::commands {

using namespace style_detail;

namespace {

std::string_view profile_kind(color::ProfileSpace space) {
  switch (space) {
    case color::ProfileSpace::Cmyk:
      return "cmyk";
    case color::ProfileSpace::Gray:
      return "gray";
    case color::ProfileSpace::Rgb:
      break;
  }
  return "rgb";
}

json::Value color_profile_entry_to_value(const color::ProfileInfo& info) {
  return json::Value::object({{"name", info.name}, {"kind", profile_kind(info.space)}, {"builtin", info.builtin}});
}

// The short names the command reports.
std::string_view intent_name(color::RenderingIntent intent) {
  switch (intent) {
    case color::RenderingIntent::Perceptual:
      return "perceptual";
    case color::RenderingIntent::Saturation:
      return "saturation";
    case color::RenderingIntent::AbsoluteColorimetric:
      return "absolute";
    case color::RenderingIntent::RelativeColorimetric:
      break;
  }
  return "relative";
}

CommandResult cmd_color_settings(Engine&, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "color.settings";
  color::ColorSettings settings = color::get_color_settings();
  if (auto rgb = string_param(view, "rgb")) settings.rgb = *rgb;
  if (auto cmyk = string_param(view, "cmyk")) settings.cmyk = *cmyk;
  if (auto intent = view.text("intent"))
    settings.intent = color::parse_rendering_intent(*intent).value_or(settings.intent);
  if (auto bpc = view.flag("bpc")) settings.bpc = *bpc;
  if (auto installed = color::install_color_settings(settings); !installed)
    return fail(invalid(kId, color::format_color_error(installed.error())));
  const color::ColorSettings now = color::get_color_settings();
  json::Array profiles;
  for (const color::ProfileInfo& info : color::list_color_profiles())
    profiles.push_back(color_profile_entry_to_value(info));
  return json::Value::object({{"rgb", now.rgb},
                              {"cmyk", now.cmyk},
                              {"intent", intent_name(now.intent)},
                              {"bpc", now.bpc},
                              {"profiles", std::move(profiles)}});
}

CommandResult cmd_color_load_profile(Engine&, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "color.loadProfile";
  const std::optional<std::string> path = string_param(view, "path");
  if (!path) return fail(invalid(kId, "`path` required"));
  auto bytes = engine::read_file_checked(*path);
  if (!bytes) return fail(invalid(kId, bytes.error()));
  // Outside input: a profile the colour engine cannot open is refused here.
  auto loaded = color::register_color_profile(*bytes);
  if (!loaded) return fail(invalid(kId, color::format_color_error(loaded.error())));
  return color_profile_entry_to_value(*loaded);
}

CommandResult cmd_color_convert(Engine&, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "color.convert";
  const json::Value* given = view.value("color");
  auto colour = json::read_from_value<color::Color>(given ? *given : json::Value());
  if (!colour) return fail(invalid(kId, colour.error().message));
  const color::ColorEngineRef engine = color::get_color_engine();
  const color::RenderingIntent intent = engine->settings.intent;
  const std::string to = string_param(view, "to").value_or("rgb");
  if (to == "lab") {
    // RGB and grey go through the ICC profiles, as other ICC tools report
    // them; CMYK through the working CMYK space.
    const color::Lab lab = colour->as_cmyk()
                               ? color::convert_color_to_lab(*engine, *colour)
                               : color::display_rgb_to_lab_icc(color::convert_color_with_engine(*engine, *colour));
    return json::Value::object({{"l", json::finite_or_null(lab.l)},
                                {"a", json::finite_or_null(lab.a)},
                                {"b", json::finite_or_null(lab.b)},
                                {"outOfGamut", color::color_gamut_distance(*engine, *colour) > 2}});
  }
  const color::ColorModel model = to == "cmyk"   ? color::ColorModel::kCmyk
                                  : to == "gray" ? color::ColorModel::kGray
                                                 : color::ColorModel::kRgb;
  const color::Color converted =
      colour->model() == model ? *colour : color::convert_color_to_model(*engine, *colour, model, intent);
  return json::to_value(converted);
}

}  // namespace

namespace {

using T = engine::DeclaredType;
// The intents by their names, the colorimetric ones by their long names
// too.
constexpr std::string_view kIntents[] = {"perceptual", "relative", "saturation", "absolute", "relativeColorimetric",
                                         "absoluteColorimetric"};
constexpr std::string_view kModels[] = {"rgb", "cmyk", "gray", "lab"};
// The profiles are named by the installed ones' names, checked on install;
// an intent is found whatever its letter case, spaces, hyphens and
// underscores.
const engine::ParamDecl kSettingsMembers[] = {
    {.name = "rgb", .type = T::kString, .length = engine::kNameLength, .hint = "working RGB profile"},
    {.name = "cmyk", .type = T::kString, .length = engine::kNameLength, .hint = "working CMYK profile"},
    {.name = "intent", .type = T::kString, .values = kIntents, .own_words = "unknown intent `{}`", .folds = true},
    {.name = "bpc", .type = T::kBool},
};
const engine::ParamList kSettings{kSettingsMembers};
const engine::ParamDecl kLoadProfileMembers[] = {{.name = "path", .type = T::kString, .required = true}};
const engine::ParamList kLoadProfile{kLoadProfileMembers};
// The colour record's reader checks its model and components; any text but
// these names the RGB model, as the handler reads it.
constexpr engine::DeclaredType kRecordForm[] = {T::kObject};
const engine::ParamDecl kConvertMembers[] = {
    {.name = "color", .type = T::kAny, .required = true, .own_check = true,
     .hint = "{model: rgb, r, g, b} or {model: cmyk, c, m, y, k} or {model: gray, k}", .forms = kRecordForm},
    {.name = "to", .type = T::kString, .fallback = "\"rgb\"", .values = kModels, .own_check = true},
};
const engine::ParamList kConvert{kConvertMembers};

}  // namespace

std::vector<engine::CommandDescriptor> color_settings_commands() {
  using engine::always_available;
  return {
      {std::nullopt, "color.settings", "Color Settings", {},
       "{rgb?: working RGB profile, cmyk?: working CMYK profile, intent?: perceptual|relative|saturation|absolute, "
       "bpc?: bool} \u2192 {rgb, cmyk, intent, bpc, profiles}",
       always_available, cmd_color_settings, true, false, {}, &kSettings},
      {std::nullopt, "color.loadProfile", "Load Profile\u2026", {},
       "{path} \u2014 an ICC profile (.icc/.icm) to use as a working space or proof target", always_available,
       cmd_color_load_profile, true, false, {}, &kLoadProfile},
      {std::nullopt, "color.convert", "Convert Color", {},
       "{color: {model: rgb, r, g, b} | {model: cmyk, c, m, y, k} | {model: gray, k}, to: rgb|cmyk|gray|lab} \u2014 "
       "through the working spaces",
       always_available, cmd_color_convert, false, false, "to", &kConvert},
  };
}

}  // namespace qw::commands
