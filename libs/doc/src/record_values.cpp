/*
 * Converts single document records to json::Value and back. Most functions pass straight to
 * json::to_value or json::decode, so the stored shape is set by the type's own codec and a change
 * of shape belongs there. Page presets and preflight reports are put together by hand, with their
 * keys spelled out below. Nothing here keeps state between calls, and a value that does not decode
 * is reported through the returned Res.
 */
#include "qw/doc/record_values.hpp"

#include <cmath>

#include "qw/base/json_codec.hpp"
#include "qw/doc/document_records_json.hpp"
#include "qw/doc/interactive_json.hpp"
#include "qw/doc/notes_json.hpp"
#include "qw/doc/settings_json.hpp"
#include "qw/doc/styles_sheet_json.hpp"

namespace qw::doc {

json::Value layer_to_value(const Layer& layer) { return json::to_value(layer); }
json::Value condition_to_value(const Condition& condition) { return json::to_value(condition); }
json::Value xml_tag_to_value(const XmlTag& tag) { return json::to_value(tag); }
json::Value article_to_value(const Article& article) { return json::to_value(article); }
json::Value hyperlink_to_value(const Hyperlink& hyperlink) { return json::to_value(hyperlink); }
json::Value export_tag_to_value(const ExportTag& tag) { return json::to_value(tag); }
json::Value xref_format_to_value(const XrefFormat& format) { return json::to_value(format); }

namespace {
// JSON has no notation for NaN or infinity, so a number that is not finite gives way to a default
// json::Value: 612.5 stays 612.5, while NaN does not reach the output.
json::Value number_or_null(double x) { return std::isfinite(x) ? json::Value(x) : json::Value(); }
}  // namespace

// Both sizes go through number_or_null, so a preset whose size is not finite still has its "width"
// and "height" keys.
json::Value document_preset_to_value(const PagePreset& preset) {
  return json::Value::object({{"name", preset.name},
                              {"intent", json::to_value(preset.intent)},
                              {"width", number_or_null(preset.width)},
                              {"height", number_or_null(preset.height)},
                              {"units", json::to_value(preset.unit)}});
}

json::Value preflight_issue_to_value(const PreflightIssue& issue) {
  json::Value v = json::Value::object(
      {{"severity", issue.severity}, {"kind", issue.kind}, {"message", issue.message}});
  // The optional members are read only when set. An issue without an item or page lacks the key
  // altogether, so a reader must test for the key first.
  if (issue.item) v.set("item", *issue.item);
  if (issue.page) v.set("page", *issue.page);
  return v;
}

json::Value preflight_result_to_value(const std::vector<PreflightIssue>& issues) {
  std::uint64_t errors = 0;
  json::Array rows;
  rows.reserve(issues.size());
  for (const PreflightIssue& issue : issues) {
    // The match is exact: any severity other than "error" counts as a warning in the totals below.
    if (issue.severity == "error") ++errors;
    rows.push_back(preflight_issue_to_value(issue));
  }
  // Errors can't exceed the number of issues, so the unsigned subtraction doesn't wrap. Three
  // issues of which one is an "error" give errors 1 and warnings 2; an empty list gives 0 and 0.
  return json::Value::object({{"errors", errors},
                              {"warnings", static_cast<std::uint64_t>(issues.size()) - errors},
                              {"issues", json::Value(std::move(rows))}});
}

json::Value baseline_grid_to_value(const BaselineGrid& grid) { return json::to_value(grid); }
json::Value document_grid_to_value(const DocumentGrid& grid) { return json::to_value(grid); }
json::Value advanced_type_to_value(const AdvancedType& advanced) { return json::to_value(advanced); }
json::Value numbered_list_to_value(const NumberedList& list) { return json::to_value(list); }
// The decoders take their value by value and move it on, so a caller that is done with its tree
// can move it in and spare a copy.
Res<BaselineGrid> baseline_grid_from_value(json::Value value) { return json::decode<BaselineGrid>(std::move(value)); }
Res<DocumentGrid> document_grid_from_value(json::Value value) { return json::decode<DocumentGrid>(std::move(value)); }
Res<AdvancedType> advanced_type_from_value(json::Value value) { return json::decode<AdvancedType>(std::move(value)); }
Res<NumberedList> numbered_list_from_value(json::Value value) { return json::decode<NumberedList>(std::move(value)); }
Res<TocEntry> toc_entry_from_value(json::Value value) { return json::decode<TocEntry>(std::move(value)); }
// The list is decoded in one call, so the Res speaks for the whole list and not for single
// entries.
Res<std::vector<NumberedList>> numbered_lists_from_array(json::Value value) {
  return json::decode<std::vector<NumberedList>>(std::move(value));
}
Res<std::vector<TocEntry>> toc_entries_from_array(json::Value value) {
  return json::decode<std::vector<TocEntry>>(std::move(value));
}
Res<GridRelative> grid_relative_from_value(json::Value value) { return json::decode<GridRelative>(std::move(value)); }
Res<TocPageNumber> toc_page_number_from_value(json::Value value) {
  return json::decode<TocPageNumber>(std::move(value));
}

json::Value blend_space_to_value(BlendSpace space) { return json::to_value(space); }
Res<BlendSpace> blend_space_from_value(json::Value value) { return json::decode<BlendSpace>(std::move(value)); }
json::Value intent_to_value(Intent intent) { return json::to_value(intent); }
Res<Intent> intent_from_value(json::Value value) { return json::decode<Intent>(std::move(value)); }

}  // namespace qw::doc
