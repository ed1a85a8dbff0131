/*
 * Draws the OpenType features of the selected text as rows of check boxes and turns clicks into
 * one command. With text selected, each draw asks the engine for the features and reads the JSON
 * answer into a map of states by tag, plus the stylistic sets in their order. Fixed tables say
 * which tags belong to which section, and a row appears only where the answer has a state for it.
 * A click changes nothing at once: the new value goes into a pending map shared by the sections,
 * which is sent after the last of them.
 */
#include <algorithm>
#include <limits>

#include <fmt/format.h>
#include <imgui.h>

#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/panels/typography/type_panels.hpp"
#include "qw/desktop/shell/tooltips.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/mirrored_rows.hpp"
#include "qw/desktop/widgets/section_controls.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/window.hpp"
#include "text_slant.hpp"

namespace qw::desktop::typography {

using namespace panel_common;

namespace {

// Text other than "all" and "some", an unknown word included, reads as none.
FeatureAmount amount_of(std::string_view text) {
  if (text == "all") return FeatureAmount::all;
  if (text == "some") return FeatureAmount::some;
  return FeatureAmount::none;
}

// Both amounts must be present as strings. Otherwise there is no state at all, and
// read_feature_answer drops the entry instead of showing a row with half of its state made up.
std::optional<FeatureState> state_of(const json::Value& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto applied = string_at(entry, "applied"), available = string_at(entry, "available");
  if (!applied || !available) return std::nullopt;
  return FeatureState{amount_of(*applied), amount_of(*available)};
}

// A feature switched on its own: its click writes this one tag and leaves the others alone, unlike
// the options of the groups below, which go through option_changes.
struct Independent {
  std::string_view tag, label;
};
constexpr Independent kLigatures[] = {{"liga", "Standard Ligatures"},
                                      {"dlig", "Discretionary Ligatures"},
                                      {"hlig", "Historical Ligatures"},
                                      {"clig", "Contextual Ligatures"}};
constexpr Independent kAlternates[] = {{"calt", "Contextual Alternates"}, {"salt", "Stylistic Alternates"},
                                       {"swsh", "Swash"},                 {"titl", "Titling Alternates"},
                                       {"hist", "Historical Forms"},      {"ornm", "Ornaments"},
                                       {"zero", "Slashed Zero"}};
constexpr Independent kPositionExtras[] = {{"frac", "Fractions"}, {"ordn", "Ordinal"}};

// The groups are built on the first call and live until the program ends, so the returned
// references stay valid. Within a group, turning one option on turns the others off.
const std::vector<FeatureOption>& figure_style() {
  static const std::vector<FeatureOption> g = {{"Lining", {"lnum"}}, {"Oldstyle", {"onum"}}};
  return g;
}
const std::vector<FeatureOption>& figure_width() {
  static const std::vector<FeatureOption> g = {{"Tabular", {"tnum"}}, {"Proportional", {"pnum"}}};
  return g;
}
const std::vector<FeatureOption>& figure_position() {
  static const std::vector<FeatureOption> g = {{"Numerator", {"numr"}},   {"Denominator", {"dnom"}},
                                               {"Superscript", {"sups"}}, {"Subscript", {"subs"}},
                                               {"Scientific Inferiors", {"sinf"}}};
  return g;
}
// Options here share tags: "All Small Caps" is the other two together. option_changes therefore
// compares tags, not just options, when it turns the rest of the group off.
const std::vector<FeatureOption>& capitals() {
  static const std::vector<FeatureOption> g = {
      {"Caps to Small Caps", {"c2sc"}}, {"Small Caps", {"smcp"}}, {"All Small Caps", {"c2sc", "smcp"}}};
  return g;
}

// One feature row: a box ticked, mixed or empty; the label in italics when
// only some of the text's fonts offer it. From the reading edge: in Arabic
// and Hebrew the box stands at the right with its label left of it. The new
// value when clicked.
std::optional<bool> opentype_feature_row(const AppState& state, uikit::Window& window, const std::string& id,
                                const std::string& label, const FeatureState& s) {
  const BarColors c = bar_colors(window);
  // A label longer than the panel has room for ends with "…" and shows
  // whole on hover ("Cyrillic: Serbian and Macedonian alternates (ss02)"
  // was cut at the panel's edge).
  const float room = std::max(ImGui::GetContentRegionAvail().x - 22, 20.0f);
  // Laid out in full first, because only the natural width tells whether the label has to be cut;
  // the shortened layout then replaces it, and the widths below follow the one really drawn.
  uikit::BidiTextRef laid = uikit::layout_bidi_text(window, label, text_format(11.5f, c.at(7)));
  const bool elided = laid->width > room;
  if (elided) laid = uikit::layout_truncated_label(window, label, text_format(11.5f, c.at(7)), room);
  const RowBlock block(state);
  const bool mirrored = block.right_to_left();
  block.at(0, 0, laid->width + 22);
  // Named by its whole label, which a row cut by the panel's edge does not
  // show, a check box ticked, mixed or not as it is drawn.
  const TickLook look = s.applied == FeatureAmount::all    ? TickLook::ticked
                        : s.applied == FeatureAmount::some ? TickLook::mixed
                                                           : TickLook::empty;
  WidgetResponse r = allocate(id, laid->width + 22, 21,
                              {.heard = uikit::AccessibleName::shown(label),
                               .kind = uikit::kind::check_box(look == TickLook::ticked, look == TickLook::mixed)});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float cy = (r.min.y + r.max.y) / 2;
  // The box keeps half a pixel from the reading edge. Mirrored, its left side is 12.5 from the
  // right end, which leaves the same half pixel beside a box 12 wide. The label starts 18 from
  // that edge on either side.
  const float box_x = mirrored ? r.max.x - 12.5f : r.min.x + 0.5f;
  paint_tick_box(dl, ImVec2(box_x, cy - 6), id, look, c);
  const ImVec2 at(mirrored ? r.max.x - 18 - laid->width : r.min.x + 18, std::round(cy - laid->height / 2));
  // Taken before the label is drawn, so that the slant moves the label's vertices and not those of
  // the tick box already in the list.
  const int first_vertex = dl->VtxBuffer.Size;
  uikit::draw_bidi_text(window, dl, *laid, at);
  // The interface has no italic face: the label is slanted as one would be.
  if (s.available == FeatureAmount::some) slant_vertices(dl, first_vertex, cy);
  if (elided && r.hovered) show_tooltip(window, label);
  if (!r.clicked) return std::nullopt;
  // A mixed box turns fully on at the first click; only a feature applied to the whole text is
  // turned off.
  return s.applied != FeatureAmount::all;
}

// Rows follow the table's order, not the answer's. A tag the answer lacks gets no row, and pending
// receives an entry only for a clicked row.
void feature_check_rows(AppState& state, uikit::Window& window, std::span<const Independent> rows,
                      const std::map<std::string, FeatureState>& features, std::map<std::string, bool>& pending) {
  for (const Independent& row : rows) {
    auto it = features.find(std::string(row.tag));
    if (it == features.end()) continue;
    if (auto v =
            opentype_feature_row(state, window, "otf_" + std::string(row.tag), std::string(tr(state, row.label)), it->second))
      pending[std::string(row.tag)] = *v;
  }
}

void feature_option_group(AppState& state, uikit::Window& window, const std::vector<FeatureOption>& group,
                 const std::map<std::string, FeatureState>& features, std::map<std::string, bool>& pending) {
  for (std::size_t i = 0; i < group.size(); ++i) {
    std::optional<FeatureState> s = option_state(group[i], features);
    if (!s) continue;
    // The id joins the option's tags, so "All Small Caps" is otf_c2sc_smcp and stays distinct from
    // otf_c2sc and otf_smcp. Options with one tag get the same form of id as feature_check_rows
    // and stylistic_set_rows give, so a tag listed in two sections would yield the same id twice.
    std::string id = "otf";
    for (std::string_view t : group[i].tags) id += "_" + std::string(t);
    if (auto v = opentype_feature_row(state, window, id, std::string(tr(state, group[i].label)), *s))
      option_changes(group, i, *v, pending);
  }
}

// A row for each stylistic set, in the font's order, with its own states.
void stylistic_set_rows(AppState& state, uikit::Window& window, std::span<const StylisticSet> sets,
                        std::map<std::string, bool>& pending) {
  for (const StylisticSet& set : sets)
    if (auto v = opentype_feature_row(state, window, "otf_" + set.tag, stylistic_set_label(state.ui.language, set),
                                      set.state))
      pending[set.tag] = *v;
}

}  // namespace

// Malformed entries are skipped one by one and the rest kept. An answer that is not an object
// gives an empty result, which the panel shows as fonts without features.
FeatureAnswer read_feature_answer(const json::Value& answer) {
  FeatureAnswer out;
  if (!answer.is_object()) return out;
  if (const json::Value* features = answer.find("features"); features && features->is_array())
    for (const json::Value& e : *features->as_array()) {
      auto tag = string_at(e, "tag");
      auto s = state_of(e);
      if (tag && s) out.features[*tag] = *s;
    }
  if (const json::Value* sets = answer.find("stylisticSets"); sets && sets->is_array())
    for (const json::Value& e : *sets->as_array()) {
      auto tag = string_at(e, "tag");
      auto s = state_of(e);
      const json::Value* n = e.is_object() ? e.find("set") : nullptr;
      // A missing or unreadable number becomes the largest 64-bit value, so the range test below
      // rejects it together with numbers too large for 32 bits.
      const std::uint64_t number = n ? n->get_u64().value_or(~0ull) : ~0ull;
      if (!tag || !s || number > std::numeric_limits<std::uint32_t>::max()) continue;
      out.sets.push_back(StylisticSet{*tag, static_cast<std::uint32_t>(number), *s, string_at(e, "name")});
      // Sets are entered under their tag as well, replacing a state the features list gave for the
      // same tag.
      out.features[*tag] = *s;
    }
  return out;
}

// Merges the states of an option's tags into one. Tags without a state are left out of the count,
// and with none found the option has no row. With c2sc applied to all and smcp to none, "All Small
// Caps" comes out as some, a mixed box.
std::optional<FeatureState> option_state(const FeatureOption& option,
                                         const std::map<std::string, FeatureState>& features) {
  std::vector<FeatureState> found;
  for (std::string_view tag : option.tags)
    if (auto it = features.find(std::string(tag)); it != features.end()) found.push_back(it->second);
  if (found.empty()) return std::nullopt;
  FeatureState out;
  const bool every_all =
      std::all_of(found.begin(), found.end(), [](const FeatureState& s) { return s.applied == FeatureAmount::all; });
  const bool any = std::any_of(found.begin(), found.end(), [](const FeatureState& s) { return s.applied != FeatureAmount::none; });
  out.applied = every_all ? FeatureAmount::all : any ? FeatureAmount::some : FeatureAmount::none;
  // An option is only as available as its least available tag. The comparison uses the declared
  // order of FeatureAmount, so rearranging its values would change the result.
  out.available = std::min_element(found.begin(), found.end(), [](const FeatureState& a, const FeatureState& b) {
                    return a.available < b.available;
                  })->available;
  return out;
}

// Records what a click on one option means for its whole group. Turning "Small Caps" on sets smcp
// true and c2sc false; turning it off sets smcp false and touches nothing else. The index must lie
// within the group.
void option_changes(std::span<const FeatureOption> group, std::size_t picked, bool on,
                    std::map<std::string, bool>& pending) {
  const FeatureOption& chosen = group[picked];
  for (std::string_view tag : chosen.tags) pending[std::string(tag)] = on;
  if (!on) return;
  // Tags the chosen option shares are passed over, or they would be switched off again: with "All
  // Small Caps" picked, "Small Caps" also lists smcp, which has to stay true.
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (i == picked) continue;
    for (std::string_view tag : group[i].tags)
      if (std::find(chosen.tags.begin(), chosen.tags.end(), tag) == chosen.tags.end()) pending[std::string(tag)] = false;
  }
}

