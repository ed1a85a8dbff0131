// The merged document, the record preview and the rows of the group.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <set>
#include <thread>

#include <unistd.h>

#include <fmt/format.h>

#include "merge_support.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/base/cores.hpp"
#include "qw/base/jobs.hpp"
#include "qw/base/memory_budget.hpp"
#include "qw/commands/datamerge/data_merge_commands.hpp"
#include "qw/commands/datamerge/merge_records.hpp"
#include "qw/compose/compose.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/data_merge.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/item_copies.hpp"
#include "qw/engine/param_lists.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::commands::datamerge {
namespace {

using engine::CommandError;
using engine::CommandResult;
constexpr std::string_view kMerge = "data.merge";

CommandError invalid(std::string_view id, std::string message) {
  return engine::invalid_params_error_owned(id, std::move(message));
}

// (spread index, page index in it) of the document-wide page index.
std::optional<std::pair<std::size_t, std::size_t>> locate_page(const doc::Document& d, std::size_t index) {
  for (std::size_t s = 0; s < d.spreads.size(); ++s) {
    if (index < d.spreads[s]->pages.size()) return std::pair{s, index};
    index -= d.spreads[s]->pages.size();
  }
  return std::nullopt;
}

const doc::Page* first_page(const doc::Document& d) {
  for (const doc::SpreadHandle& s : d.spreads)
    if (!s->pages.empty()) return &s->pages.front();
  return nullptr;
}

// Gives the page at (spread, page in it) the template page's settings.
void copy_page_settings(doc::Document& d, std::pair<std::size_t, std::size_t> where, const doc::Page& from) {
  doc::Spread& spread = d.spreads[where.first].mut();
  doc::Page& page = spread.pages[where.second];
  const bool resized = std::abs(page.width - from.width) > 0.01 || std::abs(page.height - from.height) > 0.01;
  page.parent = from.parent;
  page.margins = from.margins;
  page.columns = from.columns;
  page.guides = from.guides;
  page.width = from.width;
  page.height = from.height;
  if (!resized) return;
  auto& pages = spread.pages;
  if (pages.size() == 2 && pages[0].side == doc::PageSide::kRight && pages[1].side == doc::PageSide::kLeft) {
    pages[1].x = 0;
    pages[0].x = pages[1].width;
    return;
  }
  double x = 0;
  for (doc::Page& p : pages) {
    p.x = x;
    x += p.width;
  }
}

// Pairs the ids of a template item and its copy, nested items included.
void pair_copied_ids(const doc::Item& from, const doc::Item& to, MergeIdMap& map) {
  map.items[from.id] = to.id;
  const auto* a = from.content.group();
  const auto* b = to.content.group();
  if (!a || !b) return;
  for (std::size_t i = 0; i < a->items.size() && i < b->items.size(); ++i)
    pair_copied_ids(*a->items[i], *b->items[i], map);
}

// Gives the copy of a template item, and what it refers to, new ids in the
// document being merged; the map records template ids and their copies.
void remap_copied_item(doc::Document& d, const doc::Document& templ, const doc::Item& from, doc::Item& item,
                       MergeIdMap& map, engine::StoryCopyTable& stories) {
  engine::renew_item_ids(d, templ, item, stories);
  pair_copied_ids(from, item, map);
  for (const auto& [old_story, new_story] : stories) map.stories[old_story] = new_story;
}

// A copy of the template item, moved by (dx, dy), with fresh ids and its
// own stories (frames of one story copied for a record share one copy), on
// top of the spread; the map records the template ids and their copies.
Result<void, CommandError> copy_item_into_spread(doc::Document& d, const doc::Document& templ, const doc::Item& from,
                                                 std::size_t spread, double dx, double dy, MergeIdMap& map,
                                                 engine::StoryCopyTable& stories) {
  doc::Item item = from;
  item.xf.e += dx;
  item.xf.f += dy;
  remap_copied_item(d, templ, from, item, map, stories);
  if (std::ranges::none_of(d.layers, [&](const doc::Layer& l) { return l.id == item.layer; }) && !d.layers.empty())
    item.layer = d.layers.front().id;
  auto added = doc::add_item_to_spread(d, doc::SpreadRef::doc(spread), std::move(item));
  if (!added) return fail(engine::command_error_from_doc_error(added.error()));
  return {};
}

struct MergeRun {
  const doc::Document& templ;
  doc::Document& merged;
  // The records to fill: the template's cached rows, read in place, or
  // the rows the parameters gave, which `given` holds so that each goes as
  // soon as it is filled.
  const std::vector<std::vector<std::string>>& records;
  std::vector<std::vector<std::string>>* given;
  FillContext context;
  std::vector<std::string> warnings;
  std::vector<MissingImage> missing;
  bool parent_warned = false;
  RunListPool runs;
  // Room in the story map for the stories of `copies` more copies of the
  // items at once: grown by doubling, it held up to twice its entries, and
  // both arrays while it moved.
  void reserve_record_stories(const std::vector<const doc::Item*>& copied, std::size_t copies) {
    std::set<StoryId> stories;
    for (const doc::Item* item : copied)
      doc::for_each_text_frame(*item, [&](const doc::Item&, const doc::TextFrame& f) { stories.insert(f.story); });
    merged.stories.reserve(merged.stories.size() + stories.size() * copies);
  }

