#include "qw/doc/record_ranges.hpp"

#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "qw/base/json_codec.hpp"
#include "qw/doc/attr_ranges.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/data_merge_json.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/item_json.hpp"
#include "qw/doc/notes_json.hpp"
#include "qw/doc/spread_json.hpp"
#include "qw/doc/story_json.hpp"
#include "qw/doc/swatch_json.hpp"
#include "qw/doc/table_json.hpp"
#include "record_ranges_internal.hpp"

namespace qw::doc {
namespace {

constexpr int kMaxRecordDepth = 16;

void collect_numbers(const json::Value& v, const std::string& path, int depth,
                     std::vector<std::pair<std::string, json::Value>>& out) {
  if (depth > kMaxRecordDepth) return;
  if (v.is_number()) {
    out.emplace_back(path, v);
  } else if (const json::Object* o = v.as_object()) {
    for (const json::Member& m : *o) collect_numbers(m.value, path.empty() ? m.key : path + "." + m.key, depth + 1, out);
  } else if (const json::Array* a = v.as_array()) {
    // The numbers of an array stand under its own path; the members of
    // its records under "{path}[]".
    for (const json::Value& e : *a) collect_numbers(e, e.is_object() ? path + "[]" : path, depth + 1, out);
  }
}

const FieldRange* range_at(const RecordRanges& ranges, std::string_view path) {
  for (const FieldRange& f : ranges.fields)
    if (f.key == path) return &f;
  return nullptr;
}

void walk_items(const ItemRef& item, int depth, std::set<std::string>& out) {
  if (depth > kMaxItemDepth) return;
  if (const TextFrame* frame = item->content.text())
    if (auto fault = record_range_fault(kTextFrameOptionsRanges, json::to_value(frame->options)))
      out.insert(fmt::format("text frame {}: {}", item->id.value, *fault));
  if (const auto* group = item->content.group())
    for (const ItemRef& child : group->items) walk_items(child, depth + 1, out);
}

}  // namespace

std::span<const RecordRanges* const> stored_record_ranges() {
  static const RecordRanges* const kAll[] = {&kTextFrameOptionsRanges, &kSectionRanges,          &kColorRanges,
                                             &kTableOptionsRanges,     &kFootnoteOptionsRanges,  &kEndnoteOptionsRanges,
                                             &kMergeOptionsRanges};
  return kAll;
}

std::vector<std::pair<std::string, json::Value>> record_numbers(const json::Value& record) {
  std::vector<std::pair<std::string, json::Value>> out;
  collect_numbers(record, "", 0, out);
  return out;
}

std::optional<std::string> record_range_fault(const RecordRanges& ranges, const json::Value& record) {
  for (const auto& [path, value] : record_numbers(record)) {
    const FieldRange* range = range_at(ranges, path);
    if (!range) continue;
    const double n = value.get_f64().value_or(0);
    if (std::isfinite(n) && n >= range->minimum && n <= range->maximum) continue;
    return fmt::format("{} {} is outside {}..{}", path, json::to_compact(value).value_or("?"), range->minimum,
                       range->maximum);
  }
  return std::nullopt;
}

std::set<std::string> document_range_faults(const Document& d) {
  std::set<std::string> out;
  auto para = [&](const std::string& where, const ParaAttrs& a) {
    if (std::optional<std::string> why = para_attrs_out_of_range(a)) out.insert(where + ": " + *why);
  };
  auto chars = [&](const std::string& where, const CharAttrs& a) {
    if (std::optional<std::string> why = char_attrs_out_of_range(a)) out.insert(where + ": " + *why);
  };
  auto record = [&](const std::string& where, const RecordRanges& ranges, const json::Value& value) {
    if (std::optional<std::string> why = record_range_fault(ranges, value)) out.insert(where + ": " + *why);
  };
  for (const auto& [id, story] : d.stories) {
    const std::string where = fmt::format("story {}", id.value);
    for (const ParaFormat& p : story->paras) {
      para(where, p.para);
      chars(where, p.chars);
    }
    for (const CharRun& r : story->chars) chars(where, r.format->over);
    for (const auto& [table_id, table] : story->tables)
      record(fmt::format("{}, table {}", where, table_id), kTableOptionsRanges, table_options_to_value(table->options));
  }
  for (const auto& s : d.styles->paragraph) {
    para("paragraph style " + s.name, s.para);
    chars("paragraph style " + s.name, s.chars);
  }
  for (const auto& s : d.styles->character) chars("character style " + s.name, s.chars);
  for (const auto* list : {&d.spreads, &d.parents})
    for (const SpreadHandle& spread : *list)
      for (const ItemRef& item : spread->items) walk_items(item, 0, out);
  for (const Swatch& s : d.swatches)
    if (const auto* value = std::get_if<color::SwatchColor>(&s.value.value))
      record("swatch " + s.name, kColorRanges, json::to_value(value->color));
  for (const Section& s : d.sections) record(fmt::format("section at {}", s.start), kSectionRanges, json::to_value(s));
  record("footnote options", kFootnoteOptionsRanges, footnote_options_to_value(d.footnote_options));
  record("endnote options", kEndnoteOptionsRanges, endnote_options_to_value(d.endnote_options));
  record("data merge options", kMergeOptionsRanges, json::to_value(d.data_merge.options));
  return out;
}

}  // namespace qw::doc
