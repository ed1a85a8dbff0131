#pragma once
// What a font face offers of OpenType features: the feature tags of its
// substitution and positioning tables and the names of its stylistic sets.
#include <map>
#include <set>
#include <string>

struct hb_face_t;

namespace qw::commands {

struct FeatureCatalog {
  std::set<std::string> tags;                // four-character tags, GSUB and GPOS together
  std::map<unsigned, std::string> set_names;  // stylistic set 1 to 20 → its name in the name table
  bool operator==(const FeatureCatalog&) const = default;
};

// Read from the face's GSUB, GPOS and name tables; a table the face lacks
// adds nothing, and the first name found for a set wins.
FeatureCatalog face_feature_catalog(hb_face_t* face);

}  // namespace qw::commands