  void fill_merge_record(std::size_t row, const MergeIdMap& map) {
    if (row >= records.size()) return;
    const auto number = static_cast<std::uint32_t>(std::min<std::size_t>(row + 1, UINT32_MAX));
    FillResult r = fill_template_record(merged, context, records[row], number, map);
    // A record is selected once at most: the cells of given rows go as soon
    // as they are filled, so the merged document grows into the room they
    // leave rather than beside all of them. The template's rows stay: the
    // template and the merged document share them.
    if (given) std::vector<std::string>().swap((*given)[row]);
    for (std::string& w : r.warnings) {
      if (w == "A parent-page placeholder was left unfilled.") {
        if (parent_warned) continue;
        parent_warned = true;
      }
      warnings.push_back(std::move(w));
    }
    for (MissingImage& m : r.missing) missing.push_back(std::move(m));
  }

  Result<void, CommandError> merge_one_record_per_page(const std::vector<std::size_t>& rows) {
    fill_merge_record(rows.front(), identity_merge_id_map(merged));
    if (rows.size() < 2) return {};
    const std::size_t template_pages = std::max<std::size_t>(doc::total_pages(templ), 1);
    const doc::Page* base = first_page(templ);
    std::vector<const doc::Page*> template_pages_list;
    for (const doc::SpreadHandle& s : templ.spreads)
      for (const doc::Page& p : s->pages) template_pages_list.push_back(&p);
    // The pages of every record after the first go in at once: inserting
    // them record by record laid out the whole document each time.
    const std::size_t first_new = doc::total_pages(merged);
    auto inserted = doc::insert_pages(merged, first_new == 0 ? 0 : first_new - 1, template_pages * (rows.size() - 1),
                                      base ? base->parent : std::nullopt);
    if (!inserted) return fail(engine::command_error_from_doc_error(inserted.error()));
    // (spread, page in it) of every page, as the insertion left them.
    std::vector<std::pair<std::size_t, std::size_t>> where;
    for (std::size_t s = 0; s < merged.spreads.size(); ++s)
      for (std::size_t i = 0; i < merged.spreads[s]->pages.size(); ++i) where.emplace_back(s, i);
    // The page of the template each of its items stands on, and that page's
    // x, found once for all the records rather than once a record.
    struct TemplateItem {
      const doc::Item* item;
      std::size_t page;
      double x;
    };
    std::vector<TemplateItem> items;
    std::size_t before = 0;
    for (const doc::SpreadHandle& spread : templ.spreads) {
      for (const doc::ItemRef& item : spread->items) {
        const Box b = doc::item_bounds(*item);
        const auto on = doc::spread_page_at_x(*spread, (b.x0 + b.x1) / 2);
        items.push_back({&*item, before + on.value_or(0), on ? spread->pages[*on].x : 0});
      }
      before += spread->pages.size();
    }
    std::vector<const doc::Item*> page_items;
    for (const TemplateItem& t : items) page_items.push_back(t.item);
    reserve_record_stories(page_items, rows.size() - 1);
    for (std::size_t k = 1; k < rows.size(); ++k) {
      const std::size_t p = first_new + (k - 1) * template_pages;
      for (std::size_t m = 0; m < template_pages_list.size(); ++m)
        if (p + m < where.size()) copy_page_settings(merged, where[p + m], *template_pages_list[m]);
      MergeIdMap map;
      engine::StoryCopyTable stories;
      for (const TemplateItem& t : items) {
        if (p + t.page >= where.size()) continue;
        const auto [target_spread, target_page] = where[p + t.page];
        const double dx = merged.spreads[target_spread]->pages[target_page].x - t.x;
        if (auto copied = copy_item_into_spread(merged, templ, *t.item, target_spread, dx, 0, map, stories); !copied)
          return copied;
      }
      fill_merge_record(rows[k], map);
    }
    return {};
  }

