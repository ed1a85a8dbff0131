#include "qw/doc/library_json.hpp"

#include <algorithm>
#include <functional>
#include <vector>

#include <fmt/format.h>

#include "qw/base/fault.hpp"

namespace qw::doc {

namespace j = qw::json;

const j::Record<LibraryItem>& describe_json(j::Of<LibraryItem>) {
  using R = LibraryItem;
  static const auto r = j::Record<R>("LibraryItem")
                            .field("name", &R::name)
                            .field("description", &R::description)
                            .field("snippet", &R::snippet);
  return r;
}

const j::Record<Library>& describe_json(j::Of<Library>) {
  static const auto r = j::Record<Library>("Library").field("items", &Library::items);
  return r;
}

const j::Record<Book>& describe_json(j::Of<Book>) {
  static const auto r = j::Record<Book>("Book")
                            .field("documents", &Book::documents, j::defaulted)
                            .field("styleSource", &Book::style_source, j::defaulted);
  return r;
}

namespace {

// Reads a library or book file member by member in text order. The text is
// parsed once first, so syntax errors and trailing characters come with the
// parser's positions and this pass walks well-formed JSON. Each reading
// error is placed where reading stopped: after the scalar that failed,
// before a container of the wrong kind, after the closing bracket of a
// record that lacks a member or has the wrong number of elements, and
// after the key of a member given twice. Keys that are not the record's
// are skipped with their values, whatever those hold.
class TextOrderReader {
 public:
  explicit TextOrderReader(std::string_view text) : text_(text) {}

  // One member of a record: its key and its reader, which reads the value
  // starting at the offset and returns the offset after it.
  struct Field {
    std::string_view key;
    bool required;
    std::function<Res<std::size_t>(std::size_t)> read;
  };

  std::size_t skip_white(std::size_t p) const {
    while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t' || text_[p] == '\n' || text_[p] == '\r')) ++p;
    return p;
  }

  char at(std::size_t p) const { return p < text_.size() ? text_[p] : '\0'; }

  // A value of type T that is read whole by its codec.
  template <class T>
  Res<std::size_t> whole(std::size_t p, T& out) const {
    std::size_t end = value_end(p);
    auto v = j::parse(text_.substr(p, end - p));
    if (!v) return fail(positioned(v.error().message, p));
    auto r = j::decode<T>(std::move(*v));
    if (!r) return fail(positioned(r.error().message, at(p) == '[' || at(p) == '{' ? p : end));
    out = std::move(*r);
    return end;
  }

  // An array read element by element, or a value of the wrong kind
  // reported by the codec of the whole list.
  template <class T, class Element>
  Res<std::size_t> list(std::size_t p, std::vector<T>& out, const Element& element) const {
    if (at(p) != '[') return whole(p, out);
    out.clear();
    std::size_t q = skip_white(p + 1);
    while (at(q) != ']') {
      T value{};
      auto end = element(q, value);
      if (!end) return fail(std::move(end.error()));
      out.push_back(std::move(value));
      q = skip_white(*end);
      if (at(q) == ',') q = skip_white(q + 1);
    }
    return q + 1;
  }

  // A record from its object or array form; anything else is reported by
  // the codec of the record `R`.
  template <class R>
  Res<std::size_t> record(std::size_t p, R& out, const std::vector<Field>& fields, std::string_view array_expected) const {
    if (at(p) == '{') return object(p, fields);
    if (at(p) == '[') return array(p, fields, array_expected);
    return whole(p, out);
  }

 private:
  Res<std::size_t> object(std::size_t p, const std::vector<Field>& fields) const {
    std::vector<bool> seen(fields.size(), false);
    std::size_t q = skip_white(p + 1);
    while (at(q) != '}') {
      std::size_t key_end = value_end(q);
      std::string key = *j::parse(text_.substr(q, key_end - q))->as_string();
      q = skip_white(key_end);
      q = skip_white(q + 1);  // the colon
      auto f = std::find_if(fields.begin(), fields.end(), [&](const Field& x) { return x.key == key; });
      if (f == fields.end()) {
        q = value_end(q);
      } else {
        std::size_t i = static_cast<std::size_t>(f - fields.begin());
        if (seen[i]) return fail(positioned(fmt::format("duplicate field `{}`", key), key_end));
        seen[i] = true;
        auto end = f->read(q);
        if (!end) return end;
        q = *end;
      }
      q = skip_white(q);
      if (at(q) == ',') q = skip_white(q + 1);
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].required && !seen[i])
        return fail(positioned(fmt::format("missing field `{}`", fields[i].key), q + 1));
    return q + 1;
  }

