// Captions: text frames beside an object whose text is a template filled
// in with facts about it; live captions follow their source after every
// edit.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include <fmt/format.h>

#include "object_internal.hpp"
#include "qw/commands/object/special_commands.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::commands {

using namespace object_detail;

namespace {

constexpr std::string_view kId = "object.caption";
// A caption at the left or right takes its top and bottom from the source, so its width has no
// source to follow and is fixed here, in points; the height parameter plays no part there.
constexpr double kSideWidth = 144;
const std::string_view kCaptionMenu[] = {"Object", "Captions"};

CommandError invalid(std::string message) { return engine::invalid_params_error_owned(kId, std::move(message)); }

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  // The lambda takes an unsigned char because std::toupper is undefined for a negative char, which
  // any byte above 127 can be where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// The value of one variable; empty when its facts are missing.
std::string caption_value(std::string_view name, const doc::Item& item, const doc::Asset* asset,
                          const Transform& to_spread) {
  // The label and the alt text belong to the item itself, so they are answered before the asset is
  // asked for and work for a frame without a picture.
  if (name == "label") return item.extras->label;
  if (name == "altText") return item.extras->alt_text;
  if (!asset) return {};
  if (name == "name") return asset->name;
  if (name == "path") return asset->link.value_or("");
  if (name == "format") {
    const std::size_t slash = asset->mime.rfind('/');
    // Only the part after the last slash is shown: "image/png" gives "PNG". A type without a slash
    // is shown whole.
    return upper_ascii(slash == std::string::npos ? asset->mime : asset->mime.substr(slash + 1));
  }
  // The variables below need the pixel size, so an asset without one gives them as empty text.
  if (!asset->pixels) return {};
  const auto [px, py] = *asset->pixels;
  if (name == "dimensions") return fmt::format("{} \u00d7 {}", px, py);
  if (name == "ppi") {
    const doc::Graphic& g = *item.content.graphic();
    // The graphic's own x axis through its placement and the frame's
    // transform into the spread: every scale, rotation and shear counts.
    const double ax = to_spread.a * g.xf.a + to_spread.c * g.xf.b;
    const double ay = to_spread.b * g.xf.a + to_spread.d * g.xf.b;
    // The length of the mapped x axis is the scale across the picture. A graphic 144 wide and 600
    // pixels across, placed at scale 1, is shown at 144 pt or 2 inches, which gives 300 ppi; at
    // scale 0.5 it is shown at 72 pt and gives 600.
    const double shown = g.size.width * std::hypot(ax, ay);
    // The tests are written as negated comparisons so that a NaN is turned away along with zero
    // and negative sizes, before the division.
    if (!(g.size.width > 0) || !(shown > 0)) return {};
    const double ppi = std::round(static_cast<double>(px) / (shown / 72));
    // A shown width close to zero can still make the quotient overflow to infinity, which would
    // otherwise be printed in the caption.
    if (!std::isfinite(ppi)) return {};
    return fmt::format("{:.0f}", ppi);
  }
  // A name that matches no variable gives empty text, so a misspelt variable vanishes from the
  // caption and raises no error.
  return {};
}

// Where the source is drawn, in spread coordinates: the axis-aligned box
// of its path box's corners under its full transform.
Box spread_box(const doc::Item& item, const Transform& to_spread) {
  const Box b = doc::path_box(item.path);
  const Point corners[] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
  // The box starts inside out, so the first corner sets all four sides whatever its coordinates
  // are.
  Box out{INFINITY, INFINITY, -INFINITY, -INFINITY};
  // All four corners are needed, since a rotation can make any of them the outermost: a square of
  // side 10 turned by 45° gets a box about 14.14 wide.
  for (Point p : corners) {
    const Point q = to_spread.apply(p);
    out.x0 = std::min(out.x0, q.x), out.y0 = std::min(out.y0, q.y);
    out.x1 = std::max(out.x1, q.x), out.y1 = std::max(out.y1, q.y);
  }
  return out;
}

// What one run of the command applies to every target. The text is still the unexpanded template,
// as each source fills it with its own facts.
struct CaptionSpec {
  std::string text;
  std::string position;
  double offset = 0;
  double height = 24;
  // Left unset, the document's default paragraph style is used.
  std::optional<std::string> style;
  bool live = false;
  LayerId layer;
};

// Places the caption against the source's box o, with y growing downwards. For a box from (100,
// 100) to (200, 150), offset 6 and height 24, below spans y 156 to 180, above spans y 70 to 94,
// and left spans x -50 to 94.
Box caption_rect(const Box& o, const CaptionSpec& s) {
  if (s.position == "above") return {o.x0, o.y0 - s.offset - s.height, o.x1, o.y0 - s.offset};
  if (s.position == "left") return {o.x0 - s.offset - kSideWidth, o.y0, o.x0 - s.offset, o.y1};
  if (s.position == "right") return {o.x1 + s.offset, o.y0, o.x1 + s.offset + kSideWidth, o.y1};
  // Reached for "below" and for any position not tested above.
  return {o.x0, o.y1 + s.offset, o.x1, o.y1 + s.offset + s.height};
}

// Makes one caption frame for each target that can be found, all in a single edit. The work is
// done on the copy from begin_edit, so a failure at a later target leaves none of the earlier
// captions in the open document.
CommandResult apply_object_caption(Engine& engine, const std::vector<ItemId>& ids, const CaptionSpec& s) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  doc::ParaFormat format = doc::default_para_format();
  format.style = s.style ? *s.style : d.styles->default_paragraph;
  std::vector<ItemId> made;
  for (ItemId id : ids) {
    auto loc = doc::locate_item_by_id(d, id);
    if (!loc) continue;
    const doc::Item* source = doc::item_at(d, *loc);
    if (!source || source->id != id) continue;
    // The item's own transform comes first and those of its enclosing groups after it, so a source
    // inside a group is measured where it is drawn.
    const Transform to_spread = source->xf.then(doc::item_parent_transform(d, *loc));
    // The text and the box are worked out before the frame is made, because source points into the
    // document that the creation changes.
    const std::string text = expand_caption_template(d, *source, to_spread, s.text);
    const Box r = caption_rect(spread_box(*source, to_spread), s);
    auto frame = doc::create_text_frame_with_story(d, loc->spread, {r.x0, r.y0}, {r.x1, r.y1}, s.layer, text, format);
    if (!frame) return fail(engine::command_error_from_doc_error(frame.error()));
    if (s.live)
      if (doc::Item* caption = doc::item_by_id_mut(d, frame->first))
        caption->extras.mut().live_caption = doc::LiveCaption{id, s.text};
    made.push_back(frame->first);
  }
  // Targets that were not found are passed over; only when none is left does the command fail, and
  // then nothing is committed.
  if (made.empty()) return fail(invalid("nothing to caption"));
  select_items(edit->selection, made);
  commit(engine, *edit);
  return json::Value::object({{"ids", ids_json(made)}});
}

