#pragma once
// A story's text held in pieces that snapshots share. A keystroke in a book
// held in one story changes a few bytes of megabytes: held whole, each edit
// copied the whole text (the undo step keeps the text before). Held in
// pieces, an edit copies the piece it touches and the list of pieces, and
// every other piece stays the very record the text before holds.
//
// A piece ends after a line feed wherever its paragraph allows, so a
// paragraph shorter than a piece lies in one piece and is read in place
// (view); a longer one is read as a copy (substr). A piece never ends
// inside a UTF-8 sequence.
//
// It reads as a string does (size, [], substr, find, comparison, the
// whole as one string). The whole of a text of more than one piece is
// joined once, on the first read of it, shared by every copy of the same
// text and dropped by the next edit; a text of one piece is that piece.
// The paths run per keystroke read pieces and ranges, never the whole.
//
// Copies share everything until one of them is edited; an edit never
// changes a piece or a list another copy holds. Used from any thread as a
// value is: one writer at a time, any number of readers of copies.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace qw::doc {

class PieceText;

template <class S>
concept TextLike = std::is_convertible_v<const S&, std::string_view> &&
                   !std::is_same_v<std::remove_cvref_t<S>, PieceText>;

class PieceText {
 public:
  using value_type = char;
  using size_type = std::size_t;
  using const_iterator = const char*;
  using iterator = const char*;
  static constexpr std::size_t npos = std::string::npos;
  // The size a piece is cut to; pieces run from a quarter of it (merged
  // with a neighbour below that) to twice it (cut again above that).
  static constexpr std::size_t kPieceBytes = std::size_t{64} * 1024;

  PieceText() = default;
  // Explicit, so that a function taking a text of pieces beside one taking
  // a string_view is chosen for a text of pieces only.
  explicit PieceText(std::string_view text);
  explicit PieceText(const char* text) : PieceText(std::string_view(text)) {}
  explicit PieceText(const std::string& text) : PieceText(std::string_view(text)) {}
  explicit PieceText(std::string&& text);
  template <TextLike S>
  PieceText& operator=(S&& text) {
    if constexpr (std::is_same_v<std::remove_cvref_t<S>, std::string> && std::is_rvalue_reference_v<S&&>)
      *this = PieceText(std::move(text));
    else
      *this = PieceText(std::string_view(text));
    return *this;
  }

  std::size_t size() const { return list_ ? list_->size : 0; }
  std::size_t length() const { return size(); }
  bool empty() const { return size() == 0; }
  // The byte at `at` (< size()).
  char at(std::size_t pos) const;
  // The byte at `pos`, as a string's: a zero at size().
  char operator[](std::size_t pos) const { return pos < size() ? at(pos) : '\0'; }
  char front() const { return at(0); }
  char back() const { return at(size() - 1); }
  // The bytes [pos, pos + n) cut to the text, as a copy.
  std::string substr(std::size_t pos = 0, std::size_t n = npos) const;
  // The same bytes in place, when they lie in one piece (or are none).
  std::optional<std::string_view> view(std::size_t pos, std::size_t n) const;
  // The first `needle` at or after `from`, across pieces; npos when none.
  std::size_t find(std::string_view needle, std::size_t from = 0) const;
  std::size_t find(char c, std::size_t from = 0) const;
  // The last `c` at or before `from`; npos when none.
  std::size_t rfind(char c, std::size_t from = npos) const;
  std::size_t rfind(std::string_view needle, std::size_t from = npos) const;
  std::size_t find_first_of(std::string_view chars, std::size_t from = 0) const;
  std::size_t find_first_of(char c, std::size_t from = 0) const { return find(c, from); }
  std::size_t find_last_of(std::string_view chars, std::size_t from = npos) const;
  std::size_t find_last_of(char c, std::size_t from = npos) const { return rfind(c, from); }
  std::size_t find_first_not_of(std::string_view chars, std::size_t from = 0) const;
  std::size_t find_last_not_of(std::string_view chars, std::size_t from = npos) const;
  bool starts_with(std::string_view s) const { return size() >= s.size() && equal_at(0, s); }
  bool starts_with(char c) const { return !empty() && at(0) == c; }
  bool ends_with(std::string_view s) const { return size() >= s.size() && equal_at(size() - s.size(), s); }
  bool ends_with(char c) const { return !empty() && back() == c; }
  bool contains(std::string_view s) const { return find(s) != npos; }
  bool contains(char c) const { return find(c) != npos; }
  int compare(std::string_view s) const;
  int compare(std::size_t pos, std::size_t n, std::string_view s) const;

