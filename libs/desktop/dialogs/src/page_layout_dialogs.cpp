/*
 * Turns the page in the centre of the view into starting values for the margins and guides
 * dialogs, and turns their edited fields back into command parameters. Opening supplies no fields;
 * the prefill functions add the missing ones, with lengths as text in the document's unit. The
 * preview and the commit both take their parameters from build_page_layout_params, so what is
 * previewed is built by the same rules as what is applied. The dialog id decides both the
 * parameter builder and the command, and the "target" field decides which pages they cover.
 */
#include "qw/desktop/dialogs/page_layout_dialogs.hpp"

#include <cmath>

#include "dialog_bodies.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/dialogs/live_preview.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/engine/describe.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/engine/page_refs.hpp"

namespace qw::desktop {

namespace {

using SpreadKind = doc::SpreadRef::Kind;

std::string length_text(geom::Unit unit, double points) { return geom::format_length(unit, 3, points); }

// Fills the bare "{}" placeholder, which is the one with an empty name.
std::string fill_template(std::string_view pattern, std::string_view value) {
  return fill_placeholder(std::string(pattern), "", value);
}

// Falls back to picas when there is no slot or the slot holds no document, so callers may pass
// null.
geom::Unit display_unit(const engine::DocumentSlot* slot) {
  return slot && slot->document ? slot->document->settings.horizontal_units : geom::Unit::kPicas;
}

// The fields of Margins and Columns for the viewed page; none when there
// is no such page.
std::optional<json::Value> margins_fields(const AppState& state, geom::Unit& unit) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot || !slot->document) return std::nullopt;
  const doc::Document& d = *slot->document;
  unit = display_unit(slot);
  json::Value fields = json::Value::empty_object();
  const doc::Page* page = nullptr;
  // With no page at the centre this falls back to page 0, the first of the document.
  const std::uint64_t doc_page = page_at_view_center(state).value_or(0);
  // A parent page counts only while the slot shows parents; otherwise the document page is used.
  std::optional<SpreadPage> shown = slot->show_parents ? spread_page_at_view_center(state) : std::nullopt;
  if (shown && shown->kind == SpreadKind::kParent) {
    // Both indexes are checked before use, as the parent may have fewer pages than the view
    // reports.
    if (shown->spread >= d.parents.size() || shown->page >= d.parents[shown->spread]->pages.size()) return std::nullopt;
    const doc::Spread& parent = *d.parents[shown->spread];
    page = &parent.pages[shown->page];
    // For a parent, "spreadPages" holds indexes within that spread, from 0. For a document spread
    // below it holds indexes over the whole document.
    json::Value pages = json::Value::empty_array();
    for (std::size_t i = 0; i < parent.pages.size(); ++i) pages.push(static_cast<std::uint64_t>(i));
    fields.set("spreadPages", std::move(pages));
    fields.set("target", "spread");
    fields.set("parent", static_cast<std::uint64_t>(shown->spread));
    fields.set("parentPage", static_cast<std::uint64_t>(shown->page));
    fields.set("where", page_scope_label(state, true, shown->spread, shown->page));
  } else {
    // Walks the spreads with `first` as the document index of the spread's first page. With
    // spreads of 1, 2 and 2 pages, page 3 passes the first two (3 < 1 and 3 < 3 fail) and lands in
    // the third, at 3 - 3 = 0, with "spreadPages" [3, 4].
    std::uint64_t first = 0;
    for (const doc::SpreadHandle& spread : d.spreads) {
      const std::size_t count = spread->pages.size();
      if (doc_page < first + count) {
        page = &spread->pages[doc_page - first];
        json::Value pages = json::Value::empty_array();
        for (std::uint64_t i = first; i < first + count; ++i) pages.push(i);
        fields.set("spreadPages", std::move(pages));
        break;
      }
      first += count;
    }
    // Reached with no page when the index lies past the last page, which includes a document with
    // no pages.
    if (!page) return std::nullopt;
    fields.set("target", "page");
    fields.set("where", page_scope_label(state, false, 0, doc_page));
  }
  // Set for a parent too, but margins_params does not read it once "parent" is present.
  fields.set("page", doc_page);
  fields.set("columns", static_cast<std::uint64_t>(page->columns.count));
  fields.set("gutter", length_text(unit, page->columns.gutter));
  fields.set("marginTop", length_text(unit, page->margins.top));
  fields.set("marginBottom", length_text(unit, page->margins.bottom));
  fields.set("marginInside", length_text(unit, page->margins.inside));
  fields.set("marginOutside", length_text(unit, page->margins.outside));
  fields.set("adjustLayout", false);
  return fields;
}