CommandResult cmd_object_caption(Engine& engine, const engine::DeclaredView& view) {
  auto targets = resolve_targets(engine, view);
  if (!targets) return fail(targets.error());
  CaptionSpec s;
  s.text = text_param(view, "text").value_or("{name}");
  s.position = own_string(view, "position").value_or("below");
  s.offset = engine::read_number_param(view, "offset", 0);
  if (auto h = view.number("height")) s.height = *h;
  s.style = text_param(view, "style");
  s.live = view.flag("live").value_or(false);
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  // The name is checked against the open document before the edit begins, so an unknown style
  // costs no copy of the document.
  if (s.style) {
    const auto& styles = slot->document->styles->paragraph;
    if (std::none_of(styles.begin(), styles.end(), [&](const auto& p) { return p.name == *s.style; }))
      return fail(invalid(fmt::format("no paragraph style `{}`", *s.style)));
  }
  s.layer = LayerId(slot->active_layer);
  return apply_object_caption(engine, *targets, s);
}

}  // namespace

// Copies the template and puts a value in place of each {name}. Values are not scanned again, so a
// label that itself contains "{ppi}" appears as written. With an asset named a.png, "Photo:
// {name}" gives "Photo: a.png".
std::string expand_caption_template(const doc::Document& doc, const doc::Item& item, const Transform& to_spread,
                                    std::string_view text) {
  const doc::Asset* asset = nullptr;
  // An item without a graphic, or one whose asset is not in the document, leaves asset null; its
  // asset variables then come out empty.
  if (const doc::Graphic* g = item.content.graphic())
    if (auto it = doc.assets.find(g->asset); it != doc.assets.end()) asset = &*it->second;
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    // True both when no brace opens and when one opens but never closes. The rest is then copied
    // as it stands, so "Size {ppi" keeps its brace.
    if (close == std::string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, open - at));
    out += caption_value(text.substr(open + 1, close - open - 1), item, asset, to_spread);
    at = close + 1;
  }
  return out;
}