  Result<void, CommandError> merge_records_on_grid(const std::vector<std::size_t>& rows, const doc::MergeOptions& o) {
    const doc::Page* page = first_page(templ);
    const double width = page ? page->width : 612, height = page ? page->height : 792;
    const double x = page ? page->x : 0;
    std::vector<ItemId> cell_items;
    Box cell;
    for (const doc::SpreadHandle& spread : templ.spreads)
      for (const doc::ItemRef& item : spread->items) {
        const Box b = doc::item_bounds(*item);
        if (b.x0 < x + width && b.x1 > x && b.y0 < height && b.y1 > 0) {
          cell_items.push_back(item->id);
          cell = cell.united(b);
        }
      }
    GridInput in;
    in.left = cell.x0, in.top = cell.y0, in.right = cell.x1, in.bottom = cell.y1;
    in.page_width = width, in.page_height = height;
    std::copy(o.insets.begin(), o.insets.end(), in.insets);
    in.column_spacing = o.column_spacing, in.row_spacing = o.row_spacing;
    in.records = rows.size();
    in.rows_first = o.arrange != "columns";
    const RecordGrid grid = layout_record_grid(in);
    if (grid.one_per_page) warnings.push_back("Only one record fits on the page, so each record has its own page.");
    if (grid.pages > 1) {
      auto inserted = doc::insert_pages(merged, 0, grid.pages - 1, page ? page->parent : std::nullopt);
      if (!inserted) return fail(engine::command_error_from_doc_error(inserted.error()));
      if (page)
        for (std::size_t j = 1; j < grid.pages; ++j)
          if (auto where = locate_page(merged, j)) copy_page_settings(merged, *where, *page);
    }
    std::vector<const doc::Item*> cell_records;
    for (ItemId id : cell_items)
      if (auto item = doc::item_by_id(templ, id)) cell_records.push_back(&**item);
    reserve_record_stories(cell_records, rows.size() > 0 ? rows.size() - 1 : 0);
    for (const RecordSlot& slot : grid.slots) {
      if (slot.ordinal >= rows.size()) continue;
      if (slot.ordinal == 0 && slot.page == 0 && slot.column == 0 && slot.row == 0) {
        fill_merge_record(rows[0], identity_merge_id_map(merged));
        continue;
      }
      auto target = locate_page(merged, slot.page);
      if (!target) continue;
      const double dx = merged.spreads[target->first]->pages[target->second].x - x;
      MergeIdMap map;
      engine::StoryCopyTable stories;
      for (ItemId id : cell_items) {
        auto item = doc::item_by_id(templ, id);
        if (!item) continue;
        if (auto copied =
                copy_item_into_spread(merged, templ, **item, target->first, slot.dx + dx, slot.dy, map, stories);
            !copied)
          return copied;
      }
      fill_merge_record(rows[slot.ordinal], map);
    }
    return {};
  }
};

std::size_t count_overset_stories(const doc::Document& d) {
  // A merge makes a story a record, each composed on its own: they share
  // out among as many threads as the machine has (composing them is most of
  // a large merge's time), and one index of the document's items serves them
  // all (finding it again for each compared every spread of the document).
  const std::shared_ptr<const doc::ItemIndex> index = doc::item_index(d);
  const doc::SnapshotScope still(d);
  // The jobs take the story map's entries by position (a list of the
  // framed stories' ids was one more word a story).
  const auto& entries = d.stories.entries();
  constexpr std::size_t kStoriesAJob = 64;
  std::atomic<std::size_t> overset{0};
  run_on_threads((entries.size() + kStoriesAJob - 1) / kStoriesAJob, [&](std::size_t job) {
    std::size_t n = 0;
    for (std::size_t i = job * kStoriesAJob; i < std::min(entries.size(), (job + 1) * kStoriesAJob); ++i)
      if (!entries[i].second->frames.empty() && compose::compose_story(d, entries[i].first, {}, *index).overset) ++n;
    overset += n;
  }, usable_cores());
  return overset;
}

std::optional<std::string> source_folder(const doc::DataSource& s) { return folder_of_file(s.path); }

// What a shared record costs beyond its own bytes (its counts), and an
// entry of the document's story map.
constexpr std::uint64_t kRecordOverhead = 16;
constexpr std::uint64_t kMapEntryBytes = sizeof(doc::StoryMap::value_type);
// A list's own record (its pointers and counts) where it is shared.
constexpr std::uint64_t kListRecordBytes = 40;

// The bytes one copy of a template item takes in the merged document: its
// own record (the outline, the texts, the lists and the member records stay
// shared with the template), and each story it is the first frame of in this
// copy, whose text and runs the record's values make its own.
std::uint64_t item_copy_bytes(const doc::Document& templ, const doc::Item& item, std::set<StoryId>& stories,
                              int depth) {
  std::uint64_t bytes = sizeof(doc::Item) + kRecordOverhead + sizeof(doc::ItemRef);
  if (const auto* group = item.content.group()) {
    if (depth < doc::kMaxItemDepth)
      for (const doc::ItemRef& child : group->items) bytes += item_copy_bytes(templ, *child, stories, depth + 1);
  } else if (const doc::TextFrame* frame = item.content.text()) {
    bytes += sizeof(std::uint64_t);  // its place in the story's frame list
    if (stories.insert(frame->story).second) {
      // The story's record with its count (its frame list in place) and the
      // record of its runs.
      bytes += sizeof(doc::Story) + kRecordOverhead + kMapEntryBytes + kListRecordBytes;
      if (auto story = templ.stories.find(frame->story); story != templ.stories.end())
        bytes += text_heap_bytes(story->second->text.size()) + story->second->chars.size() * sizeof(doc::CharRun);
    }
  }
  return bytes;
}

}  // namespace

