/*
 * Turns the error held in a DocError's variant into message text.
 */
#include "qw/doc/doc_error.hpp"

#include <fmt/format.h>

namespace qw::doc {

std::string DocError::text() const {
  // std::visit needs a call for each alternative, so a new error type does not compile until it is
  // handled here. Message passes its own text through.
  struct Visitor {
    std::string operator()(const NoSuchItem& e) const { return fmt::format("no such item {}", e.id); }
    std::string operator()(const NoSuchStory& e) const {
      return fmt::format("no such story {}", e.id);
    }
    std::string operator()(const NoSuchPage& e) const {
      return fmt::format("no such page {}", e.index);
    }
    std::string operator()(const NoSuchLayer& e) const {
      return fmt::format("no such layer {}", e.id);
    }
    std::string operator()(const Message& e) const { return e.text; }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace qw::doc