namespace {

// The pointer leads into the document, so it holds only until that caption's item is changed.
struct LiveCaptionRef {
  StoryId story;
  const doc::LiveCaption* caption;
};

void collect_live_captions(const doc::Item& item, int depth, std::vector<LiveCaptionRef>& out) {
  // An item that carries the live data but no longer holds text has no story to rewrite and is
  // skipped.
  if (item.extras->live_caption)
    if (const doc::TextFrame* frame = item.content.text()) out.push_back({frame->story, &*item.extras->live_caption});
  if (const auto* group = item.content.group(); group && depth < doc::kMaxItemDepth)
    for (const doc::ItemRef& child : group->items) collect_live_captions(*child, depth + 1, out);
}

// A null item means that the source is wanted but has not been found yet.
struct SourceRef {
  const doc::Item* item = nullptr;
  Transform to_spread;
};

// One walk finds every wanted source with its transform into its spread;
// the first place an id is found wins.
void find_sources(const doc::Item& item, const Transform& parent, int depth,
                  std::unordered_map<std::uint64_t, SourceRef>& wanted) {
  const Transform to_spread = item.xf.then(parent);
  if (auto it = wanted.find(item.id.value); it != wanted.end() && !it->second.item) it->second = {&item, to_spread};
  if (const auto* group = item.content.group(); group && depth < doc::kMaxItemDepth)
    for (const doc::ItemRef& child : group->items) find_sources(*child, to_spread, depth + 1, wanted);
}

}  // namespace

// Works in stages: gather the captions, find their sources, expand the templates, then write the
// texts that differ. The document is changed in place and nothing is committed here; the result
// says whether any text differed.
bool refresh_live_captions(doc::Document& doc) {
  std::vector<LiveCaptionRef> captions;
  for (const doc::SpreadHandle& spread : doc.spreads)
    for (const doc::ItemRef& item : spread->items) collect_live_captions(*item, 0, captions);
  if (captions.empty()) return false;
  std::unordered_map<std::uint64_t, SourceRef> sources;
  // Captions that share a source share one entry, as emplace leaves an existing key alone.
  for (const LiveCaptionRef& c : captions) sources.emplace(c.caption->source.value, SourceRef{});
  // Spreads are walked before parents, so a source present in both is taken from the spread.
  // Captions themselves were gathered from the spreads only.
  for (const auto* list : {&doc.spreads, &doc.parents})
    for (const doc::SpreadHandle& spread : *list)
      for (const doc::ItemRef& item : spread->items) find_sources(*item, Transform{}, 0, sources);

  std::vector<std::pair<StoryId, std::string>> rewrites;
  for (const LiveCaptionRef& c : captions) {
    // The lookup cannot fail, since every caption's source id was entered above.
    const SourceRef& source = sources.at(c.caption->source.value);
    if (!source.item) continue;  // the source is gone: the last text stays
    std::string text = expand_caption_template(doc, *source.item, source.to_spread, c.caption->template_text);
    const doc::Story* story = doc::story_by_id(doc, c.story);
    // Stories whose text is already right are left out, which keeps them untouched and lets the
    // function report that nothing changed.
    if (story && story->text != text) rewrites.emplace_back(c.story, std::move(text));
  }
  // Writing waits until all texts are known, because the gathered captions and sources are
  // pointers into the document changed here.
  for (const auto& [story_id, text] : rewrites)
    if (doc::StoryRef* ref = doc::story_ref_by_id(doc, story_id)) {
      doc::Story& story = doc::story_make_mut(*ref);
      doc::replace_range_with_text(story, 0, story.text.size(), text);
    }
  return !rewrites.empty();
}

namespace {

// A position or a paragraph style the handler does not know is refused in
// its words; an offset lies within the largest page either way and a
// height within it, below 1 pt brought to 1.
constexpr std::string_view kCaptionPositions[] = {"below", "above", "left", "right"};
// A negative offset is allowed and moves the caption over its source: with -10, a caption below
// starts 10 pt above the source's lower edge.
constexpr engine::ParamDecl kCaptionMembers[] = {
    {.name = "text", .type = T::kString, .fallback = "\"{name}\"",
     .hint = "template; default \"{name}\"; variables {name} {path} {altText} {label} {ppi} {dimensions} {format}"},
    {.name = "position", .type = T::kString, .fallback = "\"below\"", .values = kCaptionPositions, .own_words = "unknown position `{}`"},
    {.name = "offset", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt", .fallback = "0"},
    {.name = "height", .type = T::kNumber, .minimum = 1, .maximum = kSide, .unit = "pt", .clamp = engine::Clamp::kBelow},
    {.name = "style", .type = T::kString, .length = engine::kNameLength, .lookup = engine::Lookup::kParagraphStyle},
    {.name = "live", .type = T::kBool, .fallback = "false"},
};
constexpr auto kCaptionParams = joined<kCaptionMembers, kTargetIdMembers>();
const engine::ParamList kCaption{kCaptionParams};

}  // namespace

std::vector<engine::CommandDescriptor> caption_commands() {
  return {
      {std::nullopt, "object.caption", "Generate Static Caption", kCaptionMenu,
       "{text?: template (default \"{name}\"; variables {name} {path} {altText} {label} {ppi} {dimensions} "
       "{format}), position?: below|above|left|right, offset? (pt, 0), height? (pt, 24), style?: paragraph style, "
       "live?: bool (kept current as the source changes), ids?} \u2192 {ids}",
       engine::require_selection, cmd_object_caption, true, true, {}, &kCaption},
  };
}

}  // namespace qw::commands