// The fields of Create Guides for the page in view; none without a document or a page there.
// Unlike the margins fields, "page" is an index within its spread.
std::optional<json::Value> guides_fields(const AppState& state, geom::Unit& unit) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  unit = display_unit(slot);
  if (!slot || !slot->document) return std::nullopt;
  std::optional<SpreadPage> at = spread_page_at_view_center(state);
  if (!at) return std::nullopt;
  const doc::Document& d = *slot->document;
  const bool parent = at->kind == SpreadKind::kParent;
  std::size_t overall = at->page;
  // The label needs an index over the whole document, so the pages of earlier spreads are added.
  // With spreads of 1, 2 and 2 pages, page 1 of spread 2 becomes 1 + 1 + 2 = 4.
  if (!parent)
    for (std::size_t i = 0; i < at->spread && i < d.spreads.size(); ++i) overall += d.spreads[i]->pages.size();
  // Twelve points, written as text in the document's unit because valid_length reads the field
  // back from text.
  const std::string gutter = length_text(unit, 12);
  return json::Value::object({
      {"rows", std::uint64_t{0}},
      {"columns", std::uint64_t{0}},
      {"rowGutter", gutter},
      {"columnGutter", gutter},
      {"fitTo", "margins"},
      {"removeExisting", false},
      {"spread", json::Value::object({{"kind", parent ? "parent" : "doc"},
                                      {"index", static_cast<std::uint64_t>(at->spread)}})},
      {"page", static_cast<std::uint64_t>(at->page)},
      {"target", parent ? "spread" : "page"},
      {"where", page_scope_label(state, parent, at->spread, overall)},
  });
}

// What the openers would have filled in, for the keys not given; the
// dialog's unit becomes the document's.
void prefill_margins(AppState& state, DialogState& dialog) {
  // A local copy, because margins_fields can write the unit and still return nothing; the dialog's
  // own unit changes only together with its fields.
  geom::Unit unit = dialog.unit;
  if (std::optional<json::Value> fields = margins_fields(state, unit)) {
    fill_missing_fields(dialog, *fields);
    dialog.unit = unit;
  }
}

void prefill_guides(AppState& state, DialogState& dialog) {
  geom::Unit unit = dialog.unit;
  if (std::optional<json::Value> fields = guides_fields(state, unit)) {
    fill_missing_fields(dialog, *fields);
    dialog.unit = unit;
  }
}

// Gives nothing for a missing field as well as for a value that is not an unsigned integer.
std::optional<std::uint64_t> non_negative_integer(const json::Value* v) {
  if (!v || !v->is_u64()) return std::nullopt;
  return v->get_u64();
}

// A length that reads, finite and not below zero; else the message.
Result<double, std::string> valid_length(const DialogState& dialog, std::string_view key, std::string_view name) {
  std::optional<double> points = get_json_field_as_measure(dialog, key);
  if (!points || !std::isfinite(*points) || *points < 0)
    return fail(fill_template("Enter a valid {}, e.g. 12 or 12 mm.", name));
  // Negative zero passes the check above, since -0.0 < 0 is false, and is turned into plain 0
  // here.
  return *points == 0 ? 0.0 : *points;
}

// A count that is missing, unreadable, NaN or too small becomes `lower` instead of an error. With
// a lower bound of 1, a typed 0 gives 1.
std::uint64_t count_field(const DialogState& dialog, std::string_view key, double lower) {
  std::optional<double> n = get_json_field_as_number(dialog, key);
  if (!n || std::isnan(*n) || *n < lower) return saturating_count(lower);
  return saturating_count(*n);
}

// Only a JSON true counts; a missing field or another type reads as false.
bool bool_field(const DialogState& dialog, std::string_view key) {
  const json::Value* v = dialog.fields.find(key);
  return v && v->is_bool() && *v == json::Value(true);
}

