// Ruler guides: adding, moving and deleting one guide, deleting and listing
// the guides of a spread, and grids of row and column guides over pages.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "layout_params.hpp"
#include "qw/commands/layout/layout_commands.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/number_params.hpp"

namespace qw::commands {
namespace {

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

// The guide commands read and check declared parameters first, and those that change the document
// do so inside one edit_active_document call, which hands back a result or a CommandError. A guide
// has no id: it is addressed by spread, page and place in that page's list, so moving and deleting
// look it up again in the document being edited and refuse it there when it is locked or hidden. A
// grid is worked out as plain positions for a page, then appended as ordinary page guides. The
// table at the end ties the command names to handlers and parameter lists.
constexpr std::string_view kCreateGuides = "layout.createGuides";
// One axis of a grid, and one command, make at most so many guides.
constexpr std::uint64_t kMaxGridDivisions = 1000;
// Counted over all the pages a command touches. One page with 1000 rows and 1000 columns and
// gutters takes 2 × 1998 = 3996 guides, so two such pages (7992) pass and three (11988) are
// refused.
constexpr std::uint64_t kMaxGuidesPerCommand = 10000;
constexpr double kMaxGutter = 1000000;

// For messages built at run time: the string is moved into the error, while fixed texts go
// straight to invalid_params_error.
CommandError invalid(std::string_view id, std::string message) {
  return engine::invalid_params_error_owned(id, std::move(message));
}

// Absent: nothing; a finite number: its value; anything else refused.
Result<std::optional<double>, CommandError> read_finite_number_param(const engine::DeclaredView& view,
                                                                     std::string_view key, std::string_view id) {
  // Callers have two things to test: the outer result fails for a value of the wrong kind, and a
  // good result may still hold an empty optional, which means the key was absent. A required
  // number needs both tests.
  const json::Value* v = view.value(key);
  if (!v) return std::optional<double>();
  auto n = v->get_f64();
  // A number that is infinite or NaN is refused here, so later range checks and geometry start
  // from finite input.
  if (!n || !std::isfinite(*n)) return fail(invalid(id, fmt::format("`{}` must be a finite number", key)));
  return n;
}

// The farthest a guide lies from the spread's origin: a vertical guide
// within the widest spread (ten pages of the largest side), a horizontal one
// within the largest page side. Past them a guide of 1e40 is nowhere on any
// pasteboard.
double guide_reach(doc::Orientation orientation) {
  return orientation == doc::Orientation::kVertical ? engine::kMaxPageSide * engine::kMaxSpreadPages : engine::kMaxPageSide;
}

// Nothing returned means the position is accepted, and both ends of the range are allowed. The
// test asks whether the value is inside, so a NaN, which fails both comparisons, would be refused
// too.
std::optional<CommandError> guide_position_refused(doc::Orientation orientation, double position, std::string_view id) {
  const double reach = guide_reach(orientation);
  if (position >= -reach && position <= reach) return std::nullopt;
  return invalid(id, fmt::format("`position` must be from {} to {} pt for a {} guide, not {}", -reach, reach,
                                 orientation == doc::Orientation::kVertical ? "vertical" : "horizontal", position));
}

// Holds indexes, not a pointer, because the guide has to be found again in the document that the
// edit works on. `index` counts within one page's guides and goes stale as soon as an earlier
// guide of that page is deleted.
struct GuideRef {
  doc::SpreadRef spread;
  std::size_t page = 0;
  std::size_t index = 0;
};

Result<GuideRef, CommandError> read_guide_ref_params(const engine::DeclaredView& params, std::string_view id) {
  GuideRef ref;
  // A missing page or index becomes SIZE_MAX, which no list is long enough to contain. The bounds
  // test in check_guide_editable then answers "no such guide", and no separate missing case is
  // needed.
  ref.page = params.integer<std::size_t>("page").value_or(SIZE_MAX);
  ref.index = params.integer<std::size_t>("index").value_or(SIZE_MAX);
  auto spread = engine::read_spread_param(params, id);
  if (!spread) return fail(spread.error());
  ref.spread = *spread;
  return ref;
}

// The guide when it exists and may be edited alone: not locked, and its
// layer (when it names one) visible, unlocked and showing guides.
Result<doc::Guide*, CommandError> check_guide_editable(doc::Document& document, const GuideRef& ref, std::string_view id) {
  doc::Spread* spread = doc::spread_mut(document, ref.spread);
  // The order matters: the spread is tested before its pages are counted, and the page index
  // before it is used to reach the guides.
  if (!spread || ref.page >= spread->pages.size() || ref.index >= spread->pages[ref.page].guides.size())
    return fail(engine::invalid_params_error(id, "no such guide"));
  doc::Guide& guide = spread->pages[ref.page].guides[ref.index];
  // The guide's own lock decides first; the layer can only take the permission away. An unlocked
  // guide on a locked layer is refused, and a locked guide stays refused whatever its layer
  // allows.
  bool editable = !guide.locked;
  if (editable && guide.layer) {
    auto layer = std::ranges::find_if(document.layers, [&](const doc::Layer& l) { return l.id == *guide.layer; });
    // A guide whose layer id is not in the document is judged by its own lock alone.
    if (layer != document.layers.end()) editable = layer->visible && !layer->locked && layer->show_guides;
  }
  if (!editable) return fail(engine::invalid_params_error(id, "the guide or its layer is locked or hidden"));
  // The pointer leads into the page's guide vector, so it holds only until that vector grows,
  // shrinks or is destroyed. Use it within the same edit and before any insertion or removal.
  return &guide;
}

// Empty only when no document is active. New guides store this value, and check_guide_editable
// later reads it to decide whether they may be edited.
std::optional<LayerId> active_layer(const Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::nullopt;
  return LayerId(slot->active_layer);
}

// The bodies of the guide commands: each one edit of the active document.

// The guide appended to the page's guides: {"index", "page"}.
CommandResult apply_guide_add(Engine& engine, doc::SpreadRef ref, std::size_t page_index, const doc::Guide& guide) {
  constexpr std::string_view id = "guide.add";
  return edit_active_document(engine, [&](doc::Document& edited) -> CommandResult {
    doc::Spread* spread = doc::spread_mut(edited, ref);
    if (!spread) return fail(engine::invalid_params_error(id, "no such spread"));
    // An explicit `page` parameter arrives here without having been compared with the spread, so
    // this is the test that keeps the indexing below in bounds.
    if (page_index >= spread->pages.size()) return fail(engine::invalid_params_error(id, "no such page"));
    std::vector<doc::Guide>& guides = spread->pages[page_index].guides;
    guides.push_back(guide);
    // Taken after the append, so the size is at least 1 and the subtraction cannot wrap. On a page
    // that had three guides the new one gets index 3, the value guide.move and guide.delete
    // expect.
    return json::Value::object({{"index", guides.size() - 1}, {"page", page_index}});
  });
}

CommandResult apply_guide_move(Engine& engine, const GuideRef& ref, double position) {
  constexpr std::string_view id = "guide.move";
  return edit_active_document(engine, [&](doc::Document& edited) -> CommandResult {
    auto guide = check_guide_editable(edited, ref, id);
    if (!guide) return fail(guide.error());
    // The allowed range depends on the orientation, which is stored in the guide and not sent with
    // the command. That is why the range is tested here, after the lookup, and not while the
    // parameters are read.
    if (auto refused = guide_position_refused((*guide)->orientation, position, id)) return fail(std::move(*refused));
    (*guide)->position = position;
    return json::Value();
  });
}

// Unlike the move, this needs the containing vector and not just the guide, so the returned
// pointer serves only as proof that the guide exists and may be edited.
CommandResult apply_guide_delete(Engine& engine, const GuideRef& ref) {
  constexpr std::string_view id = "guide.delete";
  return edit_active_document(engine, [&](doc::Document& edited) -> CommandResult {
    auto guide = check_guide_editable(edited, ref, id);
    if (!guide) return fail(guide.error());
    // The lookup above succeeded on this same document, so the spread is not null and both indexes
    // are in range.
    std::vector<doc::Guide>& guides = doc::spread_mut(edited, ref.spread)->pages[ref.page].guides;
    // The later guides of the page move down one place: after index 1 of four guides is deleted,
    // the former index 2 answers to 1. A caller deleting several should go from the highest index
    // down.
    guides.erase(guides.begin() + static_cast<std::ptrdiff_t>(ref.index));
    return json::Value();
  });
}

// Every guide of the spread's pages removed: {"deleted"}.
CommandResult apply_guide_delete_all(Engine& engine, doc::SpreadRef ref) {
  // Works on whole pages and does not go through check_guide_editable, so locks and layer states
  // play no part. A spread without guides is no error and reports 0.
  return edit_active_document(engine, [&](doc::Document& edited) -> CommandResult {
    doc::Spread* spread = doc::spread_mut(edited, ref);
    if (!spread) return fail(engine::invalid_params_error("guide.deleteAll", "no such spread"));
    std::size_t deleted = 0;
    for (doc::Page& page : spread->pages) {
      // The size has to be added before the list is cleared, or the count would stay 0.
      deleted += page.guides.size();
      page.guides.clear();
    }
    return json::Value::object({{"deleted", deleted}});
  });
}

// Settles everything the new guide needs before the edit begins: orientation first, since the
// position's range depends on it, then the spread, then the page that will own the guide.
CommandResult cmd_guide_add(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "guide.add";
  const doc::Orientation orientation =
      view.text("orientation") == "vertical" ? doc::Orientation::kVertical : doc::Orientation::kHorizontal;
  auto position = read_finite_number_param(view, "position", kId);
  if (!position) return fail(position.error());
  // The read succeeded but found no key; without this test the dereferences below would act on an
  // empty optional.
  if (!*position) return fail(engine::invalid_params_error(kId, "missing position"));
  if (auto refused = guide_position_refused(orientation, **position, kId)) return fail(std::move(*refused));
  auto ref = engine::read_spread_param(view, kId);
  if (!ref) return fail(ref.error());
  // The flag is an optional bool, so comparing with true makes an absent flag count as false.
  const bool spread_guide = view.flag("spreadGuide") == true;
  const bool liquid = view.flag("liquid") == true;
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  std::size_t page_index = 0;
  // An explicit page wins, for a spread guide as well. Without one, a spread guide goes into the
  // first page's list, and a page guide goes to the page lying under it.
  if (const std::optional<std::size_t> page = view.integer<std::size_t>("page")) {
    page_index = *page;
  } else if (!spread_guide) {
    // Pages are told apart by x. A vertical guide's position is itself an x, but a horizontal
    // guide's position is a y, so `at` supplies the x: position 300 with `at` 700 picks the page
    // under x = 700. Without `at`, x is 0.
    double x = **position;
    if (orientation == doc::Orientation::kHorizontal) x = view.number("at").value_or(0);
    // An unknown spread is not reported here: the index stays 0 and apply_guide_add refuses with
    // "no such spread". An x that lies on no page falls back to the first page.
    if (const doc::Spread* spread = doc::spread_by_ref(*(*slot)->document, *ref))
      page_index = doc::spread_page_at_x(*spread, x).value_or(0);
  }
  // `liquid` counts only for a page guide: when both flags are set, the result is a spread guide
  // that is not liquid.
  return apply_guide_add(engine, *ref, page_index,
                         doc::Guide{orientation, **position, spread_guide, false, active_layer(engine),
                                    liquid && !spread_guide});
}

// Checks only what can be known without the document. Whether the guide exists, may be edited and
// may lie at the new position is decided in apply_guide_move.
CommandResult cmd_guide_move(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "guide.move";
  auto ref = read_guide_ref_params(params, kId);
  if (!ref) return fail(ref.error());
  auto position = read_finite_number_param(params, "position", kId);
  if (!position) return fail(position.error());
  if (!*position) return fail(engine::invalid_params_error(kId, "missing position"));
  return apply_guide_move(engine, *ref, **position);
}

CommandResult cmd_guide_delete(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "guide.delete";
  auto ref = read_guide_ref_params(params, kId);
  if (!ref) return fail(ref.error());
  return apply_guide_delete(engine, *ref);
}

CommandResult cmd_guide_delete_all(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "guide.deleteAll";
  auto ref = engine::read_spread_param(params, kId);
  if (!ref) return fail(ref.error());
  return apply_guide_delete_all(engine, *ref);
}

// Reads the active document directly and makes no edit. A page without guides adds nothing to the
// list, so its index simply does not appear.
CommandResult cmd_guide_list(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "guide.list";
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  auto ref = engine::read_spread_param(params, kId);
  if (!ref) return fail(ref.error());
  const doc::Spread* spread = doc::spread_by_ref(*(*slot)->document, *ref);
  if (!spread) return fail(engine::invalid_params_error(kId, "no such spread"));
  json::Array out;
  for (std::size_t p = 0; p < spread->pages.size(); ++p)
    for (std::size_t i = 0; i < spread->pages[p].guides.size(); ++i) {
      const doc::Guide& g = spread->pages[p].guides[i];
      // `page` and `index` are the values that guide.move and guide.delete take, valid until the
      // page's list changes. JSON has no way to write an infinity or NaN, so a stored position of
      // that kind is given as null.
      out.push_back(json::Value::object({
          {"index", i},
          {"orientation", g.orientation == doc::Orientation::kVertical ? "vertical" : "horizontal"},
          {"page", p},
          {"position", std::isfinite(g.position) ? json::Value(g.position) : json::Value()},
          {"spread", g.spread},
      }));
    }
  return json::Value(std::move(out));
}

// ---- grids ----

// n − 1 guides between n cells, two per gap when the gaps have a gutter.
std::uint64_t guide_count_for_axis(std::uint64_t count, double gutter) {
  // The count is unsigned, so without this test 0 − 1 would wrap to a huge number and the command
  // would be refused for asking too many guides.
  if (count == 0) return 0;
  // Four cells with a gutter of 12 give 3 × 2 = 6, and with no gutter 3. This must agree with the
  // number of positions divide_span_for_guides returns, because the limit for a command is tested
  // on this figure before any position is computed.
  return (count - 1) * (gutter > 0 ? 2 : 1);
}

// The guide positions that divide [start, end] into `count` cells with
// `gutter` between them: the two edges of each gutter, or one line per gap
// without a gutter.
Result<std::vector<double>, CommandError> divide_span_for_guides(std::uint64_t count, double start, double end,
                                                                 double gutter) {
  std::vector<double> out;
  // One cell has no inner edge and zero cells mean the axis was not asked for. This comes before
  // the geometry tests, so an unused axis cannot make the command fail.
  if (count <= 1) return out;
  if (count > kMaxGridDivisions || !std::isfinite(start) || !std::isfinite(end) || !std::isfinite(gutter))
    return fail(engine::invalid_params_error(kCreateGuides,
                                             "guide geometry must be finite and within the supported range"));
  const double n = static_cast<double>(count);
  // The cells share what is left after the n − 1 gutters. A span from 0 to 624 in three cells with
  // a gutter of 12 gives (624 − 24) / 3 = 200. When the gutters exceed the span the cell size is
  // negative, and the reach test below decides whether the positions still stand.
  const double cell = ((end - start) - (n - 1) * gutter) / n;
  auto outside = [] {
    return fail(engine::invalid_params_error(kCreateGuides, "guide geometry is outside the supported range"));
  };
  // Finite inputs can still overflow in the subtraction or the product, so the result is tested
  // again.
  if (!std::isfinite(cell)) return outside();
  // Gutters wider than the span put the guides before its start: past the
  // widest spread they would be stored where no page is (a gutter of
  // 987654 put one at -658160).
  constexpr double kReach = engine::kMaxPageSide * engine::kMaxSpreadPages;
  const auto placed = [&](double at) { return std::isfinite(at) && std::abs(at) <= kReach; };
  for (std::uint64_t j = 1; j < count; ++j) {
    const double jd = static_cast<double>(j);
    // The far edge of cell j, after j cells and j − 1 gutters. In the example of 624 the first
    // pair is 200 and 212, the second 400 + 12 = 412 and 424, which leaves 424 to 624 for the last
    // cell.
    const double first = start + jd * cell + (jd - 1) * gutter;
    if (!placed(first)) return outside();
    out.push_back(first);
    // With no gutter both edges would fall on the same spot, so only one guide is made.
    if (gutter > 0) {
      if (!placed(first + gutter)) return outside();
      out.push_back(first + gutter);
    }
  }
  return out;
}

// What "layout.createGuides" was asked for, read and checked before the
// document is copied.
struct GuideGridRequest {
  // A value of 0 or 1 makes no guides on that axis, so a request may divide in one direction only.
  std::uint64_t rows = 0, columns = 0;
  double row_gutter = 0, column_gutter = 0;
  bool fit_page = false, remove_existing = false;
  std::optional<std::uint64_t> page;  // every page of the spread when none
  std::optional<LayerId> layer;
};

// Divides each page of the spread (or the one page asked for) into rows and
// columns of guides; gives the number of guides made.
Result<std::size_t, CommandError> apply_layout_create_guides(doc::Spread& spread, const GuideGridRequest& r) {
  // A failure can come after earlier pages have already received guides, so the caller must return
  // it as the failure of the whole edit and not go on with the changed spread.
  std::size_t created = 0;
  for (std::size_t p = 0; p < spread.pages.size(); ++p) {
    if (r.page && p != *r.page) continue;
    doc::Page& pg = spread.pages[p];
    // Happens even when rows and columns make no guides, so such a request just empties the chosen
    // pages. The total returned counts new guides only, not removed ones.
    if (r.remove_existing) pg.guides.clear();
    // Vertical guides are in spread coordinates and so include the page's x; horizontal ones are
    // measured from the page's top, at 0.
    double top = 0, bottom = pg.height, left = pg.x, right = pg.x + pg.width;
    if (!r.fit_page) {
      // Inside and outside margins swap ends on a left page. With 600 wide pages, inside 50 and
      // outside 40, a left page at x 0 spans 40 to 550, and a page at x 600 that is not a left
      // page spans 650 to 1160.
      const bool left_page = pg.side == doc::PageSide::kLeft;
      top = pg.margins.top;
      // Margins that overlap would put the bottom above the top. The max closes the span to zero
      // height instead: a height of 100 with margins of 60 and 60 gives 60 to 60. The right edge
      // below is held in the same way.
      bottom = std::max(pg.height - pg.margins.bottom, top);
      left = pg.x + (left_page ? pg.margins.outside : pg.margins.inside);
      right = std::max(pg.x + pg.width - (left_page ? pg.margins.inside : pg.margins.outside), left);
    }
    auto ys = divide_span_for_guides(r.rows, top, bottom, r.row_gutter);
    if (!ys) return fail(ys.error());
    // Both axes are computed before the first guide is appended, so a refused column division does
    // not leave the page with rows alone.
    auto xs = divide_span_for_guides(r.columns, left, right, r.column_gutter);
    if (!xs) return fail(xs.error());
    // Rows go in first, so within a page the horizontal guides of a grid get lower indexes than
    // the vertical ones.
    for (double y : *ys) pg.guides.push_back({doc::Orientation::kHorizontal, y, false, false, r.layer, false});
    for (double x : *xs) pg.guides.push_back({doc::Orientation::kVertical, x, false, false, r.layer, false});
    created += ys->size() + xs->size();
  }
  return created;
}

CommandResult cmd_create_guides(Engine& engine, const engine::DeclaredView& view) {
  GuideGridRequest request;
  const std::uint64_t rows = view.integer<std::uint64_t>("rows").value_or(0);
  const std::uint64_t columns = view.integer<std::uint64_t>("columns").value_or(0);
  // The default of 12 is also written in the parameter declarations and in the command's help
  // text; the three have to change together.
  const double row_gutter = view.number("rowGutter").value_or(12), column_gutter = view.number("columnGutter").value_or(12);
  request.rows = rows, request.columns = columns;
  request.row_gutter = row_gutter, request.column_gutter = column_gutter;
  // An absent `fitTo` means margins, as does "margins" itself.
  request.fit_page = view.text("fitTo") == "page";
  request.remove_existing = view.flag("removeExisting") == true;
  auto ref = engine::read_spread_param(view, kCreateGuides);
  if (!ref) return fail(ref.error());
  const std::optional<std::uint64_t> page = view.integer<std::uint64_t>("page");
  request.page = page;

  // Every limit is checked before the document is copied.
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Spread* spread = doc::spread_by_ref(*(*slot)->document, *ref);
  if (!spread) return fail(engine::invalid_params_error(kCreateGuides, "no such spread"));
  if (page && *page >= spread->pages.size()) return fail(engine::invalid_params_error(kCreateGuides, "no such page"));
  // Counts are at most 1998 per axis here, so the sums cannot overflow.
  const std::uint64_t per_page = guide_count_for_axis(rows, row_gutter) + guide_count_for_axis(columns, column_gutter);
  const std::uint64_t pages = page ? 1 : spread->pages.size();
  // Dividing the limit avoids a product that could overflow, and the first test avoids dividing by
  // zero. For three pages the bound is 10000 / 3 = 3333: 3333 guides a page (9999) pass, 3334
  // (10002) do not.
  if (pages != 0 && per_page > kMaxGuidesPerCommand / pages)
    return fail(invalid(kCreateGuides, fmt::format("a single command may create at most {} guides", kMaxGuidesPerCommand)));

  request.layer = active_layer(engine);
  return edit_active_document(engine, [&](doc::Document& edited) -> CommandResult {
    // The dereference relies on the spread having been found above in the active document; the
    // page index was tested there as well.
    auto created = apply_layout_create_guides(*doc::spread_mut(edited, *ref), request);
    if (!created) return fail(created.error());
    return json::Value::object({{"guides", *created}});
  });
}

constexpr std::string_view kGuidesMenu[] = {"View", "Grids & Guides"};

}  // namespace

namespace {

using T = engine::DeclaredType;
// The bound for a vertical guide, the wider of the two. A horizontal guide is held to the smaller
// reach by guide_position_refused.
constexpr double kReach = engine::kMaxPageSide * engine::kMaxSpreadPages;
constexpr std::string_view kOrientations[] = {"horizontal", "vertical"};
constexpr std::string_view kFits[] = {"margins", "page"};
// The handler reads the guide's place and numbers in its own words: a
// vertical guide lies within the widest spread, a horizontal one within a
// page side.
constexpr engine::ParamDecl kGuidePosition{.name = "position", .type = T::kNumber, .required = true, .minimum = -kReach,
                                           .maximum = kReach, .unit = "pt", .own_check = true,
                                           .hint = "spread coordinate"};
// A page or a guide by its index: any other value is refused alike.
constexpr engine::ParamDecl kGuidePage{.name = "page", .type = T::kInteger, .minimum = 0,
                                       .fault_words = "`page` must be a non-negative integer"};
// Moving and deleting must name the page, since an index means nothing without it. guide.add uses
// the optional form above because it can find the page by itself.
constexpr engine::ParamDecl kGuideRequiredPage{.name = "page", .type = T::kInteger, .required = true, .minimum = 0,
                                               .fault_words = "`page` must be a non-negative integer",
                                               .missing_words = "missing page"};
constexpr engine::ParamDecl kGuideIndex{.name = "index", .type = T::kInteger, .required = true, .minimum = 0,
                                        .fault_words = "`index` must be a non-negative integer",
                                        .missing_words = "missing index"};
const engine::ParamDecl kGuideAddMembers[] = {
    {.name = "orientation", .type = T::kString, .required = true, .values = kOrientations,
     .fault_words = "orientation: horizontal|vertical", .missing_words = "orientation: horizontal|vertical"},
    kGuidePosition,
    engine::kSpreadParam,
    kGuidePage,
    {.name = "at", .type = T::kNumber, .unit = "pt", .hint = "the other coordinate",
     .fault_words = "`at` must be a finite number"},
    {.name = "spreadGuide", .type = T::kBool, .fallback = "false"},
    {.name = "liquid", .type = T::kBool, .fallback = "false"},
};
// The descriptors below keep the address of this list, so it and its array live at namespace scope
// and not inside guide_commands.
const engine::ParamList kGuideAdd{kGuideAddMembers};
const engine::ParamDecl kGuideMoveMembers[] = {engine::kSpreadParam, kGuideRequiredPage, kGuideIndex, kGuidePosition};
const engine::ParamList kGuideMove{kGuideMoveMembers};
const engine::ParamDecl kGuideDeleteMembers[] = {engine::kSpreadParam, kGuideRequiredPage, kGuideIndex};
const engine::ParamList kGuideDelete{kGuideDeleteMembers};
// Shared by guide.deleteAll and guide.list: a parameter added here appears in both.
const engine::ParamDecl kSpreadMembers[] = {engine::kSpreadParam};
const engine::ParamList kSpreadOnly{kSpreadMembers};
// The limits come from the constants, but the refusal texts spell out 1000 and 1000000 and have to
// be changed by hand with them.
const engine::ParamDecl kCreateGuidesMembers[] = {
    {.name = "rows", .type = T::kInteger, .minimum = 0, .maximum = static_cast<double>(kMaxGridDivisions),
     .fallback = "0", .fault_words = "`rows` must be an integer", .above_words = "`rows` must not exceed 1000"},
    {.name = "columns", .type = T::kInteger, .minimum = 0, .maximum = static_cast<double>(kMaxGridDivisions),
     .fallback = "0", .fault_words = "`columns` must be an integer", .above_words = "`columns` must not exceed 1000"},
    {.name = "rowGutter", .type = T::kNumber, .minimum = 0, .maximum = kMaxGutter, .unit = "pt", .fallback = "12",
     .own_words = "`rowGutter` must be between 0 and 1000000", .fault_words = "`rowGutter` must be a finite number",
     .above_words = "`rowGutter` must be between 0 and 1000000"},
    {.name = "columnGutter", .type = T::kNumber, .minimum = 0, .maximum = kMaxGutter, .unit = "pt", .fallback = "12",
     .own_words = "`columnGutter` must be between 0 and 1000000",
     .fault_words = "`columnGutter` must be a finite number",
     .above_words = "`columnGutter` must be between 0 and 1000000"},
    {.name = "fitTo", .type = T::kString, .values = kFits},
    {.name = "removeExisting", .type = T::kBool, .fallback = "false"},
    engine::kSpreadParam,
    kGuidePage,
};
const engine::ParamList kCreateGuidesCall{kCreateGuidesMembers};

}  // namespace

// Fields are given by position, so their order must follow CommandDescriptor. The help texts
// repeat limits and defaults held elsewhere (1000 divisions, a gutter of 12, 10000 guides) and do
// not follow a change of the constants.
std::vector<engine::CommandDescriptor> guide_commands() {
  using engine::require_document;
  return {
      {std::nullopt, "guide.add", "New Guide", {},
       "{orientation: horizontal|vertical, position (spread coordinate), spread?, page? (index in the spread; "
       "default: the page under `at` or the position), at? (the other coordinate), spreadGuide?: bool, liquid?: bool "
       "(a liquid guide, as the Page tool draws from the rulers)} \u2192 {page, index}",
       require_document, cmd_guide_add, true, true, {}, &kGuideAdd},
      {std::nullopt, "guide.move", "Move Guide", {}, "{spread?, page, index, position}", require_document,
       cmd_guide_move, true, true, {}, &kGuideMove},
      {std::nullopt, "guide.delete", "Delete Guide", {}, "{spread?, page, index}", require_document, cmd_guide_delete,
       true, true, {}, &kGuideDelete},
      {std::nullopt, "guide.deleteAll", "Delete All Guides on Spread", kGuidesMenu, "{spread?}", require_document,
       cmd_guide_delete_all, true, true, {}, &kSpreadOnly},
      {std::nullopt, "guide.list", "Guides", {}, "{spread?} \u2192 [{page, index, orientation, position, spread}]",
       require_document, cmd_guide_list, false, false, {}, &kSpreadOnly},
      {std::nullopt, "layout.createGuides", "Create Guides\u2026", kRodoveMenu,
       "{rows?: 0..1000, columns?: 0..1000, rowGutter?: 12, columnGutter?: 12, fitTo?: margins|page, "
       "removeExisting?: false, spread?, page? (index in the spread; default all pages)} \u2014 at most 10000 guides "
       "per command",
       require_document, cmd_create_guides, true, true, {}, &kCreateGuidesCall},
  };
}

}  // namespace qw::commands