// A page to a spread, as pages without facing pages are.
std::uint64_t estimate_merged_bytes(const doc::Document& templ, std::uint64_t records, bool grid) {
  std::uint64_t record_bytes = 0;
  const doc::Page* page = first_page(templ);
  std::set<StoryId> stories;
  for (const doc::SpreadHandle& spread : templ.spreads)
    for (const doc::ItemRef& item : spread->items) {
      if (grid && page) {
        const Box b = doc::item_bounds(*item);
        if (!(b.x0 < page->x + page->width && b.x1 > page->x && b.y0 < page->height && b.y1 > 0)) continue;
      }
      record_bytes += item_copy_bytes(templ, *item, stories, 0);
    }
  const std::uint64_t page_bytes = sizeof(doc::Page) + sizeof(doc::Spread) + kRecordOverhead + sizeof(doc::SpreadHandle);
  record_bytes += page_bytes * (grid ? 1 : std::max<std::size_t>(doc::total_pages(templ), 1));
  return records > std::numeric_limits<std::uint64_t>::max() / std::max<std::uint64_t>(record_bytes, 1)
             ? std::numeric_limits<std::uint64_t>::max()
             : records * record_bytes;
}

std::uint64_t merge_memory_budget() {
  const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return std::uint64_t{4} << 30;
  return static_cast<std::uint64_t>(pages) / 2 * static_cast<std::uint64_t>(page_size);
}