  Res<std::size_t> array(std::size_t p, const std::vector<Field>& fields, std::string_view expected) const {
    std::size_t count = 0;
    std::size_t q = skip_white(p + 1);
    while (at(q) != ']') {
      if (count < fields.size()) {
        auto end = fields[count].read(q);
        if (!end) return end;
        q = *end;
      } else {
        q = value_end(q);
      }
      ++count;
      q = skip_white(q);
      if (at(q) == ',') q = skip_white(q + 1);
    }
    std::size_t required = static_cast<std::size_t>(
        std::count_if(fields.begin(), fields.end(), [](const Field& f) { return f.required; }));
    if (count < required)
      return fail(positioned(fmt::format("invalid length {}, expected {}", count, expected), q + 1));
    if (count > fields.size())
      return fail(positioned(fmt::format("invalid length {}, expected fewer elements in array", count), q + 1));
    return q + 1;
  }

  // The offset after the well-formed value that starts at p.
  std::size_t value_end(std::size_t p) const {
    char c = at(p);
    if (c == '"') return string_end(p);
    if (c == '[' || c == '{') {
      std::size_t depth = 0;
      while (p < text_.size()) {
        char d = text_[p];
        if (d == '"') {
          p = string_end(p);
          continue;
        }
        if (d == '[' || d == '{') ++depth;
        if ((d == ']' || d == '}') && --depth == 0) return p + 1;
        ++p;
      }
      return p;
    }
    while (p < text_.size() && std::string_view(",]} \t\n\r").find(text_[p]) == std::string_view::npos) ++p;
    return p;
  }

  std::size_t string_end(std::size_t p) const {
    ++p;
    while (p < text_.size() && text_[p] != '"') p += text_[p] == '\\' ? 2 : 1;
    return std::min(p + 1, text_.size());
  }

  // The message with the line and column after the first `consumed` bytes.
  std::string positioned(std::string message, std::size_t consumed) const {
    consumed = std::min(consumed, text_.size());
    std::size_t line = 1, line_start = 0;
    for (std::size_t i = 0; i < consumed; ++i)
      if (text_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    return fmt::format("{} at line {} column {}", message, line, consumed - line_start);
  }

  std::string_view text_;
};

using Field = TextOrderReader::Field;

Res<std::size_t> read_library_item(const TextOrderReader& r, std::size_t p, LibraryItem& item) {
  std::vector<Field> fields = {
      {"name", true, [&](std::size_t q) { return r.whole(q, item.name); }},
      {"description", true, [&](std::size_t q) { return r.whole(q, item.description); }},
      {"snippet", true, [&](std::size_t q) { return r.whole(q, item.snippet); }},
  };
  return r.record(p, item, fields, "struct LibraryItem with 3 elements");
}

// The text must hold one well-formed JSON value and nothing else.
template <class T, class Read>
Res<T> read_file_text(std::string_view text, const Read& read) {
  auto parsed = j::parse_text(text);
  if (!parsed) return error(parsed.error().message());
  TextOrderReader r(text);
  T out{};
  auto end = read(r, r.skip_white(0), out);
  if (!end) return fail(std::move(end.error()));
  return out;
}

}  // namespace

Res<Library> library_from_text(std::string_view text) {
  return read_file_text<Library>(text, [](const TextOrderReader& r, std::size_t p, Library& library) {
    std::vector<Field> fields = {
        {"items", true,
         [&](std::size_t q) {
           return r.list(q, library.items,
                         [&](std::size_t e, LibraryItem& item) { return read_library_item(r, e, item); });
         }},
    };
    return r.record(p, library, fields, "struct Library with 1 element");
  });
}

Res<Book> book_from_text(std::string_view text) {
  return read_file_text<Book>(text, [](const TextOrderReader& r, std::size_t p, Book& book) {
    std::vector<Field> fields = {
        {"documents", false,
         [&](std::size_t q) {
           return r.list(q, book.documents, [&](std::size_t e, std::string& path) { return r.whole(e, path); });
         }},
        {"styleSource", false, [&](std::size_t q) { return r.whole(q, book.style_source); }},
    };
    return r.record(p, book, fields, "struct Book");
  });
}

namespace {

// These records hold only strings and integers, so writing cannot fail.
std::string written(Res<std::string> text) {
  if (!text) internal_fault("library text: " + text.error().message);
  return std::move(*text);
}

}  // namespace

std::string library_to_file_text(const Library& library) { return written(j::encode_pretty(library)); }

std::string library_to_compact_text(const Library& library) {
  return written(j::encode_compact(library));
}

std::string book_to_file_text(const Book& book) { return written(j::encode_pretty(book)); }

}  // namespace qw::doc
