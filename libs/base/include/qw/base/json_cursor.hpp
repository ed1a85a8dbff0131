#pragma once
// A pull reader over a JSON text: the records of a long document are read
// from its bytes member by member, without the value tree in between. It
// takes the text as json::parse does (the same grammar, string and number
// reading, nesting bound and tree budget for the values it gives whole) but
// keeps no error text: a reading that fails only says so, and the caller
// reads the text again through the tree for the message and its position.
//
//   json::Cursor c(text, at);
//   if (c.begin_object())
//     for (std::string_view key; c.next_member(key);)
//       if (key == "id") c.value(v); else c.skip();
//   if (c.failed()) ...  // read the tree instead
//
// After the first failure every call fails.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"

namespace qw::json {

class Cursor {
 public:
  // Reads from byte `at`, which stands `depth` levels deep (as the reader
  // of the whole text would count them: a document's spread stands at 2).
  explicit Cursor(std::string_view text, std::size_t at = 0, std::size_t depth = 0);
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  bool failed() const { return failed_; }
  // The byte after the last one taken.
  std::size_t position() const;

  // The first byte of the next value (white space passed over), 0 at the
  // end of the text or after a failure.
  char peek();

  // Opens the object or list the next value is; false (a failure) for any
  // other value.
  bool begin_object();
  bool begin_array();
  // The next member of the innermost open object, its key given and the
  // reading standing at its value; false at the object's end (closed) or
  // on a failure. The key stays valid until the next call.
  bool next_member(std::string_view& key);
  // Whether another element of the innermost open list follows (the reading
  // standing at it); false at the list's end (closed) or on a failure.
  bool next_element();

  // The next value whole, as a tree (within the parser's tree budget).
  bool value(Value& out);
  // The next value, a number, as Value::get_f64 gives it.
  bool number(double& out);
  // Takes a null if one stands next: true when it did.
  bool null();
  // Passes over the next value, checked as it is read.
  bool skip();

 private:
  struct Reader;
  std::unique_ptr<Reader> reader_;
  bool failed_ = false;
};

}  // namespace qw::json