std::optional<std::string> merge_memory_refusal(const doc::Document& templ, std::string_view source,
                                                std::uint64_t records, bool grid, std::uint64_t budget) {
  const std::uint64_t bytes = estimate_merged_bytes(templ, records, grid);
  if (bytes <= budget) return std::nullopt;
  constexpr std::uint64_t kMiB = 1048576;
  return fmt::format(
      "Merging the {} records of {} would take about {} MiB of memory, more than the {} MiB a merged document may "
      "take (half of this computer's memory); merge fewer records at a time",
      records, source.empty() ? std::string_view("the data source") : source, (bytes + kMiB - 1) / kMiB,
      budget / kMiB);
}

namespace {

// Whether the source file is still the one that was read: missing when it
// can't be looked at, modified when its size or time differs from the
// stored fingerprint (none stored: as read).
doc::SourceStatus check_source_fingerprint(const std::string& path, const std::optional<doc::Fingerprint>& stored) {
  const std::optional<doc::Fingerprint> now = engine::file_fingerprint(path);
  if (!now) return doc::SourceStatus::kMissing;
  if (stored && *stored != *now) return doc::SourceStatus::kModified;
  return doc::SourceStatus::kOk;
}

void record_source_status(engine::Engine& engine, doc::SourceStatus status) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot || slot->document->data_merge.sources.empty()) return;
  if (slot->document->data_merge.sources.front().status == status) return;
  doc::Document copy = *slot->document;
  copy.data_merge.sources.front().status = status;
  slot->document = std::make_shared<doc::Document>(std::move(copy));
  slot->generation = engine::saturating_add(slot->generation, 1);
}

}  // namespace

