#pragma once
// Shared pieces of the IDML import tests: content elements parsed from a
// snippet of designmap XML and run through the import steps.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "import_context.hpp"

namespace qw::idml::testing {

inline IdmlElement element(std::string_view xml) {
  auto root = read_idml_xml(xml);
  EXPECT_TRUE(root) << root.error().message;
  return root ? std::move(*root) : IdmlElement{};
}

inline std::vector<IdmlElement> contents(std::string_view xml) {
  const IdmlElement root = element("<Document>" + std::string(xml) + "</Document>");
  std::vector<IdmlElement> out;
  for (const IdmlElement* e : root.elements()) out.push_back(*e);
  return out;
}

inline IdmlImportContext imported(std::string_view xml, LinkReader links = {}) {
  IdmlImportContext ctx = new_import_context(std::move(links));
  import_designmap_contents(ctx, contents(xml));
  return ctx;
}

// The one story of the context whose IDML Self is given.
inline const doc::Story& story(const IdmlImportContext& ctx, const std::string& self) {
  return *ctx.stories.at(StoryId{ctx.story_ids.at(self)});
}

inline std::string u8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace qw::idml::testing