// Stops at the first length that fails, in the order top, bottom, inside, outside, gutter, so the
// user sees one message at a time, such as "Enter a valid top value, e.g. 12 or 12 mm."
Result<json::Value, std::string> margins_params(const DialogState& dialog) {
  json::Value margins = json::Value::empty_object();
  for (auto [key, side] : {std::pair{"marginTop", "top"}, {"marginBottom", "bottom"}, {"marginInside", "inside"},
                           {"marginOutside", "outside"}}) {
    Result<double, std::string> v = valid_length(dialog, key, fill_template("{} value", side));
    if (!v) return fail(v.error());
    margins.set(side, *v);
  }
  Result<double, std::string> gutter = valid_length(dialog, "gutter", "gutter value");
  if (!gutter) return fail(gutter.error());
  json::Value params = json::Value::object({{"margins", std::move(margins)},
                                            {"columns", count_field(dialog, "columns", 1)},
                                            {"gutter", *gutter},
                                            {"adjustLayout", bool_field(dialog, "adjustLayout")}});
  // Entries that are not unsigned integers are dropped, so the list can end up empty even when the
  // field is present.
  json::Value spread_pages = json::Value::empty_array();
  if (const json::Array* listed = dialog.fields["spreadPages"].as_array())
    for (const json::Value& p : *listed)
      if (p.is_u64()) spread_pages.push(p);
  const std::string target = json_field_text(dialog.fields, "target");
  // A list of one page index, taken as 0 when the field is missing or not an unsigned integer.
  auto single = [&](std::string_view key) {
    return json::Value::array({non_negative_integer(dialog.fields.find(key)).value_or(0)});
  };
  // The parent test comes first because its page indexes count within the parent spread and must
  // go out together with "parent". For a document, target "all" sends no "pages" key at all.
  if (std::optional<std::uint64_t> parent = non_negative_integer(dialog.fields.find("parent"))) {
    params.set("parent", *parent);
    params.set("pages", target == "page" ? single("parentPage") : spread_pages);
  } else if (target == "all") {
  } else if (target == "spread" && spread_pages.size() > 0) {
    params.set("pages", std::move(spread_pages));
  } else {
    // Also the fallback for an unknown target, and for "spread" when no page was listed.
    params.set("pages", single("page"));
  }
  return params;
}

// Checks the row gutter before the column gutter; both failures give the same message. Counts may
// be 0 here, where margins need at least one column.
Result<json::Value, std::string> guides_params(const DialogState& dialog) {
  Result<double, std::string> row_gutter = valid_length(dialog, "rowGutter", "gutter");
  if (!row_gutter) return fail(row_gutter.error());
  Result<double, std::string> column_gutter = valid_length(dialog, "columnGutter", "gutter");
  if (!column_gutter) return fail(column_gutter.error());
  // Passed on as the dialog holds it, or as null when absent; its shape is not checked here.
  const json::Value* spread = dialog.fields.find("spread");
  json::Value params = json::Value::object({{"rowGutter", *row_gutter},
                                            {"columnGutter", *column_gutter},
                                            {"rows", count_field(dialog, "rows", 0)},
                                            {"columns", count_field(dialog, "columns", 0)},
                                            {"fitTo", json_field_text(dialog.fields, "fitTo")},
                                            {"removeExisting", bool_field(dialog, "removeExisting")},
                                            {"spread", spread ? *spread : json::Value()}});
  // Any target other than "spread" names a single page; for "spread" the key is left out.
  if (json_field_text(dialog.fields, "target") != "spread") {
    const json::Value* page = dialog.fields.find("page");
    params.set("page", page ? *page : json::Value());
  }
  return params;
}

// Must agree with the id test in build_page_layout_params, or a command would get the other
// dialog's parameters.
std::string_view layout_command(const DialogState& dialog) {
  return dialog.id == "createGuides" ? "layout.createGuides" : "layout.marginsAndColumns";
}

CommandOutcome commit_page_layout(AppState& state, DialogState dialog) {
  // Comes first so that the preview is withdrawn on every path, including the ones that reopen the
  // dialog, and before the real command runs.
  withdraw_live_preview(state, dialog);
  Result<json::Value, std::string> params = build_page_layout_params(dialog);
  // The dialog is moved only on returning, so it is still whole for layout_command and for the
  // second reopening below.
  if (!params) return reopen_with_error(state, std::move(dialog), params.error());
  CommandOutcome outcome = run_command_from_gui(state, layout_command(dialog), std::move(*params));
  if (!outcome) return reopen_with_error(state, std::move(dialog), outcome.error());
  return outcome;
}

}  // namespace

