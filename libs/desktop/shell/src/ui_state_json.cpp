/*
 * Converts the interface state between JSON and UiState. Reading goes from text to a parsed value,
 * then through a repair of the docking entries, the records' fields and last a check of the
 * numbers; a failed parse, read or check ends it with an error. Writing goes straight through the
 * same records, so one list of fields serves both directions. The small structs with read, write
 * and to_value adapt fields whose stored form needs its own handling. The records are
 * function-local statics, built at first use and shared by later calls.
 */
#include "qw/desktop/shell/ui_state_json.hpp"

#include <array>
#include <cmath>
#include <optional>

#include "qw/base/json_codec.hpp"
#include "qw/color/settings.hpp"
#include "qw/desktop/shell/dock_records_json.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/geom_color.hpp"

namespace qw::desktop {
namespace {

using json::ReadContext;
using json::Value;

// A name is tied to its enumerator by its place in the array, so these three arrays have to keep
// the order of their enumerations. The spelling, capitals included, is the stored form: changing
// one changes what files hold.
constexpr std::array<std::string_view, 5> kBrightness = {"Dark", "MediumDark", "MediumLight", "Light",
                                                         "HighContrast"};
constexpr std::array<std::string_view, 5> kScreenModes = {"normal", "preview", "bleed", "slug", "presentation"};
constexpr std::array<std::string_view, 3> kDisplayQualities = {"fast", "typical", "high"};

// ---- the colour records the interface keeps ----

// The intents' stored names by their numbers: the colour library's.
const std::array<std::string_view, 4>& intent_names() {
  // Filled by number, 0 to 3, so that a name's index is the intent's own value. The array holds
  // views, which relies on the colour library's names outliving it.
  static const std::array<std::string_view, 4> names = [] {
    std::array<std::string_view, 4> n{};
    for (std::size_t i = 0; i < n.size(); ++i)
      n[i] = color::rendering_intent_name(static_cast<color::RenderingIntent>(i));
    return n;
  }();
  return names;
}

// An intent by its name, or as an object whose one key is the name.
Result<color::RenderingIntent, Error> deserialize_rendering_intent_from_value(const Value& v,
                                                                            const ReadContext& ctx) {
  // The result is an index into intent_names(). That table was filled by casting the same index to
  // an intent, so casting it back below gives the intent whose name was read: index 2 gives the
  // one that supplied n[2].
  auto i = json::read_enumeration(v, intent_names(), ctx);
  if (!i) return fail(std::move(i.error()));
  return static_cast<color::RenderingIntent>(*i);
}

// Adapter that record fields name through json::as. It writes with the same library function that
// filled the table used for reading, so a written name is found again when read.
struct IntentJson {
  static Status read(Value& v, color::RenderingIntent& out, const ReadContext& ctx) {
    auto intent = deserialize_rendering_intent_from_value(v, ctx);
    if (!intent) return fail(std::move(intent.error()));
    out = *intent;
    return {};
  }
  static void write(json::Writer& w, color::RenderingIntent x) { w.string(color::rendering_intent_name(x)); }
  static Value to_value(color::RenderingIntent x) { return Value(color::rendering_intent_name(x)); }
};

// None of these fields is marked json::defaulted, in contrast to the interface's own records
// further down.
const json::Record<color::ColorSettings>& color_settings_record() {
  static const auto r = json::Record<color::ColorSettings>("ColorSettings")
                            .field("rgb", &color::ColorSettings::rgb)
                            .field("cmyk", &color::ColorSettings::cmyk)
                            .field("intent", &color::ColorSettings::intent, json::as<IntentJson>)
                            .field("bpc", &color::ColorSettings::bpc);
  return r;
}

// Null or a colour settings record.
struct OptionalColorSettingsJson {
  using T = std::optional<color::ColorSettings>;
  static Status read(Value& v, T& out, const ReadContext& ctx) {
    // Null is a value in its own right here: it clears whatever the target held before, so no
    // earlier settings survive the read.
    if (v.is_null()) {
      out.reset();
      return {};
    }
    // Read into a local first, so that a record failing halfway leaves the target as it was.
    color::ColorSettings s;
    if (auto r = color_settings_record().read(v, s, ctx); !r) return r;
    out = std::move(s);
    return {};
  }
  static void write(json::Writer& w, const T& x) {
    if (x)
      color_settings_record().write(w, *x);
    else
      w.null();
  }
  static Value to_value(const T& x) { return x ? color_settings_record().to_value(*x) : Value(); }
};

// The kind under "kind", the CMYK profile under "profile"; the array form
// is [kind, profile], null for the kinds without one.
const json::Adjacent<color::ProofTarget>& proof_target_tagged() {
  // Only "cmyk" carries a payload, its profile; the others are bare kinds. In the array form sRGB
  // is therefore ["srgb", null].
  static const auto t = json::Adjacent<color::ProofTarget>("ProofTarget", "kind", "profile")
                            .unit("workingCmyk")
                            .variant("cmyk", &color::ProofTarget::Cmyk::profile)
                            .unit("legacyMacRgb")
                            .unit("srgb")
                            .unit("monitorRgb")
                            .unit("protanopia")
                            .unit("deuteranopia");
  return t;
}

// Gives the shared tagged description the shape json::as asks for, a type with static functions,
// and adds no rule of its own.
struct ProofTargetJson {
  static Status read(Value& v, color::ProofTarget& out, const ReadContext& ctx) {
    return proof_target_tagged().read(v, out, ctx);
  }
  static void write(json::Writer& w, const color::ProofTarget& x) { proof_target_tagged().write(w, x); }
  static Value to_value(const color::ProofTarget& x) { return proof_target_tagged().to_value(x); }
};

const json::Record<color::ProofSetup>& proof_setup_record() {
  // A stored setup has to name its target and intent, while simulatePaper and separations may be
  // left out. The target and the intent go through their adapters because both are stored by name.
  static const auto r = json::Record<color::ProofSetup>("ProofSetup")
                            .field("target", &color::ProofSetup::target, json::as<ProofTargetJson>)
                            .field("intent", &color::ProofSetup::intent, json::as<IntentJson>)
                            .field("simulatePaper", &color::ProofSetup::simulatePaper, json::defaulted)
                            .field("separations", &color::ProofSetup::separations, json::defaulted);
  return r;
}

struct ProofSetupJson {
  static Status read(Value& v, color::ProofSetup& out, const ReadContext& ctx) {
    return proof_setup_record().read(v, out, ctx);
  }
  static void write(json::Writer& w, const color::ProofSetup& x) { proof_setup_record().write(w, x); }
  static Value to_value(const color::ProofSetup& x) { return proof_setup_record().to_value(x); }
};

// ---- the docking records ----

// Read and written by the docking records' one reader and writer
// (dock_records_json.hpp), in the file's number form and key order.
struct DockingJson {
  using T = std::optional<docking::DockLayout>;
  // The docking reader builds the layout from the value alone, so the read context goes unused.
  // Its error is passed on, which fails the whole record around it; the repair pass run before
  // reading exists to keep a bad stored layout from getting that far.
  static Status read(Value& v, T& out, const ReadContext&) {
    if (v.is_null()) {
      out.reset();
      return {};
    }
    auto r = docking::layout_from_value(v);
    if (!r) return fail(std::move(r.error()));
    out = std::move(*r);
    return {};
  }
  // The layout becomes a value first and is then written by the docking records' own writer. Both
  // this and to_value ask for NumberForm::File, so that the text and the value tree agree on how
  // numbers look.
  static void write(json::Writer& w, const T& x) {
    if (x)
      docking::write_docking_value(w, docking::layout_to_value(*x, docking::NumberForm::File));
    else
      w.null();
  }
  static Value to_value(const T& x) { return x ? docking::layout_to_value(*x, docking::NumberForm::File) : Value(); }
};

struct DockingHiddenJson {
  using T = std::map<docking::PanelId, docking::Location>;
  // Unlike the layout there is no null branch: the value goes to the docking reader whatever its
  // form. An empty map needs no special case in writing either, since the fields using this
  // adapter are marked json::omit_if_empty.
  static Status read(Value& v, T& out, const ReadContext&) {
    auto r = docking::hidden_places_from_value(v);
    if (!r) return fail(std::move(r.error()));
    out = std::move(*r);
    return {};
  }
  static void write(json::Writer& w, const T& x) {
    docking::write_docking_value(w, docking::hidden_places_to_value(x, docking::NumberForm::File));
  }
  static Value to_value(const T& x) { return docking::hidden_places_to_value(x, docking::NumberForm::File); }
};

}  // namespace

// The codec selects one of these overloads by the type inside json::Of. Each span views a
// constexpr array at namespace scope, so it stays valid for as long as the program runs.
std::span<const std::string_view> describe_json(json::Of<Brightness>) { return kBrightness; }
std::span<const std::string_view> describe_json(json::Of<ScreenMode>) { return kScreenModes; }
std::span<const std::string_view> describe_json(json::Of<DisplayQuality>) { return kDisplayQualities; }

const json::Record<PdfExportSettings>& describe_json(json::Of<PdfExportSettings>) {
  using P = PdfExportSettings;
  // Every field is defaulted, so an object holding only some of the keys still reads. The quoted
  // keys are the file's form and the members the program's: a member can be renamed freely, but
  // renaming a key cuts it off from values already stored.
  static const auto r = json::Record<P>("PdfExportSettings")
                            .field("preset", &P::preset, json::defaulted)
                            .field("standard", &P::standard, json::defaulted)
                            .field("compressImages", &P::compress_images, json::defaulted)
                            .field("flatten", &P::flatten, json::defaulted)
                            .field("spreads", &P::spreads, json::defaulted)
                            .field("bleed", &P::bleed, json::defaulted)
                            .field("marksCrop", &P::marks_crop, json::defaulted)
                            .field("marksBleed", &P::marks_bleed, json::defaulted)
                            .field("marksPageInfo", &P::marks_page_info, json::defaulted)
                            .field("marksWeight", &P::marks_weight, json::defaulted)
                            .field("marksOffset", &P::marks_offset, json::defaulted)
                            .field("tagged", &P::tagged, json::defaulted);
  return r;
}

// The saved workspaces. A key a workspace leaves out reads as the empty
// value (false, an empty text), not as a fresh interface state's: a
// workspace is what was saved under its name. Each one is given those
// values where it lacks them, as an object or as an array of its fields,
// before the record reads it.
struct WorkspacesJson {
  using T = std::vector<SavedWorkspace>;
  // Changes the workspace in place. Only the seven leading fields are filled; openPanel and those
  // after it rely on their json::defaulted mark. The list has to follow the field order of the
  // SavedWorkspace record, because the array form knows a field by its position alone.
  static void fill_empty_values(Value& w) {
    // By position: name, controlBar, taskBar, taskBarPin,
    // toolsDoubleColumn, dockTab, dockExpanded.
    static const std::array<std::pair<const char*, Value>, 7> kLeading = {{{"name", Value("")},
                                                                           {"controlBar", Value(false)},
                                                                           {"taskBar", Value(false)},
                                                                           {"taskBarPin", Value()},
                                                                           {"toolsDoubleColumn", Value(false)},
                                                                           {"dockTab", Value("")},
                                                                           {"dockExpanded", Value(false)}}};
    // Only absent keys are added, so a stored value is kept even if it is of the wrong form, which
    // is left for the record's reader to judge.
    if (json::Object* o = w.as_object()) {
      for (const auto& [key, empty] : kLeading)
        if (!o->find(key)) o->set(key, empty);
    } else if (json::Array* a = w.as_array()) {
      // Starts at the array's present length, so stored entries are never overwritten. ["Mine",
      // true] has two entries and gains those at 2 to 6: false, null, false, an empty text and
      // false. An array of seven or more is left alone.
      for (std::size_t i = a->size(); i < kLeading.size(); ++i) a->push_back(kLeading[i].second);
    }
  }
  static Status read(Value& v, T& out, const ReadContext& ctx) {
    // Has to come before the codec, which would otherwise fill the gaps from the record's
    // defaults. A value that is not an array passes through unfilled, and the codec deals with it.
    if (json::Array* list = v.as_array())
      for (Value& w : *list) fill_empty_values(w);
    return json::Codec<T>::read(v, out, ctx);
  }
  static void write(json::Writer& w, const T& x) { json::Codec<T>::write(w, x); }
  static Value to_value(const T& x) { return json::Codec<T>::to_value(x); }
};

const json::Record<SavedWorkspace>& describe_json(json::Of<SavedWorkspace>) {
  using W = SavedWorkspace;
  // The first seven fields stand in the same order as kLeading; moving one here without moving it
  // there would put the empty values in the wrong places of the array form. The omit marks keep
  // docking, dockingHidden and iconGroups out of the output when there is nothing in them.
  static const auto r = json::Record<W>("SavedWorkspace")
                            .field("name", &W::name, json::defaulted)
                            .field("controlBar", &W::control_bar, json::defaulted)
                            .field("taskBar", &W::task_bar, json::defaulted)
                            .field("taskBarPin", &W::task_bar_pin, json::defaulted, json::always)
                            .field("toolsDoubleColumn", &W::tools_double_column, json::defaulted)
                            .field("dockTab", &W::dock_tab, json::defaulted)
                            .field("dockExpanded", &W::dock_expanded, json::defaulted)
                            .field("openPanel", &W::open_panel, json::defaulted, json::always)
                            .field("floating", &W::floating, json::defaulted)
                            .field("docking", &W::docking, json::as<DockingJson>, json::defaulted, json::omit_if_none)
                            .field("dockingHidden", &W::docking_hidden, json::as<DockingHiddenJson>, json::defaulted,
                                   json::omit_if_empty)
                            .field("iconGroups", &W::icon_groups, json::defaulted, json::omit_if_none);
  return r;
}

const json::Record<UiState>& describe_json(json::Of<UiState>) {
  using U = UiState;
  // A member without a line here is neither read nor written. Every field is defaulted, so a file
  // lacking some keys still reads. The docking fields share their adapters with SavedWorkspace,
  // which keeps a layout in the same form in both places, and customWorkspaces goes through
  // WorkspacesJson for its own rule on absent keys.
  static const auto r =
      json::Record<U>("UiState")
          .field("brightness", &U::brightness, json::defaulted)
          .field("screenMode", &U::screen_mode, json::defaulted)
          .field("frameEdges", &U::frame_edges, json::defaulted)
          .field("rulers", &U::rulers, json::defaulted)
          .field("guides", &U::guides, json::defaulted)
          .field("baselineGrid", &U::baseline_grid, json::defaulted)
          .field("documentGrid", &U::document_grid, json::defaulted)
          .field("textThreads", &U::text_threads, json::defaulted)
          .field("hiddenCharacters", &U::hidden_characters, json::defaulted)
          .field("taggedFrames", &U::tagged_frames, json::defaulted)
          .field("hiddenMenuItems", &U::hidden_menu_items, json::defaulted)
          .field("showFullMenus", &U::show_full_menus, json::defaulted)
          .field("scripts", &U::scripts, json::defaulted)
          .field("tagMarkers", &U::tag_markers, json::defaulted)
          .field("hiddenPanels", &U::hidden_panels, json::defaulted)
          .field("colorSettings", &U::color_settings, json::as<OptionalColorSettingsJson>, json::defaulted,
                 json::always)
          .field("proofColors", &U::proof_colors, json::defaulted)
          .field("proofSetup", &U::proof_setup, json::as<ProofSetupJson>, json::defaulted)
          .field("dynamicSpelling", &U::dynamic_spelling, json::defaulted)
          .field("storyEditorSize", &U::story_editor_size, json::defaulted)
          .field("language", &U::language, json::defaulted)
          .field("flattener", &U::flattener, json::defaulted)
          .field("pdfExport", &U::pdf_export, json::defaulted)
          .field("displayQuality", &U::display_quality, json::defaulted)
          .field("uiScale", &U::ui_scale, json::defaulted)
          .field("richBlack", &U::rich_black, json::defaulted)
          .field("overprintPreview", &U::overprint_preview, json::defaulted)
          .field("shortcuts", &U::shortcuts, json::defaulted)
          .field("controlBar", &U::control_bar, json::defaulted)
          .field("toolsDoubleColumn", &U::tools_double_column, json::defaulted)
          .field("dockTab", &U::dock_tab, json::defaulted)
          .field("openPanel", &U::open_panel, json::defaulted, json::always)
          .field("floating", &U::floating, json::defaulted)
          .field("docking", &U::docking, json::as<DockingJson>, json::defaulted, json::omit_if_none)
          .field("dockingHidden", &U::docking_hidden, json::as<DockingHiddenJson>, json::defaulted,
                 json::omit_if_empty)
          .field("dockExpanded", &U::dock_expanded, json::defaulted)
          .field("iconGroups", &U::icon_groups, json::defaulted, json::omit_if_none)
          .field("units", &U::units, json::defaulted)
          .field("workspace", &U::workspace, json::defaulted)
          .field("customWorkspaces", &U::custom_workspaces, json::as<WorkspacesJson>, json::defaulted)
          .field("refPoint", &U::ref_point, json::defaulted)
          .field("alignTo", &U::align_to, json::defaulted)
          .field("textStyleTab", &U::text_style_tab, json::defaulted)
          .field("guidesLocked", &U::guides_locked, json::defaulted)
          .field("smartGuides", &U::smart_guides, json::defaulted)
          .field("snapToGuides", &U::snap_to_guides, json::defaulted)
          .field("snapToDocumentGrid", &U::snap_to_document_grid, json::defaulted)
          .field("alignEdges", &U::align_edges, json::defaulted)
          .field("alignCenters", &U::align_centers, json::defaulted)
          .field("smartDimensions", &U::smart_dimensions, json::defaulted)
          .field("smartSpacing", &U::smart_spacing, json::defaulted)
          .field("snapZone", &U::snap_zone, json::defaulted)
          .field("formattingAffectsText", &U::formatting_affects_text, json::defaulted)
          .field("taskBar", &U::task_bar, json::defaulted)
          .field("taskBarPin", &U::task_bar_pin, json::defaulted, json::always)
          .field("about", &U::about_open, json::defaulted)
          .field("omvexReduceMotion", &U::omvex_reduce_motion, json::defaulted)
          .field("pendingUrls", &U::pending_urls, json::defaulted);
  return r;
}

namespace {

// A value of the right form that the interface cannot use: a scale outside
// what the interface can be drawn at, or a number that is not finite (read
// from a number too large for its 32 bits).
std::optional<Error> unusable_value(const UiState& s) {
  // The finiteness test is needed beside the bounds: NaN compares false with both and would pass
  // them. A scale equal to either bound is accepted.
  if (!std::isfinite(s.ui_scale) || s.ui_scale < kMinUiScale || s.ui_scale > kMaxUiScale)
    return json::invalid_value(Value(static_cast<double>(s.ui_scale)), "an interface scale from 0.5 to 3");
  auto finite = [](float v) { return std::isfinite(v); };
  // The member is a float, so a stored 1e39, beyond the float limit of about 3.4e38, arrives as
  // infinity and is refused here.
  if (!finite(s.story_editor_size))
    return json::invalid_value(Value(static_cast<double>(s.story_editor_size)), "a finite f32");
  // Tested directly and not through the lambda, whose float parameter would narrow this double:
  // 1e39 is a finite snap zone but would look infinite there.
  if (!std::isfinite(s.snap_zone)) return json::invalid_value(Value(s.snap_zone), "a finite f64");
  // No pin at all is fine; a pin needs both of its coordinates finite.
  if (s.task_bar_pin && !(finite((*s.task_bar_pin)[0]) && finite((*s.task_bar_pin)[1])))
    return Error{"invalid value: a point that is not finite, expected a finite position"};
  // One panel with a bad position refuses the whole state, not just that panel.
  for (const FloatingPanel& f : s.floating)
    if (!finite(f.second[0]) || !finite(f.second[1]))
      return Error{"invalid value: a point that is not finite, expected a finite position"};
  return std::nullopt;
}

}  // namespace

// Edits the value in place: first the docking entries of the state itself, then those of each
// saved workspace, since both hold the same kind of entry. The list may be null when the caller
// does not want to know what was dropped.
void drop_unreadable_docking_state(Value& state, std::vector<std::string>* dropped) {
  docking::repair_stored_docking_entries(state, dropped);
  // Each step yields null if the one before it did or the form is wrong, so a state that is no
  // object, or has no array of workspaces, ends here with only its own entries repaired.
  json::Object* o = state.as_object();
  json::Value* workspaces = o ? o->find("customWorkspaces") : nullptr;
  json::Array* list = workspaces ? workspaces->as_array() : nullptr;
  if (!list) return;
  for (std::size_t i = 0; i < list->size(); ++i) {
    std::vector<std::string> inner;
    // The workspace's reports are gathered apart so that their place can be put in front: one
    // reading "docking" from the third workspace becomes "customWorkspaces[2].docking". Without a
    // list from the caller nothing is gathered, inner stays empty and the loop below never touches
    // the null pointer.
    docking::repair_stored_docking_entries((*list)[i], dropped ? &inner : nullptr);
    for (std::string& w : inner) dropped->push_back("customWorkspaces[" + std::to_string(i) + "]." + w);
  }
}

// The repair has to come first, because a docking entry that cannot be read would fail the whole
// state. What was dropped is not reported here; a caller who wants it runs
// drop_unreadable_docking_state with a list and then ui_state_from_repaired_json.
Res<UiState> ui_state_from_json(Value value) {
  drop_unreadable_docking_state(value);
  return ui_state_from_repaired_json(std::move(value));
}

// Expects a value whose docking entries have been repaired already. It does not repair them
// itself, so one that is still unreadable comes back as an error.
Res<UiState> ui_state_from_repaired_json(Value value) {
  Res<UiState> state = json::read_from_value<UiState>(std::move(value));
  if (!state) return state;
  // Checked after the read, because the limits apply to the members as converted, where a number
  // too large for a float has already become infinite.
  if (auto bad = unusable_value(*state)) return fail(std::move(*bad));
  return state;
}

Res<UiState> read_ui_state(std::string_view bytes) {
  // As the program reads ui.json: a key given twice takes its later value.
  auto value = json::parse_text(bytes);
  // Only the parser's message is carried over into the error. Bad text thus fails before any
  // repair is tried.
  if (!value) return qw::error(value.error().message());
  return ui_state_from_json(std::move(*value));
}

// Writes the state as indented text. The optional second output is left untouched when its pointer
// is null.
Res<std::string> serialize_ui_state(const UiState& state, std::string* text_with_nulls) {
  json::Writer w(json::Style::pretty);
  json::write(w, state);
  // Taken before finish, which consumes the writer; w is not to be used after it. The caller's
  // text is therefore set even when finish returns an error.
  if (text_with_nulls) *text_with_nulls = w.text();
  return std::move(w).finish();
}

// Builds the value tree from the same records without going through text, and has no error to
// return.
json::Value ui_state_to_json(const UiState& state) { return json::to_value(state); }

}  // namespace qw::desktop