// A set the font names shows that name with its tag, as in "Name (ss02)". Without a name, the
// translated words are followed by the number in at least two digits, so set 2 ends in 02.
std::string stylistic_set_label(std::string_view language, const StylisticSet& set) {
  if (set.name) return fmt::format("{} ({})", *set.name, set.tag);
  return fmt::format("{} {:02}", translate_ui_text(language, "Stylistic Set"), set.set);
}

void show_typography_panel(AppState& state, uikit::Window& window) {
  const BarColors c = bar_colors(window);
  if (!selection_type_attrs(state)) {
    edge_text(state, window, tr(state, "Select text or a text frame."), text_format(11.5f, c.at(9)));
    return;
  }
  json::Value raw;
  // Runs on each draw, so the boxes follow the current selection. If the command fails, raw stays
  // null and is read as an empty answer, ending in the message below.
  if (auto r = engine::execute_command(state.engine, "type.openTypeFeatures", json::Value::empty_object())) raw = std::move(*r);
  const FeatureAnswer answer = read_feature_answer(raw);
  if (answer.features.empty() && answer.sets.empty()) {
    edge_text(state, window, tr(state, "The selected fonts have no OpenType features."), text_format(11.5f, c.at(9)));
    return;
  }
  edge_text(state, window, tr(state, "Typography"), semibold_format(12, c.at(8)));
  std::map<std::string, bool> pending;
  // The title is drawn before the child region opens, so it stays in place while the sections
  // scroll. EndChild has to be called whatever BeginChild returns.
  ImGui::BeginChild("typography_sections", ImVec2(0, 0));
  // The id uses the untranslated title, so it stays the same when the interface language changes.
  // A closed section does not run its body, so its rows are neither laid out nor clickable.
  auto section = [&](const char* title, auto body) {
    const std::string id = std::string("otf_section:") + title;
    if (collapsing_heading(window, id, tr(state, title), true, rtl(state))) body();
  };
  section("Ligatures", [&] { feature_check_rows(state, window, kLigatures, answer.features, pending); });
  section("Alternates", [&] { feature_check_rows(state, window, kAlternates, answer.features, pending); });
  section("Stylistic Sets", [&] { stylistic_set_rows(state, window, answer.sets, pending); });
  section("Figure Style", [&] { feature_option_group(state, window, figure_style(), answer.features, pending); });
  section("Figure Width", [&] { feature_option_group(state, window, figure_width(), answer.features, pending); });
  // Fractions and ordinals share this section but not the group: turning "Superscript" on switches
  // off the other positions and leaves frac and ordn as they are.
  section("Figure Position", [&] {
    feature_option_group(state, window, figure_position(), answer.features, pending);
    feature_check_rows(state, window, kPositionExtras, answer.features, pending);
  });
  section("Capitals", [&] { feature_option_group(state, window, capitals(), answer.features, pending); });
  ImGui::EndChild();
  // Without a click nothing is sent, so merely drawing the panel never issues type.feature. After
  // a click, the tags turned on and those turned off for it travel in the same command.
  if (pending.empty()) return;
  json::Object features;
  for (const auto& [tag, on] : pending) features.set(tag, on);
  send(state, "type.feature", json::Value::object({{"features", json::Value(std::move(features))}}));
}

}  // namespace qw::desktop::typography