CommandResult cmd_data_merge(engine::Engine& engine, const engine::DeclaredView& view) {
  // Given at all, null too, the spread the merge once took is refused.
  if (view.has("spread") || view.given_as_null("spread"))
    return fail(invalid(kMerge, "the spread parameter has been removed"));
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const engine::DocumentRef templ_ref = slot->document;
  const doc::Document& templ = *templ_ref;
  MergeData data;
  std::vector<std::string> warnings;
  std::optional<doc::SourceStatus> status;
  // The template's own rows are read where they are, not copied.
  const std::vector<std::vector<std::string>>* records = &data.source.records;
  if (params_name_a_source(view)) {
    auto read = read_merge_data_param(view);
    if (!read) return fail(invalid(kMerge, std::move(read.error())));
    data = std::move(*read);
  } else {
    if (templ.data_merge.sources.empty()) return fail(invalid(kMerge, "select a data source or pass csv or rows"));
    const doc::DataSource& s = templ.data_merge.sources.front();
    data.source.fields = s.fields;
    records = &*s.rows;
    data.folder = source_folder(s);
    data.name = s.name;
    if (s.path) {
      status = check_source_fingerprint(*s.path, s.fingerprint);
      if (status == doc::SourceStatus::kMissing)
        warnings.push_back("The data file is missing. This merge used the cached rows.");
      else if (status == doc::SourceStatus::kModified)
        warnings.push_back("The data file changed since it was read. This merge used the cached rows.");
    }
  }
  doc::MergeOptions options = templ.data_merge.options;
  if (auto applied = apply_merge_option_params(options, view); !applied) return fail(invalid(kMerge, applied.error()));
  if (auto valid = validate_merge_options(options); !valid) return fail(invalid(kMerge, valid.error()));
  auto rows = select_merge_records(records->size(), options.records, options.one, options.range,
                                   options.limit);
  if (!rows) return fail(invalid(kMerge, std::move(rows.error())));
  const bool grid = options.per_page == "multiple";
  if (grid && (templ.settings.facing_pages || doc::total_pages(templ) != 1))
    return fail(invalid(kMerge, "multiple records on a page need one page with facing pages off"));
  // Refused before a copy is made: a merge too large for the machine would
  // otherwise run out of memory after minutes of work.
  if (auto refusal = merge_memory_refusal(templ, data.name, rows->size(), grid, merge_memory_budget()))
    return fail(CommandError::message(std::move(*refusal)));

  doc::Document merged = templ;
  const bool given = records == &data.source.records;
  MergeRun run{templ, merged, *records, given ? &data.source.records : nullptr, {}, std::move(warnings), {}, false, {}};
  run.context.fields = &data.source.fields;
  run.context.options = &options;
  run.context.source_folder = data.folder;
  run.context.document_folder = folder_of_file(slot->path);
  run.context.runs = &run.runs;
  auto done = grid ? run.merge_records_on_grid(*rows, options) : run.merge_one_record_per_page(*rows);
  if (!done) return fail(done.error());
  // Each new spread's item list was grown an item at a time: what it holds
  // in room beyond its items goes (a page of eleven items kept room for
  // sixteen).
  for (doc::SpreadHandle& spread : merged.spreads)
    if (!spread.is_shared() && spread->items.capacity() > spread->items.size()) spread.mut().items.shrink_to_fit();
  // Every record is in the merged document now: what is left of the source
  // is let go before its stories are composed, where it was held to the end.
  data = {};

  if (status) {
    record_source_status(engine, *status);
    if (!merged.data_merge.sources.empty()) merged.data_merge.sources.front().status = *status;
  }
  merged.data_merge.placeholders.clear();
  merged.title = fmt::format("{} merged", templ.title);
  const std::size_t pages = doc::total_pages(merged);
  const std::size_t overset = count_overset_stories(merged);
  json::Array missing, warning_list;
  for (const MissingImage& m : run.missing)
    missing.push_back(json::Value::object({{"record", m.record}, {"field", m.field}, {"path", m.path}}));
  for (std::string& w : run.warnings) warning_list.emplace_back(std::move(w));
  engine::add_document_slot(engine, engine::make_unsaved_document_slot(std::move(merged), std::nullopt));
  return json::Value::object({{"records", rows->size()},
                              {"pages", pages},
                              {"missingImages", json::Value(std::move(missing))},
                              {"oversetStories", overset},
                              {"warnings", json::Value(std::move(warning_list))}});
}

CommandResult cmd_data_preview(engine::Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "data.preview";
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::DataMerge& merge = slot->document->data_merge;
  if (merge.sources.empty()) return fail(invalid(kId, "select a data source"));
  const doc::DataSource& source = merge.sources.front();
  if (source.rows.empty()) return fail(invalid(kId, "no records"));
  std::uint64_t record = 1;
  if (const std::optional<std::uint64_t> n = params.integer<std::uint64_t>("record"))
    record = std::min<std::uint64_t>(*n, source.rows.size());
  const engine::DocumentRef base = slot->merge_preview_original ? *slot->merge_preview_original : slot->document;
  doc::Document filled = *base;
  FillContext context;
  context.fields = &source.fields;
  context.options = &base->data_merge.options;
  context.source_folder = source_folder(source);
  context.document_folder = folder_of_file(slot->path);
  const std::vector<std::string> cells = source.rows[record - 1];
  // The preview shows the record as filled, a missing image by its placeholder; the merge that makes the document
  // lists what was missing.
  (void)fill_template_record(filled, context, cells, static_cast<std::uint32_t>(record), identity_merge_id_map(filled));
  slot->merge_preview_original = base;
  slot->merge_preview_record = static_cast<std::uint32_t>(record);
  // A record that fills in nothing new leaves the document as it is: no
  // step to undo and nothing to save.
  if (!(filled == *slot->document)) {
    slot->document = std::make_shared<doc::Document>(std::move(filled));
    slot->generation = engine::saturating_add(slot->generation, 1);
  }
  return json::Value::object({{"record", record}});
}

CommandResult cmd_data_preview_stop(engine::Engine&, const engine::DeclaredView&) { return json::Value(); }

}  // namespace qw::commands::datamerge