// For a parent only `spread` is used, and an index out of range or a spread without parent info
// leaves the name empty. For a document page `spread` is ignored and `page` counts over the whole
// document.
std::string page_scope_label(const AppState& state, bool parent, std::size_t spread, std::size_t page) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (parent) {
    std::string name;
    if (slot && slot->document && spread < slot->document->parents.size())
      if (const std::optional<doc::ParentInfo>& info = slot->document->parents[spread]->parent) {
        name = std::string(tr(state, "{}-{}"));
        name = fill_template(fill_template(name, info->prefix), info->name);
      }
    return fill_template(tr(state, "parent {}"), name);
  }
  return fill_template(tr(state, "page {}"), engine::page_display_label(state.engine, page));
}

// Finds which margin was edited by comparing the four texts with those stored in "_margins" by the
// last call, and copies it to the others while "link" is on.
void sync_linked_margins(DialogState& dialog) {
  static constexpr std::string_view kKeys[] = {"marginTop", "marginBottom", "marginInside", "marginOutside"};
  std::vector<std::string> current;
  for (std::string_view key : kKeys) current.push_back(get_json_field_as_string(dialog, key));
  // Without a usable earlier record the texts are compared with themselves, so a first call copies
  // nothing.
  std::vector<std::string> previous = current;
  if (const json::Array* seen = dialog.fields["_margins"].as_array()) {
    std::vector<std::string> texts;
    for (const json::Value& v : *seen)
      if (const std::string* s = v.as_string()) texts.push_back(*s);
    // A record with an entry that is not text is ignored whole, because dropping one entry would
    // shift the rest onto the wrong margins.
    if (texts.size() == seen->size()) previous = std::move(texts);
  }
  if (dialog.fields["link"] == json::Value(true)) {
    // The first difference in key order wins. From four times "3p0", changing the bottom to "4p0"
    // is found at k = 1 and sets all four to "4p0"; the top wins if both changed.
    for (std::size_t k = 0; k < std::min(current.size(), previous.size()); ++k) {
      if (current[k] == previous[k]) continue;
      const std::string changed = current[k];
      for (std::size_t i = 0; i < current.size(); ++i) {
        current[i] = changed;
        dialog.fields.set(std::string(kKeys[i]), changed);
      }
      break;
    }
  }
  // Recorded even while the link is off, so ticking it later does not spread an edit made before.
  json::Value seen = json::Value::empty_array();
  for (const std::string& text : current) seen.push(text);
  dialog.fields.set("_margins", std::move(seen));
}

Result<json::Value, std::string> build_page_layout_params(const DialogState& dialog) {
  return dialog.id == "createGuides" ? guides_params(dialog) : margins_params(dialog);
}

// The groups are drawn first so that the preview's parameters are built from the fields as they
// stand afterwards. A failed build is handed over as an error result.
void show_margins_and_columns_dialog_body(DialogFrame& frame) {
  show_margins_and_columns_groups(frame);
  run_layout_preview(frame.state, frame.dialog, "layout.marginsAndColumns", "Margins and Columns",
                   build_page_layout_params(frame.dialog));
}

void show_create_guides_dialog_body(DialogFrame& frame) {
  show_create_guides_groups(frame);
  run_layout_preview(frame.state, frame.dialog, "layout.createGuides", "Create Guides", build_page_layout_params(frame.dialog));
}

void open_margins_and_columns_dialog(AppState& state) {
  open_dialog(state, "marginsAndColumns", json::Value::empty_object());
}

void open_create_guides_dialog(AppState& state) { open_dialog(state, "createGuides", json::Value::empty_object()); }

std::vector<DialogKind> page_layout_dialog_kinds() {
  std::vector<DialogKind> kinds;
  // Both kinds share commit_page_layout, which tells them apart by id. Renaming "createGuides"
  // here alone would send that dialog down the margins path.
  DialogKind margins = make_dialog_kind("marginsAndColumns", "Margins and Columns", commit_page_layout,
                                        show_margins_and_columns_dialog_body, prefill_margins);
  // The Preview box and the margins' link are off until they are ticked.
  margins.read_when_given = json::Value::object({{"preview", false}, {"link", false}});
  kinds.push_back(std::move(margins));
  DialogKind guides = make_dialog_kind("createGuides", "Create Guides", commit_page_layout, show_create_guides_dialog_body,
                                       prefill_guides);
  // Guides have no linked margins, so only the preview box needs a default.
  guides.read_when_given = json::Value::object({{"preview", false}});
  kinds.push_back(std::move(guides));
  return kinds;
}

}  // namespace qw::desktop
