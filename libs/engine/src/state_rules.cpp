#include "qw/engine/state_rules.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/geom/path_data.hpp"
#include "indent_rule.hpp"

namespace qw::engine {
namespace {

}  // namespace

std::optional<std::string> text_frame_breach(const doc::Item& item) {
  const doc::TextFrame* frame = item.content.text();
  if (!frame || frame->options->path) return std::nullopt;
  const std::optional<Box> box = geom::compute_path_data_bounds(item.path);
  if (!box) return std::nullopt;
  const doc::TextFrameOptions& o = frame->options;
  const double width = box->x1 - box->x0, height = box->y1 - box->y0;
  const std::uint64_t id = item.id.value;
  if (o.inset.left + o.inset.right > width)
    return fmt::format("frame {}: the left and right insets ({} + {} pt) are wider than the frame ({} pt): its text "
                       "has no room",
                       id, o.inset.left, o.inset.right, width);
  if (o.inset.top + o.inset.bottom > height)
    return fmt::format("frame {}: the top and bottom insets ({} + {} pt) are taller than the frame ({} pt): its text "
                       "has no room",
                       id, o.inset.top, o.inset.bottom, height);
  const std::uint32_t columns = std::clamp<std::uint32_t>(o.columns, 1, doc::kMaxColumns);
  const double across = width - o.inset.left - o.inset.right;
  if (columns > 1 && o.columns_kind != doc::ColumnsKind::kFixedWidth && o.gutter * (columns - 1) >= across)
    return fmt::format("frame {}: its {} columns' gutters ({} x {} pt) are as wide as the frame inside its insets "
                       "({} pt) or wider: its text has no room",
                       id, columns, columns - 1, o.gutter, across);
  return std::nullopt;
}

namespace {

// The text frames of a spread's items, groups' members too, by id.
void frames_of(const std::vector<doc::ItemRef>& items, std::map<std::uint64_t, const doc::Item*>& out, int depth) {
  if (depth > doc::kMaxSavedGroupDepth) return;
  for (const doc::ItemRef& ref : items) {
    if (ref->content.text()) out.emplace(ref->id.value, &*ref);
    if (const auto* group = ref->content.group()) frames_of(group->items, out, depth + 1);
  }
}

// The text frames of the spreads of `after` that `before` does not hold.
// A spread at its own place in both lists is passed without more: an edit
// keeps nearly every spread where it was, and the set of the spreads of
// `before` is gathered only for one that is not (a keystroke in a book of a
// thousand pages gathered it twice).
std::map<std::uint64_t, const doc::Item*> changed_frames(const doc::Document& before, const doc::Document& after) {
  std::optional<std::set<const doc::Spread*>> held;
  auto held_before = [&](const doc::Spread* spread) {
    if (!held) {
      held.emplace();
      for (const auto* list : {&before.spreads, &before.parents})
        for (const doc::SpreadHandle& s : *list) held->insert(&*s);
    }
    return held->contains(spread);
  };
  std::map<std::uint64_t, const doc::Item*> frames;
  for (const auto& [was, now] : {std::pair{&before.spreads, &after.spreads}, std::pair{&before.parents, &after.parents}})
    for (std::size_t i = 0; i < now->size(); ++i) {
      const doc::Spread* spread = &*(*now)[i];
      if (i < was->size() && &*(*was)[i] == spread) continue;
      if (!held_before(spread)) frames_of(spread->items, frames, 0);
    }
  return frames;
}

// The indents of a paragraph that leave less than a point of its column,
// in the words of the paragraph attributes' own rule.
std::optional<std::string> indent_breach(const doc::Styles& styles, const doc::Story& story, std::size_t i,
                                         double column) {
  const doc::ParaProps p = doc::resolve_paragraph_attrs(styles, story.paras[i]).para;
  if (column - (p.left_indent + p.right_indent + std::max(p.first_line_indent, 0.0)) >= 1) return std::nullopt;
  return fmt::format(
      "the indents of paragraph {} of story {} (left {}, first line {}, right {} pt) are wider than its column ({} "
      "pt): its lines are set 1 pt wide",
      i + 1, story.id, p.left_indent, p.first_line_indent, p.right_indent, column);
}

// The insets of each cell of a table wider or (of rows of exactly their
// height) taller than the cell, in the words of the cells' own rule.
void cell_breaches(const doc::Table& table, std::vector<std::string>& out) {
  const std::size_t rows = table.rows.size(), cols = table.columns.size();
  if (table.cells.size() < rows * cols) return;
  for (std::size_t row = 0; row < rows; ++row)
    for (std::size_t col = 0; col < cols; ++col) {
      const doc::Cell& cell = table.cells[row * cols + col];
      if (cell.row_span == 0 || cell.col_span == 0) continue;
      double width = 0, height = 0;
      bool exact = true;
      for (std::size_t c = col; c < std::min<std::size_t>(col + cell.col_span, cols); ++c) width += table.columns[c].width;
      for (std::size_t r = row; r < std::min<std::size_t>(row + cell.row_span, rows); ++r) {
        height += table.rows[r].height;
        exact = exact && table.rows[r].mode == doc::RowHeightMode::kExactly;
      }
      const doc::Insets& in = cell.insets;
      if (in.left + in.right > width)
        out.push_back(fmt::format(
            "table {}: the left and right insets ({} + {} pt) are wider than cell ({}, {}) ({} pt): its text is set "
            "1 pt wide",
            table.id, in.left, in.right, row, col, width));
      else if (exact && in.top + in.bottom > height)
        out.push_back(fmt::format("table {}: the top and bottom insets ({} + {} pt) are taller than cell ({}, {}) ({} "
                                  "pt, exactly): its text is overset",
                                  table.id, in.top, in.bottom, row, col, height));
    }
}

// The text frames of a document by id, made once for all the stories an
// edit changed.
class FrameIndex {
 public:
  explicit FrameIndex(const doc::Document& d) : d_(d) {}
  const doc::Item* operator()(std::uint64_t id) {
    if (!made_) {
      made_ = true;
      for (const auto* list : {&d_.spreads, &d_.parents})
        for (const doc::SpreadHandle& s : *list) frames_of(s->items, frames_, 0);
    }
    const auto found = frames_.find(id);
    return found == frames_.end() ? nullptr : found->second;
  }

