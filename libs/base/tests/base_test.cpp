#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "qw/base/ascii.hpp"
#include "qw/base/box_overlap.hpp"
#include "qw/base/fault.hpp"
#include "qw/base/geom.hpp"
#include "qw/base/ids.hpp"
#include "qw/base/log.hpp"
#include "qw/base/replace.hpp"
#include "qw/base/result.hpp"
#include "qw/base/shared.hpp"
#include "qw/base/utf16.hpp"
#include "qw/base/utf8.hpp"

namespace qw {
namespace {

struct Rec {
  int a = 0;
  std::vector<int> list;
  bool operator==(const Rec&) const = default;
};

TEST(Shared, MutCopiesOnlyWhenShared) {
  Shared<Rec> one(Rec{1, {1, 2}});
  const Rec* before = one.operator->();
  one.mut().a = 2;  // sole owner: edited in place
  EXPECT_EQ(one.operator->(), before);

  Shared<Rec> snapshot = one;
  EXPECT_TRUE(snapshot.same_as(one));
  one.mut().a = 3;  // shared: copied once
  EXPECT_NE(one.operator->(), before);
  EXPECT_EQ(snapshot->a, 2);
  const Rec* copied = one.operator->();
  one.mut().a = 4;  // no longer shared: in place again
  EXPECT_EQ(one.operator->(), copied);
  EXPECT_EQ(one->a, 4);
}

TEST(Shared, EqualityIsByValue) {
  Shared<Rec> x(Rec{1, {}}), y(Rec{1, {}});
  EXPECT_FALSE(x.same_as(y));
  EXPECT_EQ(x, y);
  y.mut().a = 2;
  EXPECT_NE(x, y);
}

TEST(Ids, DisplayForms) {
  EXPECT_EQ(ItemId{12}.display(), "i12");
  EXPECT_EQ(StoryId{3}.display(), "s3");
  EXPECT_EQ(LayerId{2}.display(), "l2");
  EXPECT_EQ(fmt::format("no such item {}", ItemId{7}), "no such item i7");
}

// Astral characters become a surrogate pair; a surrogate code point or a
// value past U+10FFFF, and malformed UTF-8, become U+FFFD.
TEST(Utf16, UnitsOfTextAndCodePoints) {
  EXPECT_EQ(utf16::from_utf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"a\u00E9\u20AC\U0001F600");
  EXPECT_EQ(utf16::from_utf8("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));
  EXPECT_EQ(utf16::from_utf8("x\xFFy"), u"x\uFFFDy");
  EXPECT_EQ(utf16::from_utf8(""), u"");
  struct Case {
    char32_t in;
    std::u16string out;
  } cases[] = {{U'A', u"A"}, {0xFFFF, u"\uFFFF"}, {0x10000, {0xD800, 0xDC00}}, {0x10FFFF, {0xDBFF, 0xDFFF}},
               {0xD800, u"\uFFFD"}, {0xDFFF, u"\uFFFD"}, {0x110000, u"\uFFFD"}};
  for (const Case& c : cases) {
    std::u16string got;
    utf16::append(got, c.in);
    EXPECT_EQ(got, c.out) << static_cast<std::uint32_t>(c.in);
  }
}

TEST(Utf8, CheckedSlicing) {
  std::string s = "a\xC3\xA9z";  // a é z
  EXPECT_EQ(utf8::slice(s, 0, 3), "a\xC3\xA9");
  EXPECT_THROW((void)utf8::slice(s, 0, 2), InternalFault);
  EXPECT_THROW((void)utf8::slice(s, 2, 4), InternalFault);
  EXPECT_THROW((void)utf8::slice(s, 3, 9), InternalFault);
  EXPECT_THROW((void)utf8::slice(s, 3, 1), InternalFault);
  EXPECT_EQ(utf8::clamp_back(s, 2), 1u);
  EXPECT_EQ(utf8::clamp_forward(s, 2), 3u);
  EXPECT_EQ(utf8::clamp_back(s, 99), s.size());
  // Cut within a character, the whole character goes.
  EXPECT_EQ(utf8::cut_with_ellipsis(s, 4), s);
  EXPECT_EQ(utf8::cut_with_ellipsis(s, 3), "a\xC3\xA9\u2026");
  EXPECT_EQ(utf8::cut_with_ellipsis(s, 2), "a\u2026");
}

TEST(Utf8, DecodeRejectsMalformed) {
  struct Case {
    std::string in;
    std::u32string out;
  } cases[] = {
      {"\xE2\x82\xAC", U"\u20AC"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},      // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xE2\x82", U"\uFFFD\uFFFD"},      // truncated
  };
  for (auto& c : cases) EXPECT_EQ(utf8::to_u32(c.in), c.out) << c.in;
  EXPECT_TRUE(utf8::is_valid("h\xC3\xA9llo"));
  EXPECT_FALSE(utf8::is_valid("\xC0\xAF"));
  EXPECT_EQ(utf8::from_u32(U"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
}

// Names compared without regard to case hold digits and marks too: a
// comparison that matched only letters found "MP4" unlike "mp4" and even
// "a-b" unlike itself.
TEST(Ascii, EqualIgnoringCase) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"idml", "IDML", true},
      {"mp4", "MP4", true},
      {"a-b_c.d", "A-B_C.D", true},
      {"Document Fonts", "document fonts", true},
      {"", "", true},
      {"1", "1", true},
      {"@", "`", false},  // one bit apart, as 'A' and 'a' are
      {"[", "{", false},
      {"idml", "idm", false},
      {"\xc3\x89", "\xc3\xa9", false},  // É and é: only A-Z fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equal_ignoring_ascii_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(equal_ignoring_ascii_case(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
  EXPECT_TRUE(ends_with_ignoring_ascii_case("Chapter 1.IDML", ".idml"));
  EXPECT_FALSE(ends_with_ignoring_ascii_case("ml", ".idml"));
}

TEST(Geom, TransformInvertAndCompose) {
  Transform t = Transform::rotate(0.5) * Transform::translate(10, -4);
  auto inv = t.invert();
  ASSERT_TRUE(inv);
  Point p{3, 7};
  Point back = inv->apply(t.apply(p));
  EXPECT_NEAR(back.x, 3, 1e-12);
  EXPECT_NEAR(back.y, 7, 1e-12);
  // Product order: (A * B).apply(p) == A.apply(B.apply(p)).
  Transform s = Transform::scale(2, 3);
  Point q = (s * Transform::translate(1, 1)).apply({0, 0});
  EXPECT_EQ(q, (Point{2, 3}));
  EXPECT_FALSE(Transform::scale(0, 1).invert());
}

TEST(Geom, ZeroBoxHasNoExtent) {
  Box z;
  Box b{1, 2, 3, 4};
  EXPECT_EQ(z.united(b), b);
  EXPECT_EQ(b.united(z), b);
  EXPECT_EQ(b.united(Box{-1, 0, 2, 2}), (Box{-1, 0, 3, 4}));
  EXPECT_EQ(b.transformed(Transform::translate(1, 1)), (Box{2, 3, 4, 5}));
}

TEST(Geom, BoxesOverlapOnlyByAnArea) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Box b{0, 0, 10, 10};
  struct Case {
    const char* what;
    Box other;
    bool overlaps;
  } cases[] = {
      {"inside", {2, 2, 3, 3}, true},
      {"across a corner", {9, 9, 20, 20}, true},
      {"touching an edge", {10, 0, 20, 10}, false},
      {"touching a corner", {10, 10, 20, 20}, false},
      {"apart", {11, 0, 20, 10}, false},
      {"a NaN corner", {nan, 2, 3, 3}, false},
      {"a NaN far corner", {2, 2, 3, nan}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(overlaps(b, c.other), c.overlaps) << c.what;
    EXPECT_EQ(overlaps(c.other, b), c.overlaps) << c.what << ", the other way";
  }
}

TEST(Fault, CheckedAt) {
  std::vector<int> v{1, 2};
  EXPECT_EQ(at(v, 1), 2);
  EXPECT_THROW(at(v, 2), InternalFault);
}

TEST(Log, FilterDirectives) {
  log::set_filter("warn,quirewright*=info,quirewright_render=off");
  EXPECT_TRUE(log::enabled(log::Level::info, "quirewright_engine::guard"));
  EXPECT_FALSE(log::enabled(log::Level::debug, "quirewright_engine::guard"));
  EXPECT_FALSE(log::enabled(log::Level::error, "quirewright_render"));
  EXPECT_FALSE(log::enabled(log::Level::info, "other"));
  EXPECT_TRUE(log::enabled(log::Level::warn, "other"));
  std::vector<std::string> lines;
  log::add_sink([&](log::Level, std::string_view t, std::string_view m) {
    lines.push_back(std::string(t) + ": " + std::string(m));
  });
  log::info("quirewright::profile", "took {} ms", 12);
  log::debug("quirewright::profile", "hidden");
  log::clear_sinks();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "quirewright::profile: took 12 ms");
  log::set_filter(log::kDefaultFilter);
}

// The filter's parse and match rules, case by case.
TEST(Log, FilterParseAndMatch) {
  using log::Level;
  struct Case {
    const char* filter;
    Level level;
    const char* target;
    bool passes;
  } cases[] = {
      {"warn,quirewright*=info", Level::info, "quirewright", true},
      {"warn,quirewright*=info", Level::info, "quirewright::profile", true},
      {"warn,quirewright*=info", Level::info, "quirewright_render", true},
      {"warn,quirewright*=info", Level::info, "quirewrightx", true},
      {"warn,quirewright*=info", Level::info, "wgpu_core::device", false},
      {"warn,quirewright*=info", Level::warn, "wgpu_core::device", true},
      {"warn,quirewright*=info", Level::debug, "quirewright", false},
      {"debug", Level::debug, "anything", true},
      {"debug", Level::trace, "anything", false},
      // A bare name: its target and sub-modules at trace, nothing else.
      {"quirewright::gpu", Level::trace, "quirewright::gpu::adapter", true},
      {"quirewright::gpu", Level::error, "quirewright", false},
      // The longer name wins: 16 characters against 12.
      {"warn,quirewright*=info,quirewright::gpu=trace", Level::trace, "quirewright::gpu", true},
      {"warn,quirewright*=info,quirewright::gpu=trace", Level::trace, "quirewright::profile", false},
      // Equal names: the later one.
      {"a=info,a=debug", Level::debug, "a", true},
      {"a=debug,a=info", Level::debug, "a", false},
      // A plain name matches only before "::".
      {"quirewright=info", Level::info, "quirewright:x", false},
      {"quirewright=info", Level::info, "quirewrightx", false},
      {"quirewright=info", Level::info, "quirewright::x", true},
      // Skipped pieces; levels in any case; white space around pieces.
      {"=info,x=loud,warn", Level::warn, "x", true},
      {"=info,x=loud,warn", Level::info, "x", false},
      {" \u00a0 a = INFO ,", Level::info, "a", true},
      {", , ,", Level::error, "quirewright", false},
  };
  for (const Case& c : cases) {
    log::LogFilter f = log::parse_log_filter(c.filter);
    EXPECT_EQ(f.enabled(c.level, c.target), c.passes) << c.filter << " / " << c.target;
  }
  EXPECT_EQ(log::parse_log_filter("debug"), (log::LogFilter{Level::debug, {}}));
  EXPECT_EQ(log::parse_log_filter("debug").max_level(), Level::debug);
  EXPECT_EQ(log::parse_log_filter("quirewright::gpu"),
            (log::LogFilter{Level::off, {{"quirewright::gpu", Level::trace}}}));
  EXPECT_EQ(log::parse_log_filter(", , ,").max_level(), Level::off);
  EXPECT_EQ(log::parse_log_filter("=info,x=loud"), log::LogFilter{});
  EXPECT_EQ(log::parse_log_filter("error,a=debug,b=info").max_level(), Level::debug);
}

TEST(Log, ThreadLabels) {
  EXPECT_EQ(log::thread_label(), "main");
  std::string unnamed, named;
  std::thread([&] { unnamed = log::thread_label(); }).join();
  std::thread([&] {
    log::set_thread_name("quirewright-render");
    named = log::thread_label();
  }).join();
  EXPECT_EQ(unnamed, "?");
  EXPECT_EQ(named, "quirewright-render");
}

TEST(Result, CarriesValueOrError) {
  auto half = [](int x) -> Res<int> {
    if (x % 2) return error(fmt::format("{} is odd", x));
    return x / 2;
  };
  EXPECT_EQ(*half(4), 2);
  auto r = half(3);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "3 is odd");
}

// The offset of the first byte that begins no valid sequence, past runs of
// plain ASCII read eight bytes a step, and the white space that starts at
// an offset: a multi-byte space at the very end counts, an invalid byte or
// a zero-width space is none.
TEST(Utf8, FirstInvalidAndWhiteSpaceLength) {
  struct Invalid {
    std::string in;
    std::size_t at;
  };
  const Invalid invalid[] = {
      {"", 0},
      {"plain ascii, more than eight bytes", 34},
      {"0123456789\xC3\xA9\xEF\xBF\xBD", 15},  // é and U+FFFD itself are valid
      {"0123456789\xC0\xAF", 10},                 // overlong
      {"01234567\xE0\x80\xAF", 8},                // overlong in three bytes
      {"ab\xED\xA0\x80", 2},                      // surrogate
      {"abc\xF4\x90\x80\x80", 3},                 // above U+10FFFF
      {"abcd\xE2\x82", 4},                        // cut at the end
      {"\x80z", 0},                               // a lone continuation byte
      {"\xF0\x9F\x98\x80\xF0\x9F\x98", 4},
  };
  for (const Invalid& c : invalid) {
    EXPECT_EQ(utf8::first_invalid(c.in), c.at) << c.in;
    EXPECT_EQ(utf8::is_valid(c.in), c.at == c.in.size()) << c.in;
  }

  struct Space {
    std::string in;
    std::size_t at, length;
  };
  const Space spaces[] = {
      {"a b", 1, 1},
      {"a\tb", 1, 1},
      {"a", 0, 0},
      {"a", 1, 0},
      {"x\u00A0", 1, 2},
      {"x\u1680y", 1, 3},
      {"x\u2000", 1, 3},
      {"x\u200A", 1, 3},
      {"x\u200B", 1, 0},  // zero-width space is no white space
      {"x\u3000", 1, 3},
      {"x\xC2", 1, 0},    // cut
      {"x\xA0", 1, 0},    // a continuation byte alone
  };
  for (const Space& c : spaces) EXPECT_EQ(utf8::white_space_length(c.in, c.at), c.length) << c.in << " at " << c.at;
}

// White space off both ends, inner white space kept; bytes that are no
// character are kept as they are, and white space before them is no end.
TEST(Utf8, TrimWhiteSpace) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" \t\n ", ""},
      {"\u3000a b\u00A0", "a b"},
      {"\u2028x\u2029\u205F", "x"},
      {"x\u200B", "x\u200B"},        // zero-width space is no white space
      {" \x80 ", "\x80"},             // a lone continuation byte after a space
      {"\t\x80\x80\u3000", "\x80\x80"},
      {" x\xE3\x80", "x\xE3\x80"},   // a character cut at the end
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(utf8::trim_white_space(in), out) << in;
}

// Every occurrence replaced, what a replacement puts in not looked at again,
// and an empty text to replace changes nothing.
TEST(Replace, EveryOccurrenceOnce) {
  EXPECT_EQ(replace_all("{n} of {n}", "{n}", "3"), "3 of 3");
  EXPECT_EQ(replace_all("aa", "a", "aa"), "aaaa");
  EXPECT_EQ(replace_all("abc", "", "x"), "abc");
  EXPECT_EQ(replace_all("", "a", "b"), "");
  EXPECT_EQ(replace_all("\u201c{}\u201d edited", "\u201c{}\u201d", "\u201cA.txt\u201d"), "\u201cA.txt\u201d edited");
}

TEST(Ascii, HexDigits) {
  for (unsigned v = 0; v < 256; ++v) EXPECT_EQ(hex_digit_value(hex_digit(v)), static_cast<int>(v & 0xF)) << v;
  EXPECT_EQ(hex_digit(10), 'a');
}

}  // namespace
}  // namespace qw
