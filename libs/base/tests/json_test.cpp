// The JSON value tree, the reader's errors and positions, and the writers'
// layout and number spellings.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "qw/base/fnv.hpp"
#include "qw/base/json.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/base/json_taker.hpp"

namespace qw::json {
namespace {

std::string f64_text(double value) {
  std::string s;
  append_f64(s, value);
  return s;
}

TEST(JsonParse, ErrorsCarryTheReaderTextAndPosition) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[1, 2", "EOF while parsing a list at line 1 column 5"},
      {"[\n1", "EOF while parsing a list at line 2 column 1"},
      {"{\"a\": 1", "EOF while parsing an object at line 1 column 7"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"{\n  \"a\": [1,\n  2,\n", "EOF while parsing a value at line 4 column 0"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"trux", "expected ident at line 1 column 4"},
      {"x", "expected value at line 1 column 1"},
      {"[,1]", "expected value at line 1 column 2"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 7"},
      {"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
      {"01", "invalid number at line 1 column 2"},
      {"-a", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"1ex", "invalid number at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 5"},
      {"[-1.5e99999]", "number out of range at line 1 column 11"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{,}", "key must be a string at line 1 column 2"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800\\n\"", "unexpected end of hex escape at line 1 column 9"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{}\n\n x", "trailing characters at line 3 column 2"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},
      {"\xef\xbb\xbf{}", "expected value at line 1 column 1"},
  };
  for (const Case& c : cases) {
    auto r = parse(c.text);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error().message, c.message) << c.text;
  }
}

TEST(JsonParse, NestingLimitIs127) {
  std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(parse(ok).has_value());
  std::string deep = std::string(128, '[') + std::string(128, ']');
  auto r = parse(deep);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "recursion limit exceeded at line 1 column 128");

  std::string objects;
  for (int i = 0; i < 127; ++i) objects += "{\"a\":";
  std::string tail = "1" + std::string(127, '}');
  EXPECT_TRUE(parse(objects + tail).has_value());
  auto r2 = parse("[" + objects + tail + "]");
  ASSERT_FALSE(r2.has_value());
  EXPECT_EQ(r2.error().message, "recursion limit exceeded at line 1 column 632");
}

TEST(JsonParse, HostileInputIsRefusedInLinearTime) {
  // Ten million openers, and a long flat run of unclosed objects and arrays:
  // both must fail at the nesting limit without walking the rest.
  std::string deep(10'000'000, '[');
  std::string mixed;
  for (int i = 0; i < 1'000'000; ++i) mixed += "{\"k\":[";
  auto start = std::chrono::steady_clock::now();
  auto a = parse(deep);
  auto b = parse(mixed);
  auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(a.has_value());
  ASSERT_FALSE(b.has_value());
  EXPECT_EQ(a.error().message, "recursion limit exceeded at line 1 column 128");
  EXPECT_NE(b.error().message.find("recursion limit exceeded"), std::string::npos);
  EXPECT_LT(std::chrono::duration<double>(elapsed).count(), 2.0);

  // A wide object of many repeated keys stays n log n: the last value wins.
  std::string wide = "{";
  for (int i = 0; i < 200'000; ++i) wide += "\"k" + std::to_string(i % 1000) + "\":" + std::to_string(i) + ",";
  wide += "\"end\":0}";
  auto w = parse(wide);
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->size(), 1001u);
  EXPECT_EQ((*w)["k7"].get_u64(), 199'007u);
}

// The tree may take a bounded number of bytes for each byte of text read:
// a run of tiny values (a 40-byte value for every 2 bytes) is refused close
// to its start, whatever the length of the text, while written documents,
// indented or compact, are read.
TEST(JsonParse, TreeMemoryIsBoundedByTheTextRead) {
  auto run = [](std::string_view item, std::size_t count) {
    std::string t = "[";
    for (std::size_t i = 0; i < count; ++i) {
      if (i) t += ',';
      t += item;
    }
    return t + "]";
  };
  const std::string message = "too many values for the size of the text: holding its lists and objects would take more than 16 bytes of memory for each byte of text (as a long list of one-digit numbers would)";
  struct Case {
    std::string text;
    const char* what;
  } hostile[] = {
      {run("0", 20'000'000), "zeros"},
      {run("[]", 5'000'000), "empty arrays"},
      {run("\"\"", 5'000'000), "empty strings"},
      {"{\"title\":" + run("0", 5'000'000) + "}", "zeros under a key"},
  };
  for (const auto& c : hostile) {
    auto r = parse_text(c.text);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().reason, message) << c.what;
    // Refused within the first few hundred kilobytes, not at the end.
    EXPECT_LT(r.error().column, 1'000'000u) << c.what;
  }

  // Written documents: a member per line, indented, and the same compact.
  std::string indented = "[\n";
  std::string compact = "[";
  for (int i = 0; i < 100'000; ++i) {
    std::string sep = i ? "," : "";
    indented += sep + "\n  {\n    \"id\": " + std::to_string(i) +
                ",\n    \"name\": \"Frame\",\n    \"bounds\": [0.0, 0.0, 100.5, 200.25],\n    \"visible\": true\n  }";
    compact += sep + "{\"id\":" + std::to_string(i) + ",\"name\":\"Frame\",\"bounds\":[0.0,0.0,100.5,200.25],\"visible\":true}";
  }
  indented += "\n]\n";
  compact += "]";
  for (const std::string* t : {&indented, &compact}) {
    auto r = parse_text(*t);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(r->size(), 100'000u);
  }

  // The budget is the reader's option; below the floor any text is read.
  ParseOptions tight;
  tight.tree_bytes_per_text_byte = 4;
  tight.tree_bytes_floor = 0;
  auto refused = parse_text(compact, tight);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().reason, "too many values for the size of the text: holding its lists and objects would take more than 4 bytes of memory for each byte of text (as a long list of one-digit numbers would)");
  EXPECT_EQ(parse_text(run("0", 10'000))->size(), 10'000u);
  auto through_parse = parse(run("0", 1'000'000));
  ASSERT_FALSE(through_parse);
  EXPECT_EQ(through_parse.error().message.rfind(message + " at line 1 column ", 0), 0u);
}

// Long texts are read partly on other threads; the value, the error and its
// position must be those of the reading in turn, whatever the text holds.
TEST(JsonParse, ReadingOnThreadsGivesTheResultOfTheReadingInTurn) {
  // A top-level list of objects as the writer lays them out, each long
  // enough to be read ahead; `element(i)` may put a fault into one.
  // After the list, `after` (members of the top-level object).
  auto document = [](int count, const std::function<std::string(int)>& element, const std::string& after = "") {
    std::string t = "{\n  \"title\": \"t\",\n  \"spreads\": [";
    for (int i = 0; i < count; ++i) t += std::string(i ? "," : "") + "\n    {\n" + element(i) + "\n    }";
    return t + "\n  ]," + after + "\n  \"end\": {\n    \"n\": 1\n  }\n}\n";
  };
  const std::string filler(1200, 'x');
  auto plain = [&](int i) {
    return "      \"id\": " + std::to_string(i) + ",\n      \"text\": \"" + filler + "\",\n      \"list\": [1, 2.5, true, null]";
  };
  auto with = [&](int at, std::string fault) {
    return [=](int i) { return i == at ? plain(i) + fault : plain(i); };
  };
  std::string deep;
  for (int i = 0; i < 130; ++i) deep += "[";
  // A map member long enough to be read ahead beside the list's objects (a
  // document's stories), its member `at` ending in `fault`.
  auto map_member = [&](const std::string& key, int at, const std::string& fault) {
    std::string t = "\n  \"" + key + "\": {";
    for (int i = 0; i < 60; ++i)
      t += std::string(i ? "," : "") + "\n    \"" + std::to_string(i) + "\": {\n      \"text\": \"" + filler +
           "\",\n      \"n\": " + std::to_string(i) + (i == at ? fault : "") + "\n    }";
    return t + "\n  },";
  };
  const std::string stories = map_member("stories", -1, "");
  const struct Case {
    std::string text;
    const char* what;
  } cases[] = {
      {document(40, plain), "written layout"},
      {document(40, with(7, ",\n      \"k\": tru")), "a bad word in one object"},
      {document(40, [&](int i) { return i == 3 || i == 30 ? plain(i) + ",\n      \"k\": -" : plain(i); }), "two faults"},
      {document(40, with(12, ",\n      \"k\": \"a\nb\"")), "a line feed inside a string"},
      {document(40, with(20, ",\n      \"id\": 2")), "a key given twice"},
      {document(40, with(5, ",\n      \"d\": " + deep)), "nesting past the limit"},
      {document(40, with(9, ",\n      \"inner\": [\n    {\n    \"a\": 1\n    }\n      ]")), "objects indented as if read ahead, one level deeper"},
      {document(40, plain).substr(0, 30'000), "a text that ends inside an object"},
      {"[" + document(20, plain) + "]", "the list one level deeper"},
      {"[" + document(20, with(4, ",\n      \"d\": " + std::string(124, '[') + std::string(124, ']'))) + "]",
       "the list one level deeper, with nesting that only fits one level up"},
      {[&] {
         std::string t = "[";
         for (int i = 0; i < 40; ++i) t += std::string(i ? "," : "") + "\n    {\"n\": [" + filler + "0]}";
         return t + "]";
       }(),
       "objects at the first level, one with a bad number"},
      {document(40, plain, stories), "a long map after the list"},
      {document(40, plain, map_member("stories", 31, ",\n      \"k\": tru")), "a bad word in the long map"},
      {document(40, plain, map_member("stories", 8, ",\n      \"n\": 2")), "a key given twice in the long map"},
      {document(40, plain, map_member("stories", 50, ",\n      \"d\": " + deep)), "nesting past the limit in the long map"},
      {document(40, plain, map_member("stories", 2, ",\n      \"d\": " + std::string(124, '[') + std::string(124, ']'))),
       "nesting at the limit in the long map"},
      {"[" + document(20, plain, map_member("stories", 2, ",\n      \"d\": " + std::string(124, '[') + std::string(124, ']'))) + "]",
       "the long map one level deeper, with nesting that only fits one level up"},
      {document(40, with(11, ",\n      \"k\": -"), stories), "a fault in the list before the long map"},
      {document(40, plain, map_member("sto\\\"ries", -1, "")), "the long map's key with an escape"},
      {document(40, plain, stories + stories), "the long map given twice"},
      {document(40, plain, map_member("stories", 20, ",\n      \"in\": [\n    {\n      \"a\": 1\n    }\n      ]")),
       "the long map holding objects laid out as a list's"},
      {document(40, plain, stories).substr(0, document(40, plain).size() + 40'000), "a text that ends inside the long map"},
      {"[" + document(20, plain, stories) + "]", "the long map one level deeper"},
  };
  for (const Case& c : cases) {
    for (bool strict : {false, true}) {
      for (std::size_t per_byte : {std::size_t{16}, std::size_t{4}, std::size_t{2}, std::size_t{1}}) {
        ParseOptions turn;
        turn.duplicate_keys_are_errors = strict;
        turn.tree_bytes_per_text_byte = per_byte;
        turn.tree_bytes_floor = per_byte == 16 ? kTreeBytesFloor : 2000;
        turn.threads_from_bytes = std::numeric_limits<std::size_t>::max();
        ParseOptions threads = turn;
        threads.threads_from_bytes = 0;
        auto a = parse_text(c.text, turn);
        auto b = parse_text(c.text, threads);
        ASSERT_EQ(a.has_value(), b.has_value()) << c.what << " " << strict << " " << per_byte;
        if (a)
          EXPECT_TRUE(*a == *b) << c.what;
        else
          EXPECT_EQ(a.error(), b.error()) << c.what << " " << strict << " " << per_byte;
      }
    }
  }
  // The written layout is read, and a fault reported where it is.
  ASSERT_TRUE(parse_text(document(40, plain)));
  EXPECT_EQ(parse_text(cases[1].text).error().reason, "expected ident");
}

// Objects read ahead can be taken over on their threads: the reading and
// its error are those without a taker, and the tree holds a mark where each
// object taken stands, so that putting the objects back gives the tree.
class KeepingTaker : public ObjectTaker {
 public:
  void expect(std::size_t count) override {
    ++expected;
    taken.assign(count, std::nullopt);
  }
  void take(std::size_t n, Value value) override { taken[n] = std::move(value); }

  // Puts the objects taken back where their marks stand; false on a mark
  // of nothing taken or met twice.
  bool put_back(Value& v, std::vector<bool>& met) const {
    if (std::optional<std::size_t> n = taken_object_number(v)) {
      if (*n >= taken.size() || !taken[*n] || met[*n]) return false;
      met[*n] = true;
      v = *taken[*n];
      return true;
    }
    if (Array* a = v.as_array())
      for (Value& e : *a)
        if (!put_back(e, met)) return false;
    if (Object* o = v.as_object())
      for (Member& m : o->members_for_move())
        if (!put_back(m.value, met)) return false;
    return true;
  }

  int expected = 0;
  std::vector<std::optional<Value>> taken;
};

TEST(JsonParse, ObjectsTakenOverAsTheyAreReadAhead) {
  const std::string filler(1200, 'x');
  auto document = [&](int count, const std::function<std::string(int)>& tail) {
    std::string t = "{\n  \"first\": [";
    for (int i = 0; i < count; ++i)
      t += std::string(i ? "," : "") + "\n    {\n      \"id\": " + std::to_string(i) + ",\n      \"text\": \"" + filler +
           "\"" + tail(i) + "\n    }";
    t += "\n  ],\n  \"second\": [";
    for (int i = 0; i < 10; ++i) t += std::string(i ? "," : "") + "\n    {\n      \"n\": \"" + filler + "\"\n    }";
    return t + "\n  ]\n}\n";
  };
  auto none = [](int) { return std::string(); };
  const struct Case {
    std::string text;
    const char* what;
  } cases[] = {
      {document(30, none), "written layout"},
      {document(30, [](int i) { return i == 6 ? ",\n      \"k\": tru" : ""; }), "a bad word in one object"},
      {document(30, [](int i) { return i == 9 ? ",\n      \"id\": 2" : ""; }), "a key given twice"},
      {document(30, [](int i) { return i == 4 ? ",\n      \"in\": [\n    {\n    \"a\": 1\n    }\n      ]" : ""; }),
       "an object indented as if read ahead, one level deeper"},
      {"[" + document(20, none) + "]", "the lists one level deeper"},
  };
  for (const Case& c : cases) {
    for (std::size_t per_byte : {std::size_t{16}, std::size_t{1}}) {
      ParseOptions plain;
      plain.threads_from_bytes = 0;
      plain.tree_bytes_per_text_byte = per_byte;
      plain.tree_bytes_floor = per_byte == 16 ? kTreeBytesFloor : 2000;
      KeepingTaker taker;
      taker.from = c.text.find("\"first\"");
      taker.to = c.text.find("\"second\"");
      auto want = parse_text(c.text, plain);
      auto got = parse_text_taking(c.text, plain, taker);
      EXPECT_EQ(taker.expected, 1) << c.what;
      // The end of the list found by the reading takes the same objects as
      // the end given.
      KeepingTaker to_end;
      to_end.from = c.text.find("\n  \"first\"");
      to_end.to_end_of_list = true;
      auto got_to_end = parse_text_taking(c.text, plain, to_end);
      EXPECT_EQ(to_end.to, c.text.find("\n  ]", to_end.from)) << c.what;
      EXPECT_EQ(to_end.taken.size(), taker.taken.size()) << c.what << " " << per_byte;
      ASSERT_EQ(want.has_value(), got_to_end.has_value()) << c.what << " " << per_byte;
      if (got_to_end) {
        std::vector<bool> met(to_end.taken.size(), false);
        ASSERT_TRUE(to_end.put_back(*got_to_end, met)) << c.what;
        EXPECT_TRUE(*got_to_end == *want) << c.what << " " << per_byte;
      } else {
        EXPECT_EQ(want.error(), got_to_end.error()) << c.what << " " << per_byte;
      }
      ASSERT_EQ(want.has_value(), got.has_value()) << c.what << " " << per_byte;
      if (!want) {
        EXPECT_EQ(want.error(), got.error()) << c.what << " " << per_byte;
        continue;
      }
      std::vector<bool> met(taker.taken.size(), false);
      ASSERT_TRUE(taker.put_back(*got, met)) << c.what;
      EXPECT_TRUE(*got == *want) << c.what << " " << per_byte;
      // Only objects within the first list are handed over.
      for (const std::optional<Value>& v : taker.taken)
        if (v) {
          EXPECT_FALSE(v->find("n")) << c.what;
        }
    }
  }
  // In the written layout every object of the first list is taken.
  KeepingTaker taker;
  const std::string text = document(30, none);
  taker.from = text.find("\"first\"");
  taker.to = text.find("\"second\"");
  ParseOptions taking;
  taking.threads_from_bytes = 0;
  Value tree = parse_text_taking(text, taking, taker).value();
  ASSERT_EQ(taker.taken.size(), 30u);
  for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(taken_object_number(tree["first"][i]), i);
  EXPECT_EQ(taken_object_number(Value(text.substr(0, 20))), std::nullopt);

  // A text whose lists do not end on a line of their own has no end to
  // find: nothing is taken, and the tree is read as it is.
  std::string unended = text;
  for (std::size_t at; (at = unended.find("\n  ]")) != std::string::npos;) unended.replace(at, 4, " ]");
  KeepingTaker none_found;
  none_found.from = unended.find("\n  \"first\"");
  none_found.to_end_of_list = true;
  auto read_unended = parse_text_taking(unended, taking, none_found);
  ASSERT_TRUE(read_unended);
  EXPECT_EQ(none_found.to, none_found.from);
  EXPECT_TRUE(none_found.taken.empty());
  EXPECT_TRUE(*read_unended == parse_text(unended).value());
}

// The text is looked through in parts side by side: the end of the list
// is found wherever it stands against the parts' seams.
TEST(JsonParse, ListEndFoundAcrossThePartsSeams) {
  ParseOptions taking;
  taking.threads_from_bytes = 0;
  for (std::size_t pad = 0; pad < 60; ++pad) {
    const std::string text = "{\n  \"pad\": \"" + std::string(pad, 'x') +
                             "\",\n  \"first\": [\n    {\n      \"n\": 1\n    }\n  ],\n  \"second\": []\n}\n";
    KeepingTaker to_end;
    to_end.from = text.find("\n  \"first\"");
    to_end.to_end_of_list = true;
    auto read = parse_text_taking(text, taking, to_end);
    ASSERT_TRUE(read) << pad;
    EXPECT_EQ(to_end.to, text.find("\n  ]", to_end.from)) << pad;
  }
}

// tests/data/json: y_*.json must be read, n_*.json refused with a position.
TEST(JsonParse, Corpus) {
  namespace fs = std::filesystem;
  const std::regex position(R"(.+ at line [0-9]+ column [0-9]+$)");
  int accepted = 0, refused = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(QW_TEST_DATA_DIR) / "json")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    const std::string name = entry.path().filename().string();
    auto r = parse(text);
    if (name.starts_with("y_")) {
      ASSERT_TRUE(r.has_value()) << name << ": " << r.error().message;
      // What was read is written and read back unchanged.
      auto again = parse(to_compact(*r).value());
      ASSERT_TRUE(again.has_value()) << name;
      EXPECT_EQ(*again, *r) << name;
      ++accepted;
    } else if (name.starts_with("n_")) {
      ASSERT_FALSE(r.has_value()) << name << " was read";
      EXPECT_TRUE(std::regex_match(r.error().message, position)) << name << ": " << r.error().message;
      ++refused;
    }
  }
  EXPECT_GT(accepted, 0);
  EXPECT_GT(refused, 0);
}

TEST(JsonParse, NumbersKeepTheirForm) {
  struct Case {
    std::string text;
    Value expected;
  };
  const Case cases[] = {
      {"0", Value(std::uint64_t{0})},
      {"42", Value(42)},
      {"-7", Value(std::int64_t{-7})},
      {"18446744073709551615", Value(std::numeric_limits<std::uint64_t>::max())},
      {"18446744073709551616", Value(18446744073709551616.0)},
      {"-9223372036854775808", Value(std::numeric_limits<std::int64_t>::min())},
      {"-9223372036854775809", Value(-9223372036854775809.0)},
      {"3.0", Value(3.0)},
      {"1e2", Value(100.0)},
      {"1E-2", Value(0.01)},
      {"-2.5e+3", Value(-2500.0)},
      {"0.1", Value(0.1)},
      {"1e-400", Value(0.0)},
      {"1.7976931348623157e308", Value(1.7976931348623157e308)},
  };
  for (const Case& c : cases) {
    auto r = parse(c.text);
    ASSERT_TRUE(r.has_value()) << c.text << ": " << r.error().message;
    EXPECT_EQ(*r, c.expected) << c.text;
    EXPECT_EQ(r->kind(), Kind::Number);
  }
  auto neg_zero = parse("-0");
  ASSERT_TRUE(neg_zero && neg_zero->is_f64());
  EXPECT_TRUE(std::signbit(*neg_zero->as_f64()));
  EXPECT_TRUE(parse("3")->is_u64());
  EXPECT_TRUE(parse("-3")->is_i64());
  EXPECT_TRUE(parse("3.0")->is_f64());
}

// Every decimal literal reads as the double std::from_chars makes of it, to
// the bit: seeded random literals with up to 20 digits, split anywhere by
// the point, with and without a sign and an exponent, around the edge of
// the integers a double holds exactly (2^53) and of the powers of ten.
TEST(JsonParse, DecimalsReadAsTheNearestDouble) {
  const unsigned seed = 20261221;
  std::mt19937_64 random(seed);
  auto check = [&](const std::string& literal) {
    double want = 0;
    const auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), want);
    if (ec != std::errc() || end != literal.data() + literal.size()) return;
    auto got = parse(literal);
    ASSERT_TRUE(got && got->is_f64()) << literal << " seed " << seed;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*got->as_f64()), std::bit_cast<std::uint64_t>(want))
        << literal << " seed " << seed;
  };
  for (const char* edge : {"9007199254740992.0", "9007199254740993.0", "9007199254740991.5", "900719925474099.25",
                           "0.9007199254740993", "0.0000000000000000000001", "1.0000000000000000000001",
                           "123456789012345678.9", "-0.0", "0.30000000000000004", "-1.5", "1e22", "2.5e-3"})
    check(edge);
  for (int round = 0; round < 20000; ++round) {
    const std::size_t digits = 1 + random() % 20;
    std::string d;
    for (std::size_t i = 0; i < digits; ++i) d += static_cast<char>('0' + random() % 10);
    std::size_t point = random() % digits;
    std::string whole = d.substr(0, point + 1), fraction = d.substr(point + 1);
    // No leading zeros before the point (the grammar allows one "0").
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    if (fraction.empty()) fraction = "0";
    std::string literal = (random() % 2 ? "-" : "") + whole + "." + fraction;
    if (random() % 8 == 0) literal += "e" + std::to_string(static_cast<int>(random() % 40) - 20);
    check(literal);
  }
}

// Strings and the space between values are read eight bytes a step: each
// quote, backslash, control byte, line feed or non-ASCII byte is found at
// every place of a step, and the errors point where they did byte by byte.
TEST(JsonParse, StringsAndSpaceAtEveryPlaceOfAStep) {
  for (std::size_t lead = 0; lead < 17; ++lead) {
    const std::string pad(lead, 'a'), space(lead, ' ');
    auto plain = parse(space + "\"" + pad + "\"" + space);
    ASSERT_TRUE(plain) << lead;
    EXPECT_EQ(*plain->as_string(), pad);
    auto escaped = parse("\"" + pad + "\\n" + pad + "\"");
    ASSERT_TRUE(escaped) << lead;
    EXPECT_EQ(*escaped->as_string(), pad + "\n" + pad);
    auto accented = parse("\"" + pad + "\xc3\xa9" + pad + "\"");
    ASSERT_TRUE(accented) << lead;
    EXPECT_EQ(*accented->as_string(), pad + "\xc3\xa9" + pad);
    auto list = parse("[" + space + "1," + space + "\n" + space + "\t2" + space + "]");
    ASSERT_TRUE(list) << lead;
    EXPECT_EQ(list->size(), 2u);

    auto control = parse("\"" + pad + "\x01" + pad + "\"");
    ASSERT_FALSE(control) << lead;
    EXPECT_EQ(control.error().message, "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                                           std::to_string(lead + 2));
    auto bad_utf8 = parse("\"" + pad + "\xc3\x28" + pad + "\"");
    ASSERT_FALSE(bad_utf8) << lead;
    EXPECT_EQ(bad_utf8.error().message, "invalid unicode code point at line 1 column " + std::to_string(2 * lead + 4));
    auto unended = parse("\"" + pad);
    ASSERT_FALSE(unended) << lead;
    EXPECT_EQ(unended.error().message, "EOF while parsing a string at line 1 column " + std::to_string(lead + 1));
    auto trailing = parse("1" + space + "x" + space);
    ASSERT_FALSE(trailing) << lead;
    EXPECT_EQ(trailing.error().message, "trailing characters at line 1 column " + std::to_string(lead + 2));
    auto eof = parse("[" + space);
    ASSERT_FALSE(eof) << lead;
    EXPECT_EQ(eof.error().message, "EOF while parsing a list at line 1 column " + std::to_string(lead + 1));
  }
}

// An object's members are sorted by key as std::string orders them (bytes
// as unsigned), stably, the last of equal keys kept; seeded random records
// against a plain stable sort, with keys that share their first eight bytes,
// hold NUL or high bytes, are empty, or repeat, and records past the small
// size sorted on the stack.
TEST(JsonObject, MembersSortedByKeyTheLastOfEqualKeysKept) {
  const unsigned seed = 20261220;
  std::mt19937 random(seed);
  const std::vector<std::string> stems = {"", "a", "ab", "textFrame", "textFrameOptions", "textFrameOptionz",
                                          std::string("ab\0c", 4), std::string("ab\0", 3), "\xff", "\x80x", "Z"};
  for (int round = 0; round < 400; ++round) {
    const std::size_t n = random() % 4 == 0 ? 40 + random() % 40 : random() % 12;
    std::vector<Member> members;
    for (std::size_t i = 0; i < n; ++i) {
      std::string key = stems[random() % stems.size()];
      if (random() % 2) key += static_cast<char>(random() % 256);
      members.push_back(Member{key, Value(static_cast<std::uint64_t>(i))});
    }
    std::vector<Member> want = members;
    std::stable_sort(want.begin(), want.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
    std::vector<Member> last;
    for (std::size_t i = 0; i < want.size(); ++i)
      if (i + 1 == want.size() || want[i + 1].key != want[i].key) last.push_back(want[i]);
    Object got = Object::from_members(members);
    ASSERT_EQ(got.size(), last.size()) << "seed " << seed << " round " << round;
    for (std::size_t i = 0; i < last.size(); ++i) {
      EXPECT_EQ(got.members_for_move()[i].key, last[i].key) << "seed " << seed << " round " << round << " at " << i;
      EXPECT_TRUE(got.members_for_move()[i].value == last[i].value) << "seed " << seed << " round " << round << " at " << i;
      const Value* found = got.find(last[i].key);
      ASSERT_TRUE(found) << "seed " << seed << " round " << round;
      EXPECT_TRUE(*found == last[i].value) << "seed " << seed << " round " << round;
    }
  }
}

// Objects read from a text are in key order as from_members orders their
// members in text order. Records of a kind repeat their keys' order, which
// the reader keeps and uses again: seeded lists of objects that repeat a
// few key orders, with keys that share their first eight bytes (so only
// those bytes are alike from one object to the next), hold NUL or high
// bytes, are empty, or repeat within an object.
TEST(JsonParse, ObjectsOfRepeatedKeyOrdersAreInKeyOrder) {
  const unsigned seed = 20261229;
  std::mt19937 random(seed);
  const std::vector<std::string> stems = {"",         "id",        "a",         "textFrame", "textFrameOptions",
                                          "textFrameOptionz", std::string("ab\0c", 4), std::string("ab\0", 3),
                                          "ab",       "\xc3\xa9",  "Z",         "zzzzzzzzA", "zzzzzzzzB"};
  // Orders of keys each given once, one that repeats a key and one longer
  // than the reader keeps orders for.
  std::vector<std::vector<std::string>> orders;
  for (int k = 0; k < 8; ++k) {
    std::vector<std::string> keys;
    const std::size_t n = k == 7 ? 70 : 2 + random() % 11;
    while (keys.size() < n) {
      std::string key = stems[random() % stems.size()] + std::to_string(random() % 10);
      if (k == 6 || std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    orders.push_back(keys);
  }
  for (int round = 0; round < 50; ++round) {
    std::string text = "[";
    std::vector<std::vector<Member>> want;
    for (int o = 0; o < 40; ++o) {
      std::vector<std::string> keys = orders[random() % orders.size()];
      // Now and then the same keys' first eight bytes with others after them,
      // or the keys of another order shuffled (orders of as many keys that
      // differ must not be taken for one another).
      if (random() % 4 == 0)
        for (std::string& key : keys)
          if (key.size() > 8) key.back() = static_cast<char>('0' + random() % 10);
      if (random() % 2 == 0) std::shuffle(keys.begin(), keys.end(), random);
      std::vector<Member> members;
      text += o ? ",{" : "{";
      for (std::size_t i = 0; i < keys.size(); ++i) {
        members.push_back(Member{keys[i], Value(static_cast<std::uint64_t>(i))});
        if (i) text += ",";
        write_json_string(text, keys[i]);
        text += ":" + std::to_string(i);
      }
      text += "}";
      want.push_back(std::move(members));
    }
    text += "]";
    auto parsed = parse(text);
    ASSERT_TRUE(parsed) << parsed.error().message;
    const Array& got = *parsed->as_array();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t o = 0; o < want.size(); ++o)
      EXPECT_TRUE(*got[o].as_object() == Object::from_members(want[o])) << "seed " << seed << " round " << round << " object " << o;
  }
}

TEST(JsonParse, StringsAndObjects) {
  auto r = parse(R"({"b": 1, "a": "x\u00e9\ud83d\ude00\/\"\\\b\f\n\r\t", "B": [], "a": "last"})");
  ASSERT_TRUE(r.has_value());
  const Object& o = *r->as_object();
  ASSERT_EQ(o.size(), 3u);
  // Byte order: upper case before lower case; the repeated key keeps its last value.
  EXPECT_EQ(o.members()[0].key, "B");
  EXPECT_EQ(o.members()[1].key, "a");
  EXPECT_EQ(o.members()[2].key, "b");
  EXPECT_EQ((*r)["a"].get_string(), "last");

  auto s = parse(R"("x\u00e9\ud83d\ude00\/\"\\\b\f\n\r\t\u0000")");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(*s->as_string(), std::string("x\xc3\xa9\xf0\x9f\x98\x80/\"\\\b\f\n\r\t\0", 16));

  auto esc_key = parse(R"({"\u006eame": 1})");
  ASSERT_TRUE(esc_key.has_value());
  EXPECT_TRUE(esc_key->find("name"));
}

TEST(JsonValue, BuildingAndTypedAccess) {
  Value v = Value::object({{"name", "A"}, {"size", 12.0}, {"count", 3}, {"neg", -4}});
  v.set("tags", Value::array({"x", "y"}));
  v.set("name", "B");
  EXPECT_EQ(v["name"].get_string(), "B");
  EXPECT_EQ(v["size"].get_f64(), 12.0);
  EXPECT_EQ(v["count"].get_u64(), 3u);
  EXPECT_EQ(v["count"].get_i64(), 3);
  EXPECT_EQ(v["count"].get_f64(), 3.0);
  EXPECT_EQ(v["neg"].get_i64(), -4);
  EXPECT_FALSE(v["neg"].get_u64());
  EXPECT_FALSE(v["size"].get_i64());
  EXPECT_TRUE(v["missing"].is_null());
  EXPECT_EQ(v["tags"][1].get_string(), "y");
  EXPECT_TRUE(v["tags"][5].is_null());
  EXPECT_EQ(v["tags"][0].get_string(), "x");
  EXPECT_TRUE(v["tags"][-1].is_null());
  EXPECT_EQ(v.size(), 5u);

  Value list;
  list.push(1);
  list.push(true);
  EXPECT_EQ(to_compact(list).value(), "[1,true]");

  Object& o = *v.as_object();
  EXPECT_EQ(o.take("count").value(), Value(3));
  EXPECT_FALSE(o.contains("count"));
  std::string keys;
  for (const Member& m : o) keys += m.key + ",";
  EXPECT_EQ(keys, "name,neg,size,tags,");
}

TEST(JsonWrite, FloatSpellings) {
  struct Case {
    double value;
    std::string as_f64;
    std::string as_f32;
  };
  const Case cases[] = {
      {1, "1.0", "1.0"},
      {612, "612.0", "612.0"},
      {0.1, "0.1", "0.1"},
      {12.5, "12.5", "12.5"},
      {1.0 / 3.0, "0.3333333333333333", "0.33333334"},
      {1e12, "1000000000000.0", "1000000000000.0"},
      {1e13, "10000000000000.0", "1e+13"},
      {1e15, "1000000000000000.0", "1e+15"},
      {1e16, "1e+16", "1e+16"},
      {1073741824.0, "1073741824.0", "1073741800.0"},
      {0.000015, "0.000015", "0.000015"},
      {0.00001, "0.00001", "0.00001"},
      {1e-6, "1e-6", "0.000001"},
      {1e-7, "1e-7", "1e-7"},
      {2.5e-7, "2.5e-7", "2.5e-7"},
      {1.5e-7, "1.5e-7", "1.5e-7"},
      {2.5e20, "2.5e+20", "2.5e+20"},
      {1234.5, "1234.5", "1234.5"},
      {0.00012, "0.00012", "0.00012"},
      {0, "0.0", "0.0"},
      {-0.0, "-0.0", "-0.0"},
      {-2.5, "-2.5", "-2.5"},
      {16777217, "16777217.0", "16777216.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f64_text(c.value), c.as_f64) << c.as_f64;
    EXPECT_EQ(format_f32(static_cast<float>(c.value)), c.as_f32) << c.as_f32;
  }
  EXPECT_EQ(f64_text(std::numeric_limits<double>::max()), "1.7976931348623157e+308");
  EXPECT_EQ(f64_text(-std::numeric_limits<double>::max()), "-1.7976931348623157e+308");
  EXPECT_EQ(format_f32(std::numeric_limits<float>::max()), "3.4028235e+38");
  EXPECT_EQ(f64_text(std::numeric_limits<double>::denorm_min()), "5e-324");
  EXPECT_EQ(format_f32(std::numeric_limits<float>::denorm_min()), "1e-45");
  EXPECT_EQ(f64_text(std::nan("")), "null");
  EXPECT_EQ(format_f32(std::numeric_limits<float>::infinity()), "null");
}

// Whole numbers are spelled from their integer digits up to 2^53 (2^24 for
// 32 bits), past which the shortest digits are found as for any number.
TEST(JsonWrite, WholeNumbersAtTheEdgeOfExactIntegers) {
  const std::pair<double, std::string_view> f64_cases[] = {
      {9007199254740991.0, "9007199254740991.0"}, {9007199254740992.0, "9007199254740992.0"},
      {9007199254740994.0, "9007199254740994.0"}, {-9007199254740991.0, "-9007199254740991.0"},
      {4503599627370495.5, "4503599627370495.5"}, {-4096.0, "-4096.0"},
      {999999999999999.0, "999999999999999.0"},   {1e21, "1e+21"},
  };
  for (const auto& [value, spelled] : f64_cases) EXPECT_EQ(f64_text(value), spelled);
  const std::pair<float, std::string_view> f32_cases[] = {
      {16777215.0f, "16777215.0"}, {16777216.0f, "16777216.0"}, {-16777215.0f, "-16777215.0"},
      {8388607.5f, "8388607.5"},   {-1.0f, "-1.0"},
  };
  for (const auto& [value, spelled] : f32_cases) EXPECT_EQ(format_f32(value), spelled);
}

// Each byte that needs an escape, at every place of an eight-byte step and
// beside others, between plain ASCII and UTF-8 bytes that are kept as they
// are.
TEST(JsonWrite, EscapesAtEveryPlaceOfAStep) {
  const std::pair<char, std::string_view> escapes[] = {
      {'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"}, {'\t', "\\t"}, {'\n', "\\n"}, {'\f', "\\f"}, {'\r', "\\r"},
      {'\0', "\\u0000"}, {'\x1f', "\\u001f"},
  };
  for (std::size_t lead = 0; lead < 19; ++lead)
    for (const auto& [byte, escape] : escapes) {
      const std::string pad(lead, 'a');
      std::string out;
      write_json_string(out, pad + byte + "\xc3\xa9" + byte + byte + pad + "\x7f");
      EXPECT_EQ(out, "\"" + pad + std::string(escape) + "\xc3\xa9" + std::string(escape) + std::string(escape) +
                         pad + "\x7f\"")
          << lead << " " << static_cast<int>(byte);
    }
}

TEST(JsonWrite, PrettyLayout) {
  Value v = Value::object({{"a", 1}, {"b", Value::empty_array()}, {"c", Value::array({2.5})}});
  EXPECT_EQ(to_pretty(v).value(), "{\n  \"a\": 1,\n  \"b\": [],\n  \"c\": [\n    2.5\n  ]\n}");
  EXPECT_EQ(to_pretty(Value::empty_object()).value(), "{}");
  EXPECT_EQ(to_pretty(Value::object({{"e", Value::empty_object()}})).value(), "{\n  \"e\": {}\n}");

  // The streaming writer keeps the caller's member order.
  Writer w;
  w.begin_object();
  w.key("align");
  w.string("center");
  w.key("nestedStyles");
  w.begin_array();
  w.end_array();
  w.key("tabs");
  w.begin_array();
  w.begin_object();
  w.key("position");
  w.f64(36);
  w.key("align");
  w.string("left");
  w.end_object();
  w.end_array();
  w.key("shadingOffsets");
  w.begin_array();
  for (double d : {0.0, 1.5, 0.0, 1.5}) w.f64(d);
  w.end_array();
  w.end_object();
  EXPECT_EQ(std::move(w).finish().value(),
            "{\n"
            "  \"align\": \"center\",\n"
            "  \"nestedStyles\": [],\n"
            "  \"tabs\": [\n"
            "    {\n"
            "      \"position\": 36.0,\n"
            "      \"align\": \"left\"\n"
            "    }\n"
            "  ],\n"
            "  \"shadingOffsets\": [\n"
            "    0.0,\n"
            "    1.5,\n"
            "    0.0,\n"
            "    1.5\n"
            "  ]\n"
            "}");
}

TEST(JsonWrite, CompactLayoutAndStrings) {
  Value v = Value::object({{"a", Value::array({1, 2.5, "x", nullptr, false})}, {"b", Value::empty_object()}});
  EXPECT_EQ(to_compact(v).value(), R"({"a":[1,2.5,"x",null,false],"b":{}})");

  std::string s;
  write_json_string(s, "\t\n\x1f\"\\/\xc3\xa9\xe2\x80\xa8\x7f\x01\x1b\b\f\r");
  EXPECT_EQ(s, "\"\\t\\n\\u001f\\\"\\\\/\xc3\xa9\xe2\x80\xa8\x7f\\u0001\\u001b\\b\\f\\r\"");
}

// Outline: the members and elements one and two levels deep on lines of
// their own, as pretty lays them out (empty ones "{}" and "[]" on their
// key's line), each of them compact within.
TEST(JsonWrite, OutlineLayout) {
  const Value v = Value::object({{"a", 1},
                                 {"b", Value::empty_array()},
                                 {"c", Value::array({Value::object({{"x", Value::array({1, 2})}, {"y", "s: t"}}), 2.5})},
                                 {"d", Value::object({{"12", Value::object({{"k", Value::empty_object()}})}})},
                                 {"e", Value::array({Value::empty_array()})}});
  Writer w(Style::outline);
  w.value(v);
  EXPECT_EQ(std::move(w).finish().value(),
            "{\n"
            "  \"a\": 1,\n"
            "  \"b\": [],\n"
            "  \"c\": [\n"
            "    {\"x\":[1,2],\"y\":\"s: t\"},\n"
            "    2.5\n"
            "  ],\n"
            "  \"d\": {\n"
            "    \"12\": {\"k\":{}}\n"
            "  },\n"
            "  \"e\": [\n"
            "    []\n"
            "  ]\n"
            "}");
  // Values inside one written apart at the depth it stands take the
  // layout of that depth.
  Writer part(Style::outline, 2);
  part.value(Value::object({{"x", Value::array({1})}}));
  EXPECT_EQ(std::move(part).finish().value(), R"({"x":[1]})");
}

// A writer streaming its text hands it over in runs between values, each
// once it holds at least the run's size, and keeps none: the runs joined
// are the text it would have given whole, in every style, with the lists
// written side by side.
TEST(JsonWrite, StreamedTextIsTheWholeText) {
  Array list;
  for (int i = 0; i < 600; ++i) list.push_back(Value::object({{"n", i}, {"t", std::string(i % 40, 'x')}}));
  const Value v = Value::object({{"list", Value(list)}, {"z", "end"}});
  for (Style style : {Style::pretty, Style::compact, Style::outline}) {
    Writer whole(style);
    whole.value(v);
    const std::string want = std::move(whole).finish().value();
    for (std::size_t every : {std::size_t{1}, std::size_t{100}, std::size_t{1} << 20}) {
      std::string joined;
      std::size_t runs = 0, largest = 0;
      Writer w(style);
      w.stream_to(
          [&](std::string_view run) {
            joined += run;
            ++runs;
            largest = std::max(largest, run.size());
          },
          every);
      w.value(v);
      EXPECT_EQ(std::move(w).finish().value(), "");
      EXPECT_EQ(joined, want) << every;
      if (every == 100) {
        EXPECT_GT(runs, want.size() / 400) << "handed over as it goes";
        EXPECT_LT(largest, 400u) << "no run much past its size";
      }
    }
  }
}

TEST(JsonWrite, NonFiniteNumbersAreRefused) {
  Value v = Value::object({{"opacity", std::nan("")}});
  auto r = to_pretty(v);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message,
            "the number in `opacity` is not finite (NaN or infinity) and cannot be written as JSON");
  EXPECT_FALSE(to_compact(Value(std::numeric_limits<double>::infinity())).has_value());
  Writer w(Style::compact);
  w.begin_array();
  w.f32(std::numeric_limits<float>::infinity());
  w.end_array();
  EXPECT_FALSE(std::move(w).finish().has_value());
}

TEST(JsonWrite, WidenedFloatsAndRoundTrip) {
  EXPECT_EQ(to_compact(Value(0.1f)).value(), "0.10000000149011612");
  EXPECT_EQ(to_compact(Value(0.5f)).value(), "0.5");
  Value v = Value::object({{"k", Value::array({1, -2, 3.25, "s\n", true, nullptr})},
                           {"n", Value::object({{"z", 1e300}, {"y", -0.0}})}});
  for (Style style : {Style::pretty, Style::compact}) {
    Writer w(style);
    w.value(v);
    auto text = std::move(w).finish();
    ASSERT_TRUE(text.has_value());
    auto back = parse(*text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, v);
  }
}

TEST(JsonDescribe, ValuesInErrorTexts) {
  EXPECT_EQ(describe(Value()), "null");
  EXPECT_EQ(describe(Value(true)), "boolean `true`");
  EXPECT_EQ(describe(Value(42)), "integer `42`");
  EXPECT_EQ(describe(Value(-7)), "integer `-7`");
  EXPECT_EQ(describe(Value(1.0)), "floating point `1.0`");
  EXPECT_EQ(describe(Value(255.0)), "floating point `255.0`");
  EXPECT_EQ(describe(Value("A4")), "string \"A4\"");
  EXPECT_EQ(describe(Value("a\"b")), "string \"a\\\"b\"");
  EXPECT_EQ(describe(Value::empty_array()), "sequence");
  EXPECT_EQ(describe(Value::empty_object()), "map");
}

TEST(JsonHash, Fnv1a) {
  EXPECT_EQ(fnv1a_64_hex(""), "cbf29ce484222325");
  EXPECT_EQ(fnv1a_64_hex("abc"), "e71fa2190541574b");
  // A hash carried on from another's is the hash of the two texts joined.
  EXPECT_EQ(qw::fnv1a_64("bc", qw::fnv1a_64("a")), fnv1a_64("abc"));
}

// A number is taken as its nearest 32-bit float: a little past the largest
// float (its shortest text, 3.4028235e38, among them) is that float; half a
// last place past it or more would be an infinity and is refused.
TEST(JsonFloat, NumbersRoundToTheNearestFiniteFloat) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  struct Case {
    double given;
    std::optional<float> read;
  } cases[] = {{3.4028234663852886e38, kLargest},
               {3.4028235e38, kLargest},
               {3.40282356e38, kLargest},
               {-3.40282356e38, -kLargest},
               {static_cast<double>(kLargest) + 0x1p103, std::nullopt},
               {3.5e38, std::nullopt},
               {1e39, std::nullopt},
               {std::numeric_limits<double>::infinity(), std::nullopt},
               {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
               {0.1, 0.1f},
               {-0.0, -0.0f}};
  for (const Case& c : cases) EXPECT_EQ(finite_f32(c.given), c.read) << c.given;
}

}  // namespace
}  // namespace qw::json
