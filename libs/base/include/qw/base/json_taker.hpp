#pragma once
// Parsing a long text whose objects read ahead on threads are taken over
// as they are read, on the thread that read each, so that a caller can make
// its own records of them there and let their values go at once (a long
// document's spreads).
#include <cstddef>
#include <optional>
#include <string_view>

#include "qw/base/json.hpp"

namespace qw::json {

// The objects taken are the elements of lists read ahead whose '{' stands
// in [from, to), numbered from 0 in text order (a long object member read
// ahead beside them is never taken). In the tree each stands as
// taken_object_mark(n), a string no text can hold, wherever the reading in
// turn took it; an object read ahead that failed, or that the reading in
// turn did not take, is read in turn and stands in the tree as read.
class ObjectTaker {
 public:
  virtual ~ObjectTaker() = default;
  // Once, before any is read: how many objects read ahead stand there.
  virtual void expect(std::size_t count) = 0;
  // The n-th object, read whole.
  virtual void take(std::size_t n, Value value) = 0;
  // The n-th object read from the text by the taker itself, from its '{'
  // at `start`, on the thread that reads it ahead and in place of its
  // value: the byte after its '}', which must not pass `stop` (where the
  // next object read ahead starts), or nothing when it did not read it,
  // whose value is then read and given to take. The text must read as the
  // reading's own would read it there (see json::Cursor).
  virtual std::optional<std::size_t> take_text(std::size_t /*n*/, std::string_view /*text*/, std::size_t /*start*/,
                                               std::size_t /*stop*/) {
    return std::nullopt;
  }

  std::size_t from = 0;
  std::size_t to = 0;
  // Instead of `to` given, the end of the list that `from` opens, found by
  // the reading's own look through the text for the objects to read ahead:
  // `to` becomes the first line after `from` that closes a list of the
  // top-level object ("\n  ]" in the writer's layout), or `from` when the
  // text has none (nothing taken). It saves a look of its own through a
  // long text.
  bool to_end_of_list = false;

  // Also offered, numbered after the list's objects in text order: the
  // objects that are the values of the members, a member a line at four
  // spaces in the writer's layout, of the object between `members_from`
  // and `members_to` (a document's stories); none when `members_to` is not
  // past `members_from`.
  std::size_t members_from = 0;
  std::size_t members_to = 0;
  // Once, after expect and before any is read: how many of those stand
  // there.
  virtual void expect_members(std::size_t /*count*/) {}
};

// The mark of the n-th object taken, and the number a value marks.
Value taken_object_mark(std::size_t n);
std::optional<std::size_t> taken_object_number(const Value& v);

// parse_text with the objects read ahead handed to `taker`: whether the
// reading succeeds, its error and its budget are those without a taker.
Result<Value, ParseError> parse_text_taking(std::string_view text, const ParseOptions& options, ObjectTaker& taker);

}  // namespace qw::json