namespace qw::commands {

namespace {

using T = engine::DeclaredType;
constexpr std::string_view kRecordModes[] = {"all", "one", "range"};
constexpr std::string_view kPerPage[] = {"single", "multiple"};
constexpr std::string_view kArrange[] = {"rows", "columns"};
constexpr std::string_view kFittings[] = {"none", "fitProportionally", "fillProportionally", "fitContentToFrame"};
// An option word not among its values is refused in the options' own words
// ("unknown perPage value \"many\"").
constexpr engine::ParamDecl kDataOptionMembers[] = {
    {.name = "records", .type = T::kString, .values = kRecordModes, .own_words = "unknown records value \"{}\""},
    // Record numbers start at 1: below it, refused in the record
    // selection's words.
    {.name = "one", .type = T::kInteger, .minimum = 1, .maximum = doc::kMaxMergeRecords,
     .own_words = "record {} is out of range"},
    {.name = "range", .type = T::kString, .length = engine::kNameLength},
    {.name = "perPage", .type = T::kString, .values = kPerPage, .own_words = "unknown perPage value \"{}\""},
    {.name = "arrange", .type = T::kString, .values = kArrange, .own_words = "unknown arrange value \"{}\""},
    {.name = "insets", .type = T::kArray, .minimum = 0, .maximum = engine::kMaxPageSide, .unit = "pt",
     .element = T::kNumber},
    {.name = "columnSpacing", .type = T::kNumber, .minimum = 0, .maximum = engine::kMaxPageSide, .unit = "pt"},
    {.name = "rowSpacing", .type = T::kNumber, .minimum = 0, .maximum = engine::kMaxPageSide, .unit = "pt"},
    {.name = "fitting", .type = T::kString, .values = kFittings, .own_words = "unknown fitting \"{}\""},
    {.name = "center", .type = T::kBool},
    {.name = "linkImages", .type = T::kBool},
    {.name = "limit", .type = T::kInteger, .minimum = 1, .maximum = doc::kMaxMergeRecords, .nullable = true,
     .own_words = "limit must be at least 1"},
};
const engine::ParamList kDataOptions{kDataOptionMembers};
constexpr std::string_view kDelimiters[] = {"comma", "tab", "semicolon"};
constexpr std::string_view kRoles[] = {"text", "image", "qr", "hyperlink"};
// A data source: a file by its path, or its bytes (base64) with its name;
// for a merge or a look at its fields, text (`csv`) or `rows` too, refused
// in the source reader's words when they are of another type or null. A
// delimiter and a role not among their words are refused in the handlers'.
constexpr engine::ParamDecl kSourceFileMembers[] = {
    {.name = "path", .type = T::kString},
    {.name = "bytes", .type = T::kString},
    {.name = "base64", .type = T::kString},
    {.name = "name", .type = T::kString, .length = engine::kNameLength},
    {.name = "delimiter", .type = T::kString, .values = kDelimiters, .own_words = "unknown delimiter \"{}\""},
    // A worksheet by its name as the workbook holds it, white space at its
    // ends and all; a spreadsheet names a sheet in at most 31 characters.
    {.name = "sheet", .type = T::kString, .length = {0, 31}},
};
const engine::ParamList kSourceSelect{kSourceFileMembers};
constexpr engine::ParamDecl kGivenSourceMembers[] = {
    {.name = "csv", .type = T::kString, .fault_words = "csv must be a string", .refuses_null = true},
    {.name = "rows", .type = T::kArray, .fault_words = "rows must be an array", .refuses_null = true},
};
constexpr auto kFieldsMembers = engine::joined<kGivenSourceMembers, kSourceFileMembers>();
const engine::ParamList kFields{kFieldsMembers};
// The spread a merge once took is refused in the handler's words.
constexpr engine::ParamDecl kRemovedSpread[] = {
    {.name = "spread", .type = T::kAny, .nullable = true, .own_check = true},
};
constexpr auto kMergeMembers = engine::joined<kFieldsMembers, kDataOptionMembers, kRemovedSpread>();
const engine::ParamList kMergeCall{kMergeMembers};
const engine::ParamDecl kPlaceholderAddMembers[] = {
    {.name = "field", .type = T::kString, .required = true, .length = engine::kNameLength},
    {.name = "role", .type = T::kString, .values = kRoles, .own_words = "unknown role \"{}\""},
    {.name = "story", .type = T::kInteger, .minimum = 0},
    {.name = "at", .type = T::kInteger, .minimum = 0},
    {.name = "end", .type = T::kInteger, .minimum = 0},
    {.name = "item", .type = T::kInteger, .minimum = 0},
};
const engine::ParamList kPlaceholderAdd{kPlaceholderAddMembers};
const engine::ParamDecl kPlaceholderRemoveMembers[] = {
    {.name = "id", .type = T::kInteger, .required = true, .minimum = 0},
};
const engine::ParamList kPlaceholderRemove{kPlaceholderRemoveMembers};
// A record before the source's first or past its last is that one.
const engine::ParamDecl kPreviewMembers[] = {
    {.name = "record", .type = T::kInteger, .minimum = 1, .maximum = doc::kMaxMergeRecords, .fallback = "1",
     .clamp = engine::Clamp::kBoth},
};
const engine::ParamList kPreview{kPreviewMembers};

}  // namespace

std::vector<engine::CommandDescriptor> data_merge_commands() {
  using engine::require_document;
  using namespace datamerge;
  return {
      {std::nullopt, "data.source.select", "Select Data Source\u2026", {},
       "{path | bytes|base64, name, delimiter?: comma|tab|semicolon, sheet?} \u2192 {fields, records, warnings}",
       require_document, cmd_data_source_select, true, true, "name", &kSourceSelect},
      {std::nullopt, "data.source.update", "Update Data Source", {}, "{} \u2192 re-read the linked file",
       require_document, cmd_data_source_update, true, true, {}, &engine::kNoParams},
      {std::nullopt, "data.source.remove", "Remove Data Source", {}, "{} \u2192 drop the source; placeholders stay",
       require_document, cmd_data_source_remove, true, true, {}, &engine::kNoParams},
      {std::nullopt, "data.fields", "Data Fields", {},
       "{csv? | rows? | path? | bytes?, name?} \u2192 [{name, kind, uses}]; no params reads the linked source and does "
       "not attach one",
       require_document, cmd_data_fields, false, false, {}, &kFields},
      {std::nullopt, "data.placeholder.add", "Insert Field", {},
       "{field, role?: text|image|qr|hyperlink, story?, at?, end?, item?} \u2192 {id}", require_document,
       cmd_data_placeholder_add, true, true, {}, &kPlaceholderAdd},
      {std::nullopt, "data.placeholder.remove", "Remove Field", {}, "{id}", require_document,
       cmd_data_placeholder_remove, true, true, {}, &kPlaceholderRemove},
      {std::nullopt, "data.options", "Data Merge Options", {},
       "{records?, one?, range?, perPage?, arrange?, insets?, columnSpacing?, rowSpacing?, fitting?, center?, "
       "linkImages?, limit?}",
       require_document, cmd_data_options, true, true, {}, &kDataOptions},
      {std::nullopt, "data.preview", "Preview Record", {},
       "{record?: n} \u2192 fill the template with that record (session only)", require_document, cmd_data_preview,
       false, false, {}, &kPreview, {.keeps_merge_preview = true}},
      {std::nullopt, "data.preview.stop", "Stop Preview", {}, "{} \u2192 restore the unfilled template",
       require_document, cmd_data_preview_stop, true, false, {}, &engine::kNoParams},
      {std::nullopt, "data.merge", "Create Merged Document\u2026", {},
       "{csv? | rows? | path? | bytes?, name?, records?, one?, range?, perPage?, arrange?, insets?, columnSpacing?, "
       "rowSpacing?, fitting?, center?, linkImages?, limit?} \u2192 {records, pages, missingImages, oversetStories, "
       "warnings}",
       require_document, cmd_data_merge, true, true, {}, &kMergeCall},
  };
}

}  // namespace qw::commands
