// A text held in shared pieces reads as the same bytes as one string after
// any edit, at the pieces' edges too; an edit copies only the pieces it
// touches, and every copy taken before an edit keeps its own bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "qw/doc/piece_text.hpp"

namespace qw::doc {
namespace {

constexpr std::size_t kPiece = PieceText::kPieceBytes;

// Paragraphs of `length` bytes ending in a line feed, to `total` bytes.
std::string paragraphs(std::size_t total, std::size_t length) {
  std::string out;
  while (out.size() < total) {
    for (std::size_t i = 0; i + 1 < length && out.size() < total; ++i) out.push_back(static_cast<char>('a' + i % 26));
    if (out.size() < total) out.push_back('\n');
  }
  return out;
}

// Every way of reading `text` agrees with `want`.
void expect_reads_as(const PieceText& text, const std::string& want, const char* what) {
  ASSERT_EQ(text.size(), want.size()) << what;
  EXPECT_EQ(text.flat(), want) << what;
  EXPECT_TRUE(text == want) << what;
  std::size_t at = 0;
  text.for_each_piece([&](std::string_view piece) {
    EXPECT_FALSE(piece.empty()) << what;
    EXPECT_LE(piece.size(), 2 * kPiece) << what;
    // No piece starts inside a UTF-8 sequence.
    EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80) << what << " at " << at;
    at += piece.size();
  });
  EXPECT_EQ(at, want.size()) << what;
  for (std::size_t probe : {std::size_t{0}, want.size() / 3, want.size() / 2, want.size() ? want.size() - 1 : 0})
    if (probe < want.size()) {
      EXPECT_EQ(text.at(probe), want[probe]) << what << " at " << probe;
    }
}

TEST(PieceText, EditsAtThePiecesEdgesReadAsOneString) {
  const std::string base = paragraphs(6 * kPiece, 700);
  const PieceText whole(base);
  ASSERT_GT(whole.piece_count(), 2u);
  // Where the first piece ends: a line feed's end.
  std::size_t first_end = 0;
  whole.for_each_piece([&](std::string_view piece) {
    if (first_end == 0) first_end = piece.size();
  });
  ASSERT_EQ(base[first_end - 1], '\n');
  struct Case {
    const char* what;
    std::size_t pos, n;
    std::string with;
  };
  const Case cases[] = {
      {"a letter at the start", 0, 0, "x"},
      {"a letter at the end", base.size(), 0, "x"},
      {"a letter where a piece ends", first_end, 0, "x"},
      {"a letter just before a piece ends", first_end - 1, 0, "x"},
      {"the line feed that ends a piece deleted", first_end - 1, 1, ""},
      {"a deletion across a piece's edge", first_end - 10, 20, ""},
      {"a deletion of whole pieces", first_end, 3 * kPiece, ""},
      {"everything deleted", 0, base.size(), ""},
      {"a replacement across three pieces", first_end - 5, 2 * kPiece + 10, "new words"},
      {"an insertion longer than two pieces", first_end, 0, std::string(5 * kPiece, 'q')},
      {"a deletion past the end, cut to it", base.size() - 3, 100, ""},
      {"an insertion past the end, at it", base.size() + 50, 0, "tail"},
  };
  for (const Case& c : cases) {
    PieceText text = whole;
    text.replace(c.pos, c.n, c.with);
    std::string want = base;
    const std::size_t pos = std::min(c.pos, want.size());
    want.replace(pos, std::min(c.n, want.size() - pos), c.with);
    expect_reads_as(text, want, c.what);
    // The copy taken before the edit is as it was.
    expect_reads_as(whole, base, c.what);
  }
}

TEST(PieceText, AParagraphIsReadInPlaceAndTheRestAcrossPieces) {
  const std::string base = paragraphs(5 * kPiece, 500);
  const PieceText text(base);
  // Every paragraph lies in one piece.
  for (std::size_t start = 0; start < base.size();) {
    const std::size_t end = std::min(base.find('\n', start), base.size());
    const auto in_place = text.view(start, end - start);
    ASSERT_TRUE(in_place.has_value()) << "paragraph at " << start;
    EXPECT_EQ(*in_place, std::string_view(base).substr(start, end - start));
    start = end + 1;
  }
  // A range across a piece's edge is a copy.
  std::size_t first_end = 0;
  text.for_each_piece([&](std::string_view piece) {
    if (first_end == 0) first_end = piece.size();
  });
  EXPECT_FALSE(text.view(first_end - 3, 6).has_value());
  EXPECT_EQ(text.substr(first_end - 3, 6), base.substr(first_end - 3, 6));
  // Finding reads across the edges as in one string.
  const std::string seam = base.substr(first_end - 3, 6);
  EXPECT_EQ(text.find(seam), base.find(seam));
  EXPECT_EQ(text.find(seam, first_end), base.find(seam, first_end));
  EXPECT_EQ(text.find('\n', first_end), base.find('\n', first_end));
  EXPECT_EQ(text.find("no such words"), PieceText::npos);
  EXPECT_EQ(text.find("", 7), 7u);
}

// A paragraph longer than any piece is cut between UTF-8 sequences.
TEST(PieceText, ALongParagraphIsCutBetweenCharacters) {
  std::string base;
  while (base.size() < 5 * kPiece) base += "\xC3\xA9\xE2\x80\x94";  // "é—"
  const PieceText text(base);
  EXPECT_GT(text.piece_count(), 2u);
  expect_reads_as(text, base, "cut");
  PieceText edited = text;
  edited.insert(2 * kPiece + 1, "\xF0\x9F\x98\x80");
  std::string want = base;
  want.insert(2 * kPiece + 1, "\xF0\x9F\x98\x80");
  EXPECT_EQ(edited.flat(), want);
}

// Typing into a book's text as an undo list keeps it: each keystroke's
// copy shares all but the piece it touched with the one before, and every
// state typed through still reads as it did when it was made.
TEST(PieceText, ManyEditsKeepEveryEarlierStateAndShareTheRest) {
  std::string mirror = paragraphs(40 * kPiece, 900);
  std::vector<PieceText> states{PieceText(mirror)};
  // The bytes of every 37th state, to read it by later.
  std::vector<std::pair<std::size_t, std::string>> wanted{{0, mirror}};
  std::mt19937 random(7);
  for (int i = 0; i < 600; ++i) {
    PieceText next = states.back();
    const std::size_t pos = random() % (mirror.size() + 1);
    switch (random() % 4) {
      case 0:
      case 1:
        next.insert(pos, "x");
        mirror.insert(pos, "x");
        break;
      case 2: {
        const std::size_t n = random() % 40;
        next.erase(pos, n);
        mirror.erase(pos, std::min(n, mirror.size() - pos));
        break;
      }
      default:
        next.replace(pos, 3, "line\nfeed");
        mirror.replace(pos, std::min<std::size_t>(3, mirror.size() - pos), "line\nfeed");
    }
    ASSERT_EQ(next.size(), mirror.size()) << "edit " << i;
    EXPECT_GE(next.pieces_shared_with(states.back()) + 3, next.piece_count()) << "edit " << i;
    states.push_back(std::move(next));
    if (states.size() % 37 == 1) wanted.emplace_back(states.size() - 1, mirror);
  }
  for (const auto& [i, bytes] : wanted) EXPECT_TRUE(states[i] == bytes) << "state " << i;
  EXPECT_TRUE(states.back() == mirror);
  EXPECT_TRUE(states.back() == PieceText(mirror));
  EXPECT_FALSE(states.back() == states.front());
}

// The string reads a story's readers use agree with one string's, across
// the pieces' edges, for texts of one piece and of many.
TEST(PieceText, ReadsAsAStringDoesAcrossPieces) {
  const std::string many = paragraphs(5 * kPiece, 900) + "tail, end.";
  const std::string one = "one piece: a line\nand another, end.";
  for (const std::string* base : {&many, &one}) {
    const PieceText text(*base);
    const std::string_view want = *base;
    std::size_t first_end = 0;
    text.for_each_piece([&](std::string_view piece) {
      if (first_end == 0) first_end = piece.size();
    });
    const std::size_t probes[] = {0, 1, first_end - 1, first_end, first_end + 1, want.size() / 2,
                                  want.size() - 1, want.size(), PieceText::npos};
    for (std::size_t at : probes) {
      SCOPED_TRACE(at);
      EXPECT_EQ(text.rfind('\n', at), want.rfind('\n', at));
      EXPECT_EQ(text.rfind(',', at), want.rfind(',', at));
      EXPECT_EQ(text.find_first_of(",.", at), want.find_first_of(",.", at));
      EXPECT_EQ(text.find_last_of(",\n", at), want.find_last_of(",\n", at));
      EXPECT_EQ(text.find_first_not_of("abcdefghijklmnopqrstuvwxyz", at),
                want.find_first_not_of("abcdefghijklmnopqrstuvwxyz", at));
      EXPECT_EQ(text.find_last_not_of("abcdefghijklmnopqrstuvwxyz\n", at),
                want.find_last_not_of("abcdefghijklmnopqrstuvwxyz\n", at));
      if (at <= want.size()) {
        EXPECT_EQ(text[at], at < want.size() ? want[at] : '\0');
        EXPECT_EQ(text.compare(at, 7, want.substr(at, 7)), 0);
      }
    }
    EXPECT_TRUE(text.ends_with("end.") && text.starts_with(want.substr(0, 12)));
    EXPECT_FALSE(text.ends_with("end!"));
    EXPECT_EQ(text.compare(want), 0);
    EXPECT_LT(text.compare(std::string(want) + "x"), 0);
    EXPECT_GT(text.compare(want.substr(0, want.size() - 1)), 0);
    EXPECT_EQ(std::string_view(text), want);
    EXPECT_EQ(std::string(text.begin(), text.end()), want);
  }
}

// The whole of a text of many pieces is joined once for every copy of it
// and joined again only after an edit; a text of one piece is never joined.
TEST(PieceText, TheWholeIsJoinedOnceAndSharedByCopies) {
  const PieceText small("a short text");
  const std::uint64_t at_start = piece_text_joins();
  EXPECT_EQ(std::string_view(small), "a short text");
  EXPECT_EQ(piece_text_joins(), at_start);

  const std::string base = paragraphs(4 * kPiece, 600);
  const PieceText text(base);
  const PieceText copy = text;
  EXPECT_EQ(text.flat(), base);
  EXPECT_EQ(&copy.flat(), &text.flat());
  EXPECT_EQ(piece_text_joins(), at_start + 1);
  // Edits, comparisons and paragraph reads join nothing.
  PieceText edited = copy;
  edited.insert(base.size() / 2, "x");
  EXPECT_FALSE(edited == text);
  EXPECT_TRUE(edited == PieceText(edited));
  EXPECT_EQ(edited.find('\n', base.size() / 2), base.find('\n', base.size() / 2) + 1);
  EXPECT_EQ(piece_text_joins(), at_start + 1);
  std::string want = base;
  want.insert(base.size() / 2, "x");
  EXPECT_EQ(edited.flat(), want);
  EXPECT_EQ(piece_text_joins(), at_start + 2);
  EXPECT_EQ(text.flat(), base);
}

// Texts that differ only in how they are cut compare equal; an equal text
// of other pieces is read to tell, one that shares them is not.
TEST(PieceText, ComparisonReadsOnlyThePiecesNotShared) {
  const std::string base = paragraphs(6 * kPiece, 800);
  PieceText typed(base);
  typed.insert(10, "abc");
  typed.erase(10, 3);
  const PieceText whole(base);
  EXPECT_TRUE(typed == whole);
  EXPECT_TRUE(typed == base);
  EXPECT_TRUE(base == typed);
  PieceText other = whole;
  other.replace(3 * kPiece, 1, "#");
  EXPECT_FALSE(other == whole);
  EXPECT_FALSE(other == base);
  EXPECT_TRUE(PieceText() == "");
  EXPECT_FALSE(PieceText() == whole);
}

// A text built a line at a time, as readers build a story's, reads as the
// string built alike; a copy taken on the way keeps its bytes, and a text
// whose whole was read keeps the whole it gave.
TEST(PieceText, ATextBuiltByAppendingKeepsEveryCopyTakenOnTheWay) {
  PieceText built;
  std::string mirror;
  std::vector<std::pair<PieceText, std::string>> taken;
  for (int line = 0; mirror.size() < 5 * kPiece; ++line) {
    const std::string words = "line " + std::to_string(line) + " of words\n";
    built += words;
    mirror += words;
    if (line % 997 == 0) taken.emplace_back(built, mirror);
    if (line == 9000) {
      // Joined whole (more than one piece by now), then appended to.
      ASSERT_GT(built.piece_count(), 1u);
      const PieceText joined = built;
      EXPECT_EQ(built.flat(), mirror);
      built.append("x");
      EXPECT_EQ(joined.flat(), mirror);
      mirror.append("x");
      EXPECT_EQ(built.flat(), mirror);
    }
  }
  expect_reads_as(built, mirror, "built");
  EXPECT_GT(built.piece_count(), 2u);
  for (const auto& [text, bytes] : taken) expect_reads_as(text, bytes, "taken");
}

}  // namespace
}  // namespace qw::doc
