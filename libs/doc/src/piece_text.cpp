/*
 * Keeps a text as a list of shared string pieces with their running end offsets, so that copies
 * share bytes and an edit makes new strings only around the place it touches. An empty text holds
 * no list at all, and the methods check for that before they look up a piece. Reads find their
 * piece by binary search over the ends and then walk on from there; flat joins the pieces once for
 * callers that need one string. A list is treated as fixed once built, except for an append to a
 * text that nothing else shares.
 */
#include "qw/doc/piece_text.hpp"

#include <algorithm>
#include <atomic>
#include <ostream>
#include <utility>

#include "qw/base/fault.hpp"

namespace qw::doc {
namespace {

// Below this size a line feed is passed over as a cut, and replace joins its result with a
// neighbouring piece.
constexpr std::size_t kLeast = PieceText::kPieceBytes / 4;
// The longest piece that cutting yields or an append in place may reach.
constexpr std::size_t kMost = PieceText::kPieceBytes * 2;

// Counts the joins made by flat across the whole process. Relaxed order is enough because no other
// data depends on the count.
std::atomic<std::uint64_t> joins{0};

// True for UTF-8 continuation bytes, 0x80 to 0xBF. In the pair C3 A9, A9 masks to 80 and
// continues, while C3 masks to C0 and starts a character.
bool continues_sequence(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where the next piece of `text` from `from` ends.
std::size_t piece_end(std::string_view text, std::size_t from) {
  const std::size_t left = text.size() - from;
  // Returning here also means that more than kMost bytes remain below, so text[from + kMost]
  // exists.
  if (left <= kMost) return text.size();
  // The last line feed within reach, but not so early that the piece is
  // left small.
  const std::string_view reach = text.substr(from, kMost);
  const std::size_t lf = reach.rfind('\n');
  if (lf != std::string_view::npos && lf + 1 >= kLeast) return from + lf + 1;
  // With no usable line feed the cut falls at kMost and steps back to the start of a UTF-8
  // sequence. Stopping at from + 1 keeps the piece from being empty, so the loop in cut_piece_text
  // advances even on a run of continuation bytes.
  std::size_t end = from + kMost;
  while (end > from + 1 && continues_sequence(text[end])) --end;
  return end;
}

}  // namespace

// The pieces put end to end give the text again, line feeds included; an empty text gives no
// pieces.
std::vector<std::string> cut_piece_text(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = piece_end(text, from);
    out.emplace_back(text.substr(from, end - from));
    from = end;
  }
  return out;
}

PieceText::PieceText(std::string_view text) {
  if (text.empty()) return;
  auto list = std::make_shared<List>();
  for (std::string& piece : cut_piece_text(text)) {
    list->size += piece.size();
    // An end is the offset just past its piece: pieces of 5 and 4 bytes have the ends 5 and 9.
    list->ends.push_back(list->size);
    list->pieces.push_back(std::make_shared<std::string>(std::move(piece)));
  }
  list_ = std::move(list);
}

// A text that fits in one piece is moved in without copying its bytes; a longer one has to be cut
// and copied.
PieceText::PieceText(std::string&& text) {
  if (text.empty()) return;
  if (text.size() > kMost) {
    *this = PieceText(std::string_view(text));
    return;
  }
  auto list = std::make_shared<List>();
  // Taken before the move below, after which text no longer has a known size.
  list->size = text.size();
  list->ends.push_back(list->size);
  list->pieces.push_back(std::make_shared<std::string>(std::move(text)));
  list_ = std::move(list);
}

// Writes piece by piece, so streaming a long text does not join it.
std::ostream& operator<<(std::ostream& out, const PieceText& text) {
  text.for_each_piece([&](std::string_view piece) { out << piece; });
  return out;
}

std::uint64_t piece_text_joins() { return joins.load(std::memory_order_relaxed); }

// Needs a text that is not empty. The piece is the first whose end lies past pos: with ends 5 and
// 9, position 4 is in piece 0 and position 5 in piece 1. The end of the text, 9, falls back to the
// last piece, which lets replace append there.
std::size_t PieceText::piece_at(std::size_t pos) const {
  const auto& ends = list_->ends;
  const auto it = std::upper_bound(ends.begin(), ends.end(), pos);
  return it == ends.end() ? ends.size() - 1 : static_cast<std::size_t>(it - ends.begin());
}

char PieceText::at(std::size_t pos) const {
  // Stops an empty text too, before piece_at would follow its null list.
  if (pos >= size()) internal_fault("a byte past the end of a text was read");
  const std::size_t i = piece_at(pos);
  return (*list_->pieces[i])[pos - piece_start(i)];
}

// Gives bytes in place, or nothing when the range crosses a piece border and the caller must copy.
// With ends 5 and 9, view(3, 2) succeeds and view(3, 3) does not. The view points into a piece, so
// it must not be kept past a change to the text.
std::optional<std::string_view> PieceText::view(std::size_t pos, std::size_t n) const {
  pos = std::min(pos, size());
  // Measured against what is left after pos, so a length of npos cannot overflow.
  n = std::min(n, size() - pos);
  if (n == 0) return std::string_view();
  const std::size_t i = piece_at(pos);
  const std::size_t start = piece_start(i);
  if (pos + n > list_->ends[i]) return std::nullopt;
  return std::string_view(*list_->pieces[i]).substr(pos - start, n);
}

std::string PieceText::substr(std::size_t pos, std::size_t n) const {
  pos = std::min(pos, size());
  n = std::min(n, size() - pos);
  std::string out;
  out.reserve(n);
  for (std::size_t i = n ? piece_at(pos) : 0; out.size() < n; ++i) {
    const std::string_view piece = *list_->pieces[i];
    // Non-zero only in the first piece. With ends 5 and 9, substr(3, 4) skips 3 and takes 2 bytes,
    // then skips 3 + 2 - 5 = 0 and takes 2 more.
    const std::size_t skip = pos + out.size() - piece_start(i);
    out.append(piece.substr(skip, n - out.size()));
  }
  return out;
}

std::size_t PieceText::find(char c, std::size_t from) const {
  if (from >= size()) return npos;
  for (std::size_t i = piece_at(from); i < list_->pieces.size(); ++i) {
    const std::size_t start = piece_start(i);
    const std::size_t at = list_->pieces[i]->find(c, from > start ? from - start : 0);
    if (at != std::string::npos) return start + at;
  }
  return npos;
}

std::size_t PieceText::find(std::string_view needle, std::size_t from) const {
  if (needle.size() == 1) return find(needle.front(), from);
  // The order matters: from is checked first so that size() - from cannot wrap. Past this line a
  // needle that is not empty fits after from, so piece_at gets a valid position.
  if (from > size() || needle.size() > size() - from) return npos;
  if (needle.empty()) return from;
  for (std::size_t i = piece_at(from); i < list_->pieces.size(); ++i) {
    const std::size_t start = piece_start(i);
    const std::string_view piece = *list_->pieces[i];
    const std::size_t local = from > start ? from - start : 0;
    // Wholly inside the piece.
    if (const std::size_t at = piece.find(needle, local); at != std::string_view::npos) return start + at;
    // Across its end: the piece's last bytes and the text after them.
    const std::size_t tail_from = std::max(local, piece.size() >= needle.size() ? piece.size() - needle.size() + 1 : 0);
    // Nothing follows the last piece, so no match can cross its end.
    if (list_->ends[i] >= size()) break;
    // The seam holds at most needle.size() - 1 bytes from each side of the border, so a match in
    // it has to cross. For "hello" and "world" with the needle "low", tail_from is 3 and the seam
    // is "lowo", which gives position 3. substr reads on through further pieces when the next one
    // is shorter than the needle.
    const std::string seam = substr(start + tail_from, (piece.size() - tail_from) + needle.size() - 1);
    if (const std::size_t at = seam.find(needle); at != std::string::npos) return start + tail_from + at;
  }
  return npos;
}

// The reference lasts no longer than the list. For a single piece it is that piece itself, which a
// later append in place changes.
const std::string& PieceText::flat() const {
  static const std::string none;
  if (!list_) return none;
  if (list_->pieces.size() == 1) return *list_->pieces.front();
  // Copies of a text share the list, so several threads may ask at once; call_once lets one of
  // them build the string while the others wait.
  std::call_once(list_->joined_once, [&] {
    joins.fetch_add(1, std::memory_order_relaxed);
    std::string& out = list_->joined;
    out.reserve(list_->size);
    for (const Piece& piece : list_->pieces) out.append(*piece);
  });
  return list_->joined;
}

std::size_t PieceText::rfind(char c, std::size_t from) const {
  if (empty()) return npos;
  from = std::min(from, size() - 1);
  for (std::size_t i = piece_at(from) + 1; i-- > 0;) {
    const std::size_t start = piece_start(i);
    const std::size_t at = list_->pieces[i]->rfind(c, from - start);
    if (at != std::string::npos) return start + at;
    // Stops before start - 1 would wrap around at the first piece.
    if (start == 0) break;
    // Makes from the last byte of the piece before, so from - start is again an offset inside the
    // piece searched next.
    from = start - 1;
  }
  return npos;
}

std::size_t PieceText::rfind(std::string_view needle, std::size_t from) const {
  if (needle.size() == 1) return rfind(needle.front(), from);
  if (list_ && list_->pieces.size() == 1) return list_->pieces.front()->rfind(needle, from);
  // A longer needle over several pieces needs the joined string, so the first such call on a list
  // costs a copy of the whole text.
  return flat().rfind(needle, from);
}

namespace {

// The first byte at or after `from` (forward) or at or before it (back)
// whose membership in `chars` is `in`.
template <bool kForward>
std::size_t scan(const PieceText& text, std::string_view chars, std::size_t from, bool in) {
  const std::size_t n = text.size();
  if (n == 0) return PieceText::npos;
  std::size_t found = PieceText::npos;
  if constexpr (kForward) {
    if (from >= n) return PieceText::npos;
    text.for_each_piece_in(from, n - from, [&](std::size_t at, std::string_view bytes) {
      // The walk goes on after a match, so this keeps later pieces from replacing the first one
      // found.
      if (found != PieceText::npos) return;
      const std::size_t k = in ? bytes.find_first_of(chars) : bytes.find_first_not_of(chars);
      if (k != std::string_view::npos) found = at + k;
    });
  } else {
    // Turns npos into the last byte and keeps from + 1 below from wrapping to 0.
    from = std::min(from, n - 1);
    // Backwards: the pieces in order, the last match kept.
    text.for_each_piece_in(0, from + 1, [&](std::size_t at, std::string_view bytes) {
      const std::size_t k = in ? bytes.find_last_of(chars) : bytes.find_last_not_of(chars);
      if (k != std::string_view::npos) found = at + k;
    });
  }
  return found;
}

}  // namespace

std::size_t PieceText::find_first_of(std::string_view chars, std::size_t from) const {
  return scan<true>(*this, chars, from, true);
}
std::size_t PieceText::find_first_not_of(std::string_view chars, std::size_t from) const {
  return scan<true>(*this, chars, from, false);
}
std::size_t PieceText::find_last_of(std::string_view chars, std::size_t from) const {
  return scan<false>(*this, chars, from, true);
}
std::size_t PieceText::find_last_not_of(std::string_view chars, std::size_t from) const {
  return scan<false>(*this, chars, from, false);
}

bool PieceText::equal_at(std::size_t pos, std::string_view s) const {
  // Subtracting only after pos is checked avoids a wrapped length; a range running past the end is
  // unequal, not cut short.
  if (pos > size() || s.size() > size() - pos) return false;
  bool same = true;
  for_each_piece_in(pos, s.size(), [&](std::size_t at, std::string_view bytes) {
    same = same && s.substr(at - pos, bytes.size()) == bytes;
  });
  return same;
}

// Orders by bytes: the first piece that differs decides, and only its sign has meaning. When the
// common part is equal the shorter text comes first, so "ab" against "abc" gives -1.
int PieceText::compare(std::string_view s) const {
  const std::size_t common = std::min(size(), s.size());
  int got = 0;
  for_each_piece_in(0, common, [&](std::size_t at, std::string_view bytes) {
    if (got == 0) got = bytes.compare(s.substr(at, bytes.size()));
  });
  if (got != 0) return got;
  return size() < s.size() ? -1 : size() > s.size() ? 1 : 0;
}

// A pos past the end compares as an empty text, since view and substr both clamp it. Bytes are
// copied only when the range crosses a piece border.
int PieceText::compare(std::size_t pos, std::size_t n, std::string_view s) const {
  if (const auto in_place = view(pos, n)) return in_place->compare(s);
  return std::string_view(substr(pos, n)).compare(s);
}

void PieceText::resize(std::size_t n, char c) {
  if (n < size()) erase(n);
  else if (n > size()) append(n - size(), c);
}

void PieceText::replace(std::size_t pos, std::size_t n, std::string_view with) {
  pos = std::min(pos, size());
  n = std::min(n, size() - pos);
  if (n == 0 && with.empty()) return;
  if (!list_) {
    *this = PieceText(with);
    return;
  }
  // Bytes added at the end of a text no copy shares, as a reader builds a
  // story's text a line at a time, go into its last piece in place while
  // it has room: copied each time, a long text would be copied a piece per
  // line. The list and its pieces are made writable (never const) and
  // nothing else holds them; a list whose whole was joined is left alone.
  if (n == 0 && pos == size() && list_.use_count() == 1 && list_->joined.empty() &&
      list_->pieces.back().use_count() == 1 && list_->pieces.back()->size() + with.size() <= kMost) {
    List& own = const_cast<List&>(*list_);
    const_cast<std::string&>(*own.pieces.back()).append(with);
    own.size += with.size();
    // The last end and the size have to move together, since piece_at searches the one and the
    // bounds checks use the other.
    own.ends.back() = own.size;
    return;
  }
  // Stays valid until list_ is reassigned at the end; the new list is complete by then.
  const List& was = *list_;
  // The pieces the replaced bytes touch, and one beside them when the
  // joined bytes come out small.
  std::size_t first = piece_at(pos);
  // With ends 5 and 9, replacing 4 bytes at 3 touches pieces 0 and 1, and joined becomes bytes 0
  // to 2, the new bytes, and bytes 7 and 8. A pure insertion touches one piece.
  std::size_t last = n ? piece_at(pos + n - 1) : first;
  std::string joined;
  auto join = [&] {
    const std::size_t start = piece_start(first);
    // Assigning starts joined afresh, which lets join run again after the range is widened.
    joined = substr(start, pos - start);
    joined.reserve((pos - start) + with.size() + (was.ends[last] - (pos + n)));
    joined.append(with);
    joined.append(substr(pos + n, was.ends[last] - (pos + n)));
  };
  join();
  // Without this, repeated small edits would leave ever more tiny pieces. The second condition
  // ensures that a neighbour exists, so --first cannot go below 0. If the widened result is too
  // long it is cut again below.
  if (joined.size() < kLeast && was.pieces.size() > last - first + 1) {
    if (last + 1 < was.pieces.size()) ++last;
    else --first;
    join();
  }
  auto list = std::make_shared<List>();
  list->pieces.reserve(was.pieces.size() + 2);
  // Untouched pieces are carried over by pointer, so their bytes stay shared with copies made
  // earlier.
  list->pieces.insert(list->pieces.end(), was.pieces.begin(), was.pieces.begin() + static_cast<std::ptrdiff_t>(first));
  for (std::string& piece : cut_piece_text(joined))
    list->pieces.push_back(std::make_shared<std::string>(std::move(piece)));
  list->pieces.insert(list->pieces.end(), was.pieces.begin() + static_cast<std::ptrdiff_t>(last + 1), was.pieces.end());
  list->ends.reserve(list->pieces.size());
  // Ends after the edit shift by the change in length, so they are summed anew for the whole list.
  for (const Piece& piece : list->pieces) {
    list->size += piece->size();
    list->ends.push_back(list->size);
  }
  // Deleting the last byte leaves no pieces, and an empty text has to be a null list for the other
  // methods.
  if (list->pieces.empty()) list_.reset();
  else list_ = std::move(list);
}

// Compares pointers, not bytes: equal text held in separate strings counts as not shared.
std::size_t PieceText::pieces_shared_with(const PieceText& other) const {
  if (!list_ || !other.list_) return 0;
  std::size_t shared = 0;
  for (const Piece& piece : list_->pieces)
    shared += static_cast<std::size_t>(std::ranges::any_of(other.list_->pieces, [&](const Piece& p) { return p == piece; }));
  return shared;
}

bool PieceText::operator==(const PieceText& other) const {
  if (list_ == other.list_) return true;
  // Past this line neither list is null: two empty texts were equal above, and an empty one
  // differs in size from any other.
  if (size() != other.size()) return false;
  const List& a = *list_;
  const List& b = *other.list_;
  // Walked side by side: a piece both hold where both are at its start is
  // passed over unread.
  std::size_t i = 0, j = 0, ai = 0, bj = 0;  // pieces and offsets into them
  while (i < a.pieces.size() && j < b.pieces.size()) {
    if (ai == 0 && bj == 0 && a.pieces[i] == b.pieces[j]) {
      ++i;
      ++j;
      continue;
    }
    const std::string_view x = std::string_view(*a.pieces[i]).substr(ai);
    const std::string_view y = std::string_view(*b.pieces[j]).substr(bj);
    // The two lists may be cut at different places: pieces of 5 and 4 bytes against 3 and 6 are
    // compared in steps of 3, 2 and 4.
    const std::size_t n = std::min(x.size(), y.size());
    if (x.substr(0, n) != y.substr(0, n)) return false;
    ai += n;
    bj += n;
    if (ai == a.pieces[i]->size()) ++i, ai = 0;
    if (bj == b.pieces[j]->size()) ++j, bj = 0;
  }
  return true;
}

// Gives how many bytes, up to limit, the texts share from the start, or from the end with
// from_end. The first known bytes are taken as equal without being read, so the caller must be
// sure of them. The count is in bytes and may end inside a UTF-8 sequence.
std::size_t PieceText::same_bytes_as(const PieceText& other, std::size_t limit, bool from_end,
                                     std::size_t known) const {
  std::size_t i = std::min(known, limit);
  if (limit > size() || limit > other.size()) internal_fault("texts compared past their end");
  const PieceText& a = *this;
  const PieceText& b = other;
  while (i < limit) {
    // From the start: bytes [i, ...); from the end: bytes [..., size - i).
    const std::size_t pa = from_end ? a.size() - i - 1 : i;
    const std::size_t pb = from_end ? b.size() - i - 1 : i;
    const std::size_t ia = a.piece_at(pa), ib = b.piece_at(pb);
    const std::size_t sa = a.piece_start(ia), sb = b.piece_start(ib);
    const std::size_t ea = a.list_->ends[ia], eb = b.list_->ends[ib];
    const std::string_view xa = *a.list_->pieces[ia], xb = *b.list_->pieces[ib];
    // The same string at the same offset must match, so the stretch is counted without reading it.
    const bool same_piece = a.list_->pieces[ia] == b.list_->pieces[ib] && pa - sa == pb - sb;
    // The bytes left in both pieces in the direction of reading.
    const std::size_t left = std::min({from_end ? pa - sa + 1 : ea - pa, from_end ? pb - sb + 1 : eb - pb, limit - i});
    if (same_piece) {
      i += left;
      continue;
    }
    const std::string_view ca = from_end ? xa.substr(pa - sa + 1 - left, left) : xa.substr(pa - sa, left);
    const std::string_view cb = from_end ? xb.substr(pb - sb + 1 - left, left) : xb.substr(pb - sb, left);
    const std::size_t k =
        from_end ? static_cast<std::size_t>(std::mismatch(ca.rbegin(), ca.rend(), cb.rbegin()).first - ca.rbegin())
                 : static_cast<std::size_t>(std::mismatch(ca.begin(), ca.end(), cb.begin()).first - ca.begin());
    i += k;
    // A full match of this stretch only means a piece or the limit ran out, so the loop goes on; a
    // shorter one is the first difference.
    if (k < left) break;
  }
  return i;
}

bool PieceText::equals(std::string_view other) const {
  if (size() != other.size()) return false;
  std::size_t at = 0;
  bool same = true;
  for_each_piece([&](std::string_view piece) {
    // Equal sizes keep at within other, so substr cannot throw here.
    same = same && other.substr(at, piece.size()) == piece;
    at += piece.size();
  });
  return same;
}

}  // namespace qw::doc