  // The whole text in one string: read in place for a text of one piece,
  // joined once for every copy of a longer one until the next edit.
  const std::string& flat() const;
  operator const std::string&() const { return flat(); }  // NOLINT
  operator std::string_view() const { return flat(); }    // NOLINT
  const char* data() const { return flat().data(); }
  const char* c_str() const { return flat().c_str(); }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }
  const char* cbegin() const { return begin(); }
  const char* cend() const { return end(); }

  // Bytes [pos, pos + n) cut to the text become `with`.
  void replace(std::size_t pos, std::size_t n, std::string_view with);
  void insert(std::size_t pos, std::string_view with) { replace(pos, 0, with); }
  void insert(std::size_t pos, std::size_t count, char c) { replace(pos, 0, std::string(count, c)); }
  void erase(std::size_t pos = 0, std::size_t n = npos) { replace(pos, n, {}); }
  void append(std::string_view with) { replace(size(), 0, with); }
  void append(std::size_t count, char c) { insert(size(), count, c); }
  void push_back(char c) { append(std::string_view(&c, 1)); }
  void pop_back() { erase(size() - 1, 1); }
  PieceText& operator+=(std::string_view with) {
    append(with);
    return *this;
  }
  PieceText& operator+=(char c) {
    push_back(c);
    return *this;
  }
  void assign(std::string_view with) { *this = PieceText(with); }
  void clear() { list_.reset(); }
  // Kept for the writers that size a string first; pieces need no room.
  void reserve(std::size_t) {}
  void resize(std::size_t n, char c = '\0');
  void swap(PieceText& other) noexcept { list_.swap(other.list_); }

  // Each piece in order, in place.
  template <class F>
  void for_each_piece(F&& f) const {
    if (list_)
      for (const auto& piece : list_->pieces) f(std::string_view(*piece));
  }
  // Each piece that holds some of [pos, pos + n), cut to that range, in
  // order, in place: f(offset in the text, bytes).
  template <class F>
  void for_each_piece_in(std::size_t pos, std::size_t n, F&& f) const {
    pos = pos < size() ? pos : size();
    n = n < size() - pos ? n : size() - pos;
    if (n == 0) return;
    const std::size_t stop = pos + n;
    for (std::size_t i = piece_at(pos); i < list_->pieces.size(); ++i) {
      const std::size_t start = piece_start(i);
      const std::size_t end = list_->ends[i];
      const std::size_t from = pos > start ? pos - start : 0;
      const std::size_t upto = (end < stop ? end : stop) - start;
      f(start + from, std::string_view(*list_->pieces[i]).substr(from, upto - from));
      if (end >= stop) break;
    }
  }
  std::size_t piece_count() const { return list_ ? list_->pieces.size() : 0; }
  // How many of this text's pieces are the very records `other` holds.
  std::size_t pieces_shared_with(const PieceText& other) const;
  // How many bytes (at most `limit`, which neither text may be shorter
  // than) this text shares with `other` from their start, or from their
  // end, the first `known` taken to agree: a piece both hold at the same
  // place is passed over unread.
  std::size_t same_bytes_as(const PieceText& other, std::size_t limit, bool from_end, std::size_t known = 0) const;
  // Whether both hold the very same list of pieces (so the same bytes).
  bool same_record(const PieceText& other) const { return list_ == other.list_; }

  // Compared piece by piece; pieces both hold are equal without reading.
  bool operator==(const PieceText& other) const;
  template <TextLike S>
  bool operator==(const S& other) const {
    return equals(std::string_view(other));
  }

 private:
  using Piece = std::shared_ptr<const std::string>;
  struct List {
    std::vector<Piece> pieces;
    std::vector<std::size_t> ends;  // where each piece ends in the text
    std::size_t size = 0;
    // The whole, joined on the first read of it (more than one piece).
    mutable std::once_flag joined_once;
    mutable std::string joined;
  };
  // The piece that holds byte `pos` (the last one for pos == size()).
  std::size_t piece_at(std::size_t pos) const;
  std::size_t piece_start(std::size_t i) const { return i == 0 ? 0 : list_->ends[i - 1]; }
  bool equals(std::string_view other) const;
  bool equal_at(std::size_t pos, std::string_view s) const;

  std::shared_ptr<const List> list_;
};

// A text joined with a string, as a string is.
template <TextLike S>
std::string operator+(const S& a, const PieceText& b) {
  std::string out(std::string_view{a});
  out += b.flat();
  return out;
}
template <TextLike S>
std::string operator+(const PieceText& a, const S& b) {
  std::string out = a.flat();
  out += std::string_view{b};
  return out;
}

std::ostream& operator<<(std::ostream& out, const PieceText& text);

// The pieces `text` is cut into, in order: each ends after a line feed
// where one lies between a quarter and twice kPieceBytes into it, else at
// twice kPieceBytes (moved back to the start of a UTF-8 sequence).
std::vector<std::string> cut_piece_text(std::string_view text);

// How many times, in this process, a text of more than one piece was
// joined into one string: the typing paths keep this unchanged.
std::uint64_t piece_text_joins();

}  // namespace qw::doc
