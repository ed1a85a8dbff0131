#pragma once
// The document records that commands take from their parameters and
// return in their results, as JSON values: one named reader or writer per
// record, all on the records' one JSON form. Writers give every key of the
// record (a command result lists them in byte order of their keys) and
// cannot fail; readers take the object or the array form and give the
// record or the reader's one-line error, without a position.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/interactive.hpp"
#include "qw/doc/layer.hpp"
#include "qw/doc/long_document.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/settings.hpp"
#include "qw/doc/styles.hpp"

namespace qw::doc {

// ---- records of the query commands ----
json::Value layer_to_value(const Layer& layer);
// {tag, class}: how a style is tagged on export.
json::Value export_tag_to_value(const ExportTag& tag);
// {name, definition}.
json::Value xref_format_to_value(const XrefFormat& format);
// {name, intent, width, height, units}, the enumerations by their names.
json::Value document_preset_to_value(const DocumentPreset& preset);

// One problem found by the preflight check.
struct PreflightIssue {
  std::string severity;  // "error" or "warning"
  std::string kind;      // the check that failed
  std::string message;
  std::optional<std::uint64_t> item;  // the page item concerned
  std::optional<std::uint64_t> page;  // the page concerned
  bool operator==(const PreflightIssue&) const = default;
};
// severity, kind and message; item and page only when present.
json::Value preflight_issue_to_value(const PreflightIssue& issue);
// {errors, issues, warnings}: the issues of severity "error" are counted
// as errors, every other one as a warning.
json::Value preflight_result_to_value(const std::vector<PreflightIssue>& issues);

Res<std::vector<TocEntry>> toc_entries_from_array(json::Value value);


}  // namespace qw::doc