 private:
  const doc::Document& d_;
  bool made_ = false;
  std::map<std::uint64_t, const doc::Item*> frames_;
};

// The breaches of one story the edit brought: its paragraphs' indents
// against its widest column (each paragraph whose format record is new,
// or all of them when the column or the styles changed), its changed
// tables' cells' insets; `old` is the story before the edit, if it was.
void story_breaches(const doc::Document& before, const doc::Document& after, FrameIndex& frames_before,
                    FrameIndex& frames_after, const doc::Story* old, const doc::Story& story,
                    const std::function<void(std::string)>& say) {
  const std::optional<double> column = widest_column(story, std::ref(frames_after));
  // NaN: the story had no column before.
  const double column_was = old ? widest_column(*old, std::ref(frames_before)).value_or(std::numeric_limits<double>::quiet_NaN())
                                : std::numeric_limits<double>::quiet_NaN();
  // A column of less than a point is its frame's to say (its text has no
  // room), not each paragraph's.
  if (column && *column >= 1) {
    std::optional<std::string> first;
    std::size_t more = 0;
    const bool all = !old || !(*column == column_was) || before.styles.ptr() != after.styles.ptr();
    std::set<const doc::ParaFormat*> kept;
    if (!all)
      for (std::size_t i = 0; i < old->paras.size(); ++i) kept.insert(&old->paras[i]);
    for (std::size_t i = 0; i < story.paras.size(); ++i) {
      if (!all && kept.contains(&story.paras[i])) continue;
      std::optional<std::string> now = indent_breach(*after.styles, story, i, *column);
      if (!now) continue;
      if (old && i < old->paras.size() && std::isfinite(column_was) &&
          indent_breach(*before.styles, *old, i, column_was) == now)
        continue;
      if (first) ++more;
      else first = std::move(now);
    }
    // As the paragraph attributes' own rule says it: the first, and how
    // many more.
    if (first && more) *first += fmt::format(", as are those of {} more paragraph{}", more, more == 1 ? "" : "s");
    if (first) say(std::move(*first));
  }
  for (const auto& [id, table] : story.extras->tables) {
    const doc::Table* was = nullptr;
    if (old)
      if (const auto found = old->extras->tables.find(id); found != old->extras->tables.end()) was = &*found->second;
    if (was == &*table) continue;
    std::vector<std::string> now, then;
    cell_breaches(*table, now);
    if (now.empty()) continue;
    if (was) cell_breaches(*was, then);
    for (std::string& words : now)
      if (std::ranges::find(then, words) == then.end()) say(std::move(words));
  }
}

bool same_spreads(const std::vector<doc::SpreadHandle>& a, const std::vector<doc::SpreadHandle>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (&*a[i] != &*b[i]) return false;
  return true;
}

// The same frames, direction, paragraph format records and extras (its
// tables and notes) as `old`: what the story's rules read but its text.
bool text_alone_changed(const doc::Story& old, const doc::Story& story) {
  return old.frames == story.frames && old.vertical == story.vertical && old.paras.shares(story.paras) &&
         old.extras.same_as(story.extras);
}

}  // namespace

std::vector<std::string> new_rule_breaches(const doc::Document& before, const doc::Document& after) {
  std::vector<std::string> out;
  std::set<std::string> said;
  auto say = [&](std::string words) {
    if (said.insert(words).second) out.push_back(std::move(words));
  };
  // The frames the edit changed, and their stories.
  std::set<StoryId> stories;
  const std::map<std::uint64_t, const doc::Item*> was_frames = changed_frames(after, before);
  for (const auto& [id, item] : changed_frames(before, after)) {
    const auto old = was_frames.find(id);
    const bool same = old != was_frames.end() && old->second->path == item->path &&
                      old->second->content.text()->options == item->content.text()->options;
    if (same) continue;
    stories.insert(item->content.text()->story);
    const std::optional<std::string> now = text_frame_breach(*item);
    if (now && (old == was_frames.end() || text_frame_breach(*old->second) != now)) say(*now);
  }
  const bool styles_changed = before.styles.ptr() != after.styles.ptr();
  const bool spreads_kept = same_spreads(before.spreads, after.spreads) && same_spreads(before.parents, after.parents);
  FrameIndex frames_before(before), frames_after(after);
  for (const auto& [id, story] : after.stories) {
    const auto old = before.stories.find(id);
    const bool changed = old == before.stories.end() || old->second.ptr() != story.ptr();
    if (!changed && !styles_changed && !stories.contains(id)) continue;
    // A story whose text alone changed (a keystroke) brings nothing new:
    // its frames and their columns are those it had, every paragraph
    // keeps its format record and its tables are the ones it held, so
    // neither its thousand frames nor its paragraphs are looked at again.
    if (!styles_changed && spreads_kept && old != before.stories.end() && text_alone_changed(*old->second, *story))
      continue;
    story_breaches(before, after, frames_before, frames_after, old == before.stories.end() ? nullptr : &*old->second,
                   *story, say);
  }
  return out;
}

bool breach_said(const json::Value& answer, std::string_view breach) {
  const json::Value* listed = answer.find("warnings");
  if (!listed || !listed->is_array()) return false;
  const std::string_view tail =
      breach.starts_with("table ") && breach.find(": ") != std::string_view::npos ? breach.substr(breach.find(": ") + 2)
                                                                                  : breach;
  return std::ranges::any_of(*listed->as_array(), [&](const json::Value& w) {
    const std::optional<std::string_view> text = w.get_string();
    return text && text->find(tail) != std::string_view::npos;
  });
}

}  // namespace qw::engine
