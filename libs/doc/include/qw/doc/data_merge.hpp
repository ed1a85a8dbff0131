#pragma once
// The data-merge set-up of a document: the selected data sources with their
// fields and a cached copy of their rows, the placeholders that bind data
// fields to story text or frames, and the merge options.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qw/base/ids.hpp"
#include "qw/base/shared.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::doc {

enum class Delimiter : std::uint8_t { kComma, kTab, kSemicolon };
QW_DOC_ENUM_NAMES(Delimiter, "comma", "tab", "semicolon");

enum class SourceStatus : std::uint8_t { kOk, kMissing, kModified };
QW_DOC_ENUM_NAMES(SourceStatus, "ok", "missing", "modified");

enum class DataFieldKind : std::uint8_t { kText, kImage, kQr };
QW_DOC_ENUM_NAMES(DataFieldKind, "text", "image", "qr");

enum class PlaceholderRole : std::uint8_t { kText, kImage, kQr, kHyperlink };
QW_DOC_ENUM_NAMES(PlaceholderRole, "text", "image", "qr", "hyperlink");

// Size and modification time of a data file when it was read.
struct Fingerprint {
  static constexpr std::string_view kRecordName = "struct Fingerprint";
  std::uint64_t size = 0;
  std::int64_t mtime = 0;  // whole seconds since 1970-01-01 UTC
  bool operator==(const Fingerprint&) const = default;
};

struct DataField {
  static constexpr std::string_view kRecordName = "struct DataField";
  std::string name;
  DataFieldKind kind = DataFieldKind::kText;
  bool operator==(const DataField&) const = default;
};

struct DataSource {
  static constexpr std::string_view kRecordName = "struct DataSource";
  std::uint64_t id = 0;
  std::optional<std::string> path;
  std::optional<std::string> relative_path;  // relative to the document's folder
  std::string name;
  Delimiter delimiter = Delimiter::kComma;
  std::optional<std::string> sheet;  // worksheet of a spreadsheet source
  std::vector<DataField> fields;     // in column order
  // The cached rows, shared by the document's snapshots (every undo step,
  // the merged document) until the source is read again: copied with each
  // snapshot, 100,000 rows cost a copy of the whole data per edit.
  qw::SharedValue<std::vector<std::vector<std::string>>> rows;
  std::optional<Fingerprint> fingerprint;
  SourceStatus status = SourceStatus::kOk;
  std::vector<std::string> warnings;
  bool operator==(const DataSource&) const = default;
};

enum class PlaceholderAnchorKind : std::uint8_t { kText, kItem };
QW_DOC_ENUM_NAMES(PlaceholderAnchorKind, "text", "item");

// Where a placeholder sits: a range of a story's text, or a frame.
struct PlaceholderAnchor {
  static constexpr std::string_view kRecordName = "internally tagged enum PlaceholderAnchor";
  struct Text {
    static constexpr std::string_view kRecordName = "struct variant PlaceholderAnchor::Text";
    // No initialisers: a nested member initialiser would keep the variant
    // from being default-constructible; the variant value-initialises them.
    StoryId story;
    std::uint64_t start;
    std::uint64_t end;
    bool operator==(const Text&) const = default;
  };
  struct Item {
    static constexpr std::string_view kRecordName = "struct variant PlaceholderAnchor::Item";
    ItemId id;
    bool operator==(const Item&) const = default;
  };
  std::variant<Text, Item> value;

  PlaceholderAnchorKind kind() const { return static_cast<PlaceholderAnchorKind>(value.index()); }
  bool operator==(const PlaceholderAnchor&) const = default;
};

struct Placeholder {
  static constexpr std::string_view kRecordName = "struct Placeholder";
  std::uint64_t id = 0;
  std::uint64_t source_id = 0;
  std::string field;
  PlaceholderRole role = PlaceholderRole::kText;
  PlaceholderAnchor anchor;
  bool operator==(const Placeholder&) const = default;
};

// The most records a merge numbers (a record number, a limit).
inline constexpr double kMaxMergeRecords = 1000000;

// The initialisers are the default merge options.
struct MergeOptions {
  static constexpr std::string_view kRecordName = "struct MergeOptions";
  std::string records = "all";  // "all", "one" or "range"
  std::uint32_t one = 1;        // the record merged with "one"
  std::string range;            // the records merged with "range"
  std::string per_page = "single";  // "single" or "multiple"
  std::string arrange = "rows";     // "rows" or "columns"
  std::array<double, 4> insets{36, 36, 36, 36};
  double column_spacing = 0;
  double row_spacing = 0;
  std::string fitting = "fitProportionally";
  bool center = false;
  bool link_images = true;
  std::optional<std::uint32_t> limit;  // none: no limit
  bool operator==(const MergeOptions&) const = default;
};

struct DataMerge {
  static constexpr std::string_view kRecordName = "struct DataMerge";
  std::vector<DataSource> sources;
  std::vector<Placeholder> placeholders;
  MergeOptions options;
  bool operator==(const DataMerge&) const = default;
};

// Records "all", one record per page, rows first, fitted proportionally.
MergeOptions default_merge_options();
// Whether the options equal the default merge options (the writer then
// leaves them out).
bool merge_options_is_default(const MergeOptions& options);

}  // namespace qw::doc
