#pragma once
// The error of the document model. The command engine turns every DocError
// into a command error carrying the same text.
#include <cstdint>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "qw/base/ids.hpp"
#include "qw/base/result.hpp"

namespace qw::doc {

struct DocError {
  struct NoSuchItem {
    ItemId id;
    bool operator==(const NoSuchItem&) const = default;
  };
  struct NoSuchStory {
    StoryId id;
    bool operator==(const NoSuchStory&) const = default;
  };
  struct NoSuchPage {
    std::uint64_t index = 0;
    bool operator==(const NoSuchPage&) const = default;
  };
  struct NoSuchLayer {
    LayerId id;
    bool operator==(const NoSuchLayer&) const = default;
  };
  struct Message {
    std::string text;
    bool operator==(const Message&) const = default;
  };
  std::variant<NoSuchItem, NoSuchStory, NoSuchPage, NoSuchLayer, Message> value;

  static DocError no_such_item(ItemId id) { return {NoSuchItem{id}}; }
  static DocError no_such_story(StoryId id) { return {NoSuchStory{id}}; }
  static DocError no_such_page(std::uint64_t index) { return {NoSuchPage{index}}; }
  static DocError message(std::string text) { return {Message{std::move(text)}}; }

  // "no such item i12", "no such story s3", "no such page 7",
  // "no such layer l2", or a message's own text.
  std::string text() const;

  bool operator==(const DocError&) const = default;
};

template <class T>
using DocResult = Result<T, DocError>;
using DocStatus = Result<void, DocError>;

inline std::unexpected<DocError> doc_fail(DocError e) { return std::unexpected<DocError>(std::move(e)); }

}  // namespace qw::doc

template <>
struct fmt::formatter<qw::doc::DocError> : fmt::formatter<std::string> {
  auto format(const qw::doc::DocError& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string>::format(e.text(), ctx);
  }
};
