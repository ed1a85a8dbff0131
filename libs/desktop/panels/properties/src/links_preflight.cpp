#include "qw/desktop/panels/properties/links_preflight.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>
#include <imgui.h>

#include "qw/base/utf8.hpp"
#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/commands/output/preflight.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/link_updates.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop::properties {

using namespace panel_common;

namespace {

// An answer kept for one edit of one document: asked again only when the
// document or its edit generation changes.
template <class T>
struct PerEdit {
  std::uint64_t uid = ~0ull;
  std::uint64_t generation = ~0ull;
  T value{};
  bool fresh(const engine::DocumentSlot* slot) const {
    return slot && slot->uid == uid && slot->generation == generation;
  }
  void keep(const engine::DocumentSlot* slot, T v) {
    uid = slot ? slot->uid : ~0ull;
    generation = slot ? slot->generation : ~0ull;
    value = std::move(v);
  }
};

// The Links panel's list and when it was last asked for, and the Preflight
// panel's findings, kept in the state for the document's edit they read.
struct LinksCache {
  PerEdit<json::Value> links;
  double asked_at = 0;
};
struct PreflightCache {
  PerEdit<std::vector<doc::PreflightIssue>> findings;
  commands::PreflightMemo memo;  // the next check after an edit reads only what it changed
};

// A file action's refusal (no file dialog, one already open) in the status
// line.
void status_when_refused(AppState& state, const CommandOutcome& asked) {
  if (!asked) state.last_command_error = asked.error();
}

std::string json_text(const json::Value* v) {
  if (!v) return "null";
  auto text = json::to_compact(*v);
  return text ? *text : std::string("null");
}

json::Value query(AppState& state, std::string_view id) {
  auto r = engine::execute_command(state.engine, id, json::Value::empty_object());
  if (!r || !r->is_array()) return json::Value::array({});
  return std::move(*r);
}

// The links list, asked again after each edit and, as files change on disk
// without one, every half second.
const json::Value& cached_links(AppState& state, PerEdit<json::Value>& cache, double& asked_at) {
  const engine::DocumentSlot* slot = active_slot(state);
  const double now = ImGui::GetTime();
  if (!cache.fresh(slot) || !(now - asked_at < 0.5)) {
    cache.keep(slot, query(state, "links.list"));
    asked_at = now;
  }
  return cache.value;
}

ImU32 tone_colour(LinkTone tone, ImU32 weak, ImU32 text) {
  switch (tone) {
    case LinkTone::amber: return kAmber;
    case LinkTone::red: return kRed;
    case LinkTone::text: return text;
    default: return weak;
  }
}

std::string page_label(const AppState& state, std::uint64_t page) {
  const engine::DocumentSlot* slot = active_slot(state);
  if (state.engine.prefs.absolute_page_numbers || !slot || !slot->document) return std::to_string(page + 1);
  return doc::format_page_number(*slot->document, page);
}

// The link relinked to the file the user chooses, once chosen.
void relink_to_chosen(AppState& state, const json::Value& target) {
  status_when_refused(state, choose_file_to_open(state, "Relink", "relink", [target](AppState& s, const std::string& path) {
    json::Value params = target;
    params.set("path", path);
    return run_command_from_gui(s, "links.relink", std::move(params));
  }));
}

// Every missing link relinked to the folder of the file the user chooses.
void relink_folder_of_chosen(AppState& state) {
  status_when_refused(state, choose_file_to_open(state, "Relink to Folder", "relink", [](AppState& s, const std::string& path) -> CommandOutcome {
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    if (dir.empty()) return json::Value();
    CommandOutcome r = run_command_from_gui(s, "links.relinkFolder", json::Value::object({{"dir", dir.string()}}));
    if (r) {
      const json::Value* n = r->is_object() ? r->find("relinked") : nullptr;
      s.last_command_error = "Relinked " + json_text(n);
    }
    return r;
  }));
}

void link_action_row(AppState& state, uikit::Window& window, const json::Value& list, std::uint64_t selected) {
  const json::Value target = link_target(list, selected);
  const bool text_file = target.find("story") != nullptr;
  // The four buttons follow each other from the row's start, each as wide
  // as its caption needs; one that the row has no room left for starts the
  // next row (in the panel's 236 points the fourth was cut to 28 of its 60).
  const float room = ImGui::GetContentRegionAvail().x;
  RowCursor row(state);
  float used = 0;
  auto place = [&](std::string_view caption, float least) {
    const float width = std::max(least, laid_width(window, caption, text_format(11, 0)) + 12);
    float gap = used > 0 ? 6.0f : 0.0f;
    if (used > 0 && used + gap + width > room) {
      row.end(20);
      row = RowCursor(state, room);
      used = gap = 0;
    }
    row.next(width, gap);
    used += gap + width;
    return width;
  };
  const std::string relink_caption(tr(state, "Relink\u2026"));
  if (flat_text_button(window, "link_relink", uikit::AccessibleName(relink_caption), relink_caption, place(relink_caption, 70)).clicked)
    relink_to_chosen(state, target);
  const std::string goto_caption(tr(state, "Go To"));
  if (flat_text_button(window, "link_goto", uikit::AccessibleName(goto_caption), goto_caption, place(goto_caption, 60)).clicked)
    send(state, "links.goTo", target);
  const std::string update_caption(tr(state, "Update"));
  WidgetResponse update = flat_text_button(window, "link_update", uikit::AccessibleName(update_caption), update_caption, place(update_caption, 60));
  for (const json::Value& e : *list.as_array())
    if (text_file && link_row_id(e) == selected && e.find("edited") &&
        e["edited"].get_bool() == std::optional<bool>(true) && update.hovered)
      show_tooltip(window, std::string(tr(state, "This story was edited in the layout: you'll be asked before those "
                                              "edits are replaced")));
  // Its command's refusal reaches the status line.
  if (update.clicked) (void)update_link(state, target);
  const std::string embed_caption(tr(state, text_file ? "Unlink" : "Embed"));
  if (flat_text_button(window, "link_embed", uikit::AccessibleName(embed_caption), embed_caption, place(embed_caption, 60)).clicked)
    send(state, "links.embed", target);
  row.end(20);
}

// The bottom of the last item drawn, for a row's height.
float last_item_bottom() { return ImGui::GetItemRectMax().y; }

// The path as it fits `width`: whole, or its end after "…".
std::string path_fitting(uikit::Window& window, const std::string& path, const uikit::TextFormat& format, float width) {
  if (uikit::layout_bidi_text(window, path, format)->width <= width) return path;
  // The character starts, to drop whole characters from the front.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (!utf8::is_continuation(static_cast<unsigned char>(path[i]))) starts.push_back(i);
  std::size_t low = 1, high = starts.size();  // drop starts[low - 1] ... the fewest that fit
  std::string best = "\u2026";
  while (low <= high && low < starts.size()) {
    const std::size_t mid = (low + high) / 2;
    std::string tail = "\u2026" + path.substr(starts[mid]);
    if (uikit::layout_bidi_text(window, tail, format)->width <= width) {
      best = std::move(tail);
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  return best;
}

}  // namespace

LinkCell link_status_cell(const json::Value& entry) {
  const std::string status = string_at(entry, "status").value_or("");
  if (status == "modified") return {"\u25B2 Modified", LinkTone::amber};
  if (status == "embedded") return {"Embedded", LinkTone::weak};
  if (status == "tooLarge") return {"Too large to check", LinkTone::amber};
  if (status == "missing") return {"\u26A0 Missing", LinkTone::red};
  return {"OK", LinkTone::weak};
}

LinkCell link_use_cell(const json::Value& entry) {
  const json::Value* uses = entry.is_object() ? entry.find("uses") : nullptr;
  if (!uses || !uses->is_array() || uses->size() == 0) return {"unused", LinkTone::weak};
  const json::Value& first = (*uses)[0];
  std::string text = string_at(first, "page").value_or("PB");
  LinkTone tone = LinkTone::weak;
  if (std::optional<double> ppi = number_at(first, "ppi")) {
    text += fmt::format(" \u00B7 {:.0f} ppi", *ppi);
    // Below 150 ppi an image is coarse for print.
    tone = *ppi < 150 ? LinkTone::amber : LinkTone::text;
  }
  if (uses->size() > 1) text += fmt::format(" (+{})", uses->size() - 1);
  return {text, tone};
}

std::uint64_t link_row_id(const json::Value& entry) {
  if (!entry.is_object()) return 0;
  if (const json::Value* a = entry.find("asset"); a && a->get_u64()) return *a->get_u64();
  if (const json::Value* s = entry.find("story"); s && s->get_u64()) return *s->get_u64();
  return 0;
}

json::Value link_target(const json::Value& list, std::uint64_t id) {
  if (list.is_array())
    for (const json::Value& e : *list.as_array())
      if (const json::Value* s = e.is_object() ? e.find("story") : nullptr; s && s->get_u64() == std::optional(id))
        return json::Value::object({{"story", id}});
  return json::Value::object({{"asset", id}});
}

std::string preflight_summary_text(std::string_view language, std::span<const doc::PreflightIssue> findings) {
  if (findings.empty()) return std::string(translate_ui_text(language, "No errors"));
  const std::uint64_t errors = static_cast<std::uint64_t>(
      std::count_if(findings.begin(), findings.end(), [](const doc::PreflightIssue& i) { return i.severity == "error"; }));
  return translate_with_count(language, "errors", errors) + ", " +
         translate_with_count(language, "warnings", findings.size() - errors);
}

namespace {

// The stories linked to other stories, each with "out of date" and its
// Update while its source changed.
// One linked story: the story, its state and its button from the row's
// start.
void linked_story_row(AppState& state, uikit::Window& window, const json::Value& e, const BarColors& c) {
  const json::Value* story = e.is_object() ? e.find("story") : nullptr;
  const json::Value* parent = e.is_object() ? e.find("parent") : nullptr;
  RowCursor row(state);
  const std::string text = "Story " + json_text(story) + " \u2190 story " + json_text(parent);
  const uikit::TextFormat plain = text_format(11, c.at(7));
  row.next(laid_width(window, text, plain));
  const float top = ImGui::GetCursorScreenPos().y;
  bidi_label(window, text, plain);
  float bottom = last_item_bottom();
  if (e.is_object() && e.find("outOfDate") && e["outOfDate"].get_bool() == std::optional<bool>(true)) {
    const std::string_view stale = tr(state, "\u26A0 out of date");
    const uikit::TextFormat orange = text_format(11, IM_COL32(230, 160, 40, 255));
    row.next(laid_width(window, stale, orange), 6);
    bidi_label(window, stale, orange);
    row.next(60, 6);
    if (flat_text_button(window, "story_update_" + json_text(story), uikit::AccessibleName(tr(state, "Update")), tr(state, "Update"), 60).clicked)
      send(state, "story.updateLink", json::Value::object({{"story", story ? *story : json::Value()}}));
    bottom = std::max(bottom, last_item_bottom());
  }
  row.end(bottom - top);
}

void linked_story_rows(AppState& state, uikit::Window& window, const json::Value& linked) {
  const BarColors c = bar_colors(window);
  line_label(state, window, tr(state, "Linked Stories"), semibold_format(12, c.at(8)));
  for (const json::Value& e : *linked.as_array()) linked_story_row(state, window, e, c);
}

// Where the links table's columns stand from its start: the name column at
// the right edge in Arabic and Hebrew, the status and the use after it.
struct LinkColumns {
  float name_width = 0;
  float status_x = 0;
  float use_x = 0;
};

// A use cell's text as shown: "unused" translated, the page and the
// resolution as they are.
std::string shown_use_text(const AppState& state, const LinkCell& use) {
  return use.text == "unused" ? std::string(tr(state, "unused")) : use.text;
}

// The columns of the links table in a region `available` wide: the status
// and the use column each as wide as the widest text it shows, its head's
// among them ("1 · 108 ppi (+2)", "Too large to check", their
// translations), and never narrower than they were drawn before; the name
// gives up width first, as it ends with "…".
LinkColumns link_columns(const AppState& state, uikit::Window& window, const json::Value& list, float available) {
  constexpr float kNameGap = 18, kStatusGap = 10;
  const uikit::TextFormat format = text_format(11, 0);
  float status_width = std::max(70.0f, laid_width(window, tr(state, "Status"), format) + 2);
  float use_width = std::max(62.0f, laid_width(window, tr(state, "Page \u00B7 PPI"), format) + 2);
  for (const json::Value& e : *list.as_array()) {
    status_width = std::max(status_width, laid_width(window, tr(state, link_status_cell(e).text), format) + 2);
    use_width = std::max(use_width, laid_width(window, shown_use_text(state, link_use_cell(e)), format) + 2);
  }
  LinkColumns columns;
  columns.name_width = std::max(available - kNameGap - status_width - kStatusGap - use_width, 36.0f);
  columns.status_x = columns.name_width + kNameGap;
  columns.use_x = columns.status_x + status_width + kStatusGap;
  return columns;
}

// A cell's text against its column's reading start; gives the cell's
// bottom.
float link_cell(uikit::Window& window, const RowBlock& block, float x, std::string_view text,
                const uikit::TextFormat& format, std::string_view name = {}) {
  block.at(x, 0, laid_width(window, text, format));
  const WidgetResponse cell = bidi_label(window, text, format);
  // A cell a client reads by name, named by what it says.
  uikit::region({.name = name, .label = text}, cell.min, cell.max);
  return last_item_bottom();
}

// The table's header row.
void link_header_row(AppState& state, uikit::Window& window, const LinkColumns& columns, ImU32 weak) {
  const uikit::TextFormat header = text_format(11, weak);
  const RowBlock block(state);
  float bottom = link_cell(window, block, 0, tr(state, "Name"), header);
  bottom = std::max(bottom, link_cell(window, block, columns.status_x, tr(state, "Status"), header));
  bottom = std::max(bottom, link_cell(window, block, columns.use_x, tr(state, "Page \u00B7 PPI"), header));
  block.end(bottom - block.origin.y);
}

// What the links grid is drawn from: the list "links.list" gave, the
// columns, the weak text colour, and the link selected, which a click on
// a row replaces.
struct LinkRowsView {
  const json::Value& links;
  LinkColumns columns;
  ImU32 dim = 0;
  std::optional<std::uint64_t>& selected;
};

// The header, then a row per link: its name (a click selects it, its path
// in the tooltip), its status and where it is used.
void draw_link_rows(AppState& state, uikit::Window& window, const LinkRowsView& view) {
  link_header_row(state, window, view.columns, view.dim);
  const json::Value& list = view.links;
  const ImU32 weak = view.dim;
  std::optional<std::uint64_t>& selected = view.selected;
  const float name_width = view.columns.name_width, status_x = view.columns.status_x, use_x = view.columns.use_x;
  const ImU32 text = bar_colors(window).at(7);
  std::size_t row = 0;
  // The rows are the links list to assistive technology.
  uikit::begin_access_group(window.widget_store(), "link_rows", uikit::kind::list(), tr(state, "Links"));
  for (const json::Value& e : *list.as_array()) {
    const std::uint64_t id = link_row_id(e);
    const std::string name = string_at(e, "name").value_or("");
    const bool striped = row % 2 == 1;
    const std::string widget = "link_row" + std::to_string(row++);
    const RowBlock block(state);
    // Every second row on a faint band, drawn under the row once its height
    // is known.
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    ImGui::PushID(widget.c_str());
    block.at(0, 0, name_width);
    // The name at the cells' size, shaped, from the column's reading start.
    // A name longer than the column ends with "…" (its path shows on hover),
    // where its end was cut away at the column's edge.
    uikit::BidiTextRef laid = uikit::layout_bidi_text(window, name, text_format(11, bar_colors(window).at(7)));
    if (laid->width > name_width)
      laid = uikit::layout_truncated_label(window, name, text_format(11, bar_colors(window).at(7)), name_width);
    // The selectable's own box reaches into the spacing around it: the name
    // is set in the column itself.
    const ImVec2 n0 = ImGui::GetCursorScreenPos(), n1(n0.x + name_width, n0.y + laid->height);
    if (uikit::selectable({.name = widget}, uikit::AccessibleName::shown(name), "##name", selected == id, 0,
                          ImVec2(name_width, laid->height)))
      selected = id;
    dl->PushClipRect(n0, n1, true);
    uikit::draw_bidi_text(window, dl, *laid, ImVec2(block.right_to_left() ? n1.x - laid->width : n0.x, n0.y));
    dl->PopClipRect();
    float bottom = last_item_bottom();
    bool hovered = ImGui::IsItemHovered();
    // The file's path under the name, its end kept when it is too long for
    // the column; the hover shows it whole.
    const std::optional<std::string> path = string_at(e, "path");
    if (path && !path->empty()) {
      const uikit::TextFormat format = text_format(11, text);
      const std::string shown = path_fitting(window, *path, format, name_width);
      const uikit::BidiTextRef laid_path = uikit::layout_bidi_text(window, shown, format);
      const ImVec2 p0(n0.x, bottom), p1(n0.x + name_width, bottom + laid_path->height);
      ImGui::SetCursorScreenPos(p0);
      // A click on the path selects the row as one on the name does.
      if (uikit::invisible_button({.name = widget + "_path", .value = *path}, uikit::AccessibleName::shown(*path),
                                  "##path", ImVec2(name_width, std::max(laid_path->height, 1.0f))))
        selected = id;
      hovered = hovered || ImGui::IsItemHovered();
      dl->PushClipRect(p0, p1, true);
      uikit::draw_bidi_text(window, dl, *laid_path, ImVec2(block.right_to_left() ? p1.x - laid_path->width : p0.x, p0.y));
      dl->PopClipRect();
      bottom = std::max(bottom, p1.y);
    }
    if (path) control_tooltip(window, *path, hovered);
    ImGui::PopID();
    const LinkCell status = link_status_cell(e), use = link_use_cell(e);
    bottom = std::max(bottom, link_cell(window, block, status_x, tr(state, status.text),
                                        text_format(11, tone_colour(status.tone, weak, text)), widget + "_status:" + status.text));
    const std::string use_text = shown_use_text(state, use);
    bottom = std::max(bottom, link_cell(window, block, use_x, use_text, text_format(11, tone_colour(use.tone, weak, text)),
                                        widget + "_use:" + use.text));
    dl->ChannelsSetCurrent(0);
    if (striped)
      dl->AddRectFilled(block.origin, ImVec2(block.origin.x + block.across.width, bottom), ImGui::GetColorU32(ImGuiCol_TableRowBgAlt));
    dl->ChannelsMerge();
    block.end(bottom - block.origin.y);
  }
  uikit::end_access_group(window.widget_store());
}

// "Relink to Folder…", as wide as its caption needs (at least 130) and the
// panel gives; in a panel narrower than that, on two lines.
void relink_to_folder_button(AppState& state, uikit::Window& window) {
  const std::string_view folder_caption = tr(state, "Relink to Folder\u2026");
  const float folder_width = std::clamp(laid_width(window, folder_caption, text_format(11, 0)) + 12, 130.0f,
                                        std::max(ImGui::GetContentRegionAvail().x, 130.0f));
  RowBlock(state).at(0, 0, folder_width);
  WidgetResponse folder = flat_text_button_wrapped(window, "link_relink_folder", uikit::AccessibleName(folder_caption), folder_caption, folder_width);
  control_tooltip(window, tr(state, "Pick a file in the folder holding the moved graphics"), folder.hovered);
  if (folder.clicked) relink_folder_of_chosen(state);
}

// The selected link's path and its actions, or a line asking to choose one.
void selected_link_rows(AppState& state, uikit::Window& window, const json::Value& list,
                        std::optional<std::uint64_t> selected, ImU32 weak) {
  if (!selected) {
    line_label(state, window, tr(state, "Choose a link."), text_format(11, weak));
    return;
  }
  for (const json::Value& e : *list.as_array())
    if (link_row_id(e) == selected)
      if (auto path = string_at(e, "path"); path && !path->empty()) {
        line_label(state, window, *path, text_format(11, weak));
        ImGui::Dummy(ImVec2(1, 6));
      }
  link_action_row(state, window, list, *selected);
}

}  // namespace

void show_links_panel(AppState& state, uikit::Window& window) {
  const ImU32 weak = bar_colors(window).at(9);
  LinksCache& kept = state.layer_services.get<LinksCache>();
  const json::Value linked = query(state, "story.links");
  if (linked.size() > 0) {
    linked_story_rows(state, window, linked);
    separator_line(window);
  }
  if (!active_slot(state)) return;
  const json::Value list = cached_links(state, kept.links, kept.asked_at);
  if (list.size() == 0) {
    line_label(state, window, tr(state, "No placed graphics."), text_format(11.5f, weak));
    return;
  }
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID sel_key = ImGui::GetID("links_panel_sel");
  std::optional<std::uint64_t> selected;
  if (const int stored = storage->GetInt(sel_key, -1); stored >= 0) selected = static_cast<std::uint64_t>(stored);
  const LinkColumns columns = link_columns(state, window, list, ImGui::GetContentRegionAvail().x);
  draw_link_rows(state, window, {.links = list, .columns = columns, .dim = weak, .selected = selected});
  if (selected) storage->SetInt(sel_key, static_cast<int>(*selected));
  ImGui::Dummy(ImVec2(1, 6));
  selected_link_rows(state, window, list, selected, weak);
  relink_to_folder_button(state, window);
}

namespace {

// The red or green mark, then the counts after it in the reading direction.
void preflight_summary_line(AppState& state, uikit::Window& window, bool errors,
                            std::span<const doc::PreflightIssue> findings) {
  RowCursor row(state);
  row.next(10);
  const float top = ImGui::GetCursorScreenPos().y;
  WidgetResponse mark = allocate_space(10, 10);
  ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2((mark.min.x + mark.max.x) / 2, (mark.min.y + mark.max.y) / 2),
                                              4.5f, errors ? IM_COL32(235, 50, 50, 255) : IM_COL32(60, 200, 90, 255));
  const std::string summary = preflight_summary_text(state.ui.language, findings);
  const uikit::TextFormat format = text_format(11.5f, bar_colors(window).at(7));
  row.next(laid_width(window, summary, format), 6);
  bidi_label(window, summary, format);
  row.end(std::max(last_item_bottom(), mark.max.y) - top);
}

}  // namespace

void show_preflight_panel(AppState& state, uikit::Window& window) {
  const BarColors c = bar_colors(window);
  PreflightCache& kept = state.layer_services.get<PreflightCache>();
  PerEdit<std::vector<doc::PreflightIssue>>& cache = kept.findings;
  const engine::DocumentSlot* slot = active_slot(state);
  if (!slot) kept.memo.clear();
  if (!cache.fresh(slot)) cache.keep(slot, commands::run_preflight_checks(state.engine, 150, &kept.memo));
  // A copy: a click below may change the document and the cache with it.
  const std::vector<doc::PreflightIssue> findings = slot ? cache.value : std::vector<doc::PreflightIssue>{};
  const bool errors = std::any_of(findings.begin(), findings.end(),
                                  [](const doc::PreflightIssue& i) { return i.severity == "error"; });
  preflight_summary_line(state, window, errors, findings);
  ImGui::Dummy(ImVec2(1, 8));
  separator_line(window);
  std::size_t n = 0;
  for (const doc::PreflightIssue& f : findings) {
    const std::string id = "preflight_row" + std::to_string(n++);
    // The checks' findings, their values (a file's, a font's or a
    // swatch's name, the characters missing) kept as they are; the list of
    // missing glyphs ends with how many more there are where it is long.
    static constexpr std::string_view kMessages[] = {
        "Overset text: {} characters",
        "Missing link: {}",
        "Missing font: {}",
        "Graphic cannot be drawn: {}: {}",
        "RGB swatch in a print document: {}",
        "{}: effective {} ppi (< {})",
        "Missing glyphs in {}: {} and {} more",
        "Missing glyphs in {}: {}",
        "Arabic justification policy `{}` is preserved; vendor-specific Naskh/Arabic algorithms are not implemented",
        "Mojikumi `{}` is preserved, but its spacing table is not applied",
        "Kinsoku priority `{}` is preserved, but push-in/push-out priority is not applied",
        "Diacritic preset `{}` is preserved; font OpenType anchors and explicit offsets are used",
        "Unknown positional form `{}` is preserved but not applied"};
    static constexpr std::string_view kWhole[] = {
        "Empty text frame", "Missing graphic",
        "Paragraph Kashida width preset is preserved; automatic elongation uses the engine's bounded allocation"};
    const std::string text = std::string(f.severity == "error" ? "\u26D4" : "\u26A0") + "  " +
                             (std::ranges::find(kWhole, f.message) != std::end(kWhole)
                                  ? std::string(tr(state, f.message))
                                  : translate_filled_message(state.ui.language, f.message, kMessages));
    // A frameless button, its text at 11 points from the row's reading
    // start, shaped like every laid text: the toolkit's own font has no
    // "⛔", which showed as "?", nor joins Arabic.
    const uikit::BidiTextRef laid = uikit::layout_bidi_text(window, text, text_format(11, c.at(7)));
    const WidgetResponse r = allocate(id, std::max(ImGui::GetContentRegionAvail().x, 1.0f), laid->height + 4,
                                      {.heard = uikit::AccessibleName::shown(text)});
    if (r.hovered) ImGui::GetWindowDrawList()->AddRectFilled(r.min, r.max, c.at(12), 2);
    uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid,
                          ImVec2(rtl(state) ? r.max.x - laid->width : r.min.x, r.min.y + 2));
    const bool clicked = r.clicked;
    if (f.page && slot) {
      // Indented by three spaces from the reading start.
      const uikit::TextFormat small = text_format(10, c.at(9));
      const std::string page = fill_placeholder(std::string(tr(state, "page {}")), "", page_label(state, *f.page));
      if (rtl(state))
        line_label(state, window, page, small, laid_width(window, "   ", small));
      else
        bidi_label(window, "   " + page, small);
    }
    if (!clicked) continue;
    if (f.item) send(state, "selection.set", json::Value::object({{"ids", json::Value::array({*f.item})}}));
    if (f.page) center_view_on_page(state, *f.page);
  }
}

}  // namespace qw::desktop::properties
