#pragma once
// East Asian typesetting definitions of a document: composite fonts and
// mojikumi (character spacing) tables. Kinsoku sets are in text_enums.hpp.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qw::doc {

// One entry of a composite font; an entry with no characters is the base
// entry. Sizes, scales and the baseline shift are fractions (1 = 100 %).
struct CompositeFontEntry {
  static constexpr std::string_view kRecordName = "struct CompositeFontEntry";
  std::string name;
  std::string characters;
  std::string family;
  std::string style = "Regular";
  double relative_size = 1;
  double horizontal_scale = 1;
  double vertical_scale = 1;
  double baseline_shift = 0;
  bool scale_option = true;
  bool operator==(const CompositeFontEntry&) const = default;
};

struct CompositeFont {
  static constexpr std::string_view kRecordName = "struct CompositeFont";
  std::string name;
  std::vector<CompositeFontEntry> entries;
  bool operator==(const CompositeFont&) const = default;
};

// One spacing rule between two character classes.
struct MojikumiAki {
  static constexpr std::string_view kRecordName = "struct MojikumiAki";
  std::int16_t target_class = 0;
  std::int16_t side_class = 0;
  bool after = false;  // the side class follows the target class
  double minimum = 0;
  double desired = 0;
  double maximum = 0;
  std::int16_t priority = 0;
  bool does_not_float = false;
  bool operator==(const MojikumiAki&) const = default;
};

struct MojikumiTable {
  static constexpr std::string_view kRecordName = "struct MojikumiTable";
  std::string name;
  std::string based_on;  // empty for none
  std::vector<MojikumiAki> overrides;
  bool operator==(const MojikumiTable&) const = default;
};

}  // namespace qw::doc
