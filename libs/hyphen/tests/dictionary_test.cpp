/*
 * Checks the packed hyphenation dictionary: its parser, access by index and search by word. Most
 * tests build a small dictionary from records, compress it and parse it back, comparing words and
 * break masks; one reads the built-in dictionary instead. Failures are checked through the
 * parser's error messages where these are fixed.
 */
#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qw/hyphen/dictionary.hpp"

namespace qw::hyphen {
namespace {

// The negative window size makes zlib write a raw stream without header or checksum. The buffer is
// sized by deflateBound, so a single call with Z_FINISH can complete the stream.
std::vector<std::uint8_t> deflate_raw(std::string_view data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// One entry: a byte telling how many bytes to reuse from the entry before, the new bytes, and a
// line feed.
std::string record(unsigned prefix, std::string_view suffix) {
  std::string r(1, static_cast<char>(prefix));
  r += suffix;
  r += '\n';
  return r;
}

TEST(DictionaryFormat, ParsesFrontCodedEntries) {
  // Prefixes count the hyphens of the previous entry as well. After aai-un, prefix 2 with l-borg
  // gives aal-borg; prefix 8 with nothing new then repeats all eight bytes, so a duplicate entry
  // is accepted.
  std::string body = std::string(kDictionaryMagic) + record(0, "a") + record(1, "-a") + record(1, "a-chen") +
                     record(2, "i-un") + record(2, "l-borg") + record(8, "");
  auto dict = parse_hyphenation_dictionary(deflate_raw(body));
  ASSERT_TRUE(dict) << dict.error().message;
  ASSERT_EQ(dict->size(), 6u);
  const char* words[] = {"a", "aa", "aachen", "aaiun", "aalborg", "aalborg"};
  const std::uint64_t masks[] = {0, 1u << 1, 1u << 2, 1u << 3, 1u << 3, 1u << 3};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(get_dictionary_entry(*dict, i), std::make_pair(std::string(words[i]), masks[i])) << i;
    EXPECT_EQ(find_dictionary_word(*dict, words[i]), masks[i]) << i;
  }
  EXPECT_EQ(dict->longest, 7u);
}

// Blocks read on their own: the words around each block's start (written
// whole though it shares a prefix with the word before) are found, and so
// is nothing between or beyond them.
TEST(DictionaryFormat, WordsAcrossBlocks) {
  std::string body(kDictionaryMagic);
  std::vector<std::string> words;
  for (std::size_t i = 0; i < 3 * kDictionaryBlock + 5; ++i) {
    // Every fifth entry shares nothing with the one before it.
    std::string w = "word-" + std::to_string(1000 + i);
    // The six shared bytes are "word-" and the thousands digit. That digit can change only where i
    // is a multiple of 1000, and so of 5, where the entry is written whole.
    const unsigned shared = i % 5 == 0 ? 0 : 6;
    body += record(shared, w.substr(shared));
    words.push_back("word" + std::to_string(1000 + i));
  }
  auto dict = parse_hyphenation_dictionary(deflate_raw(body));
  ASSERT_TRUE(dict) << dict.error().message;
  ASSERT_EQ(dict->size(), words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(get_dictionary_word(*dict, i), words[i]) << i;
    EXPECT_EQ(find_dictionary_word(*dict, words[i]), 1u << 4) << words[i];
    // word10000 would sort between word1000 and word1001, so each of these searches ends in a gap
    // or past the last word.
    EXPECT_EQ(find_dictionary_word(*dict, words[i] + "0"), std::nullopt) << words[i];
  }
  EXPECT_EQ(find_dictionary_word(*dict, "word"), std::nullopt);
  EXPECT_EQ(find_dictionary_word(*dict, "a"), std::nullopt);
  EXPECT_EQ(find_dictionary_word(*dict, "zz"), std::nullopt);
}

TEST(DictionaryFormat, Errors) {
  const std::string magic(kDictionaryMagic);
  struct Case {
    const char* what;
    std::string inflated;
    const char* error;
  };
  // A prefix may not exceed the length of the previous entry, which is zero for the first. The
  // last case ends in a UTF-8 lead byte with no byte to continue it.
  const Case cases[] = {
      {"short header", "QWHYPH", "hyphenation dictionary: bad header"},
      {"wrong magic", "QWHYPH2\n" + record(0, "a"), "hyphenation dictionary: bad header"},
      {"first prefix beyond nothing", magic + record(1, "a"), "hyphenation dictionary: bad prefix"},
      {"prefix longer than previous", magic + record(0, "ab") + record(3, "c"), "hyphenation dictionary: bad prefix"},
      {"no final line feed", magic + record(0, "ab") + std::string(1, '\1') + "c", "hyphenation dictionary: truncated"},
      {"one byte left", magic + record(0, "ab") + std::string(1, '\0'), "hyphenation dictionary: truncated"},
      {"bad utf-8", magic + record(0, "a\xC3"), "hyphenation dictionary: bad utf-8"},
  };
  for (const auto& c : cases) {
    auto dict = parse_hyphenation_dictionary(deflate_raw(c.inflated));
    ASSERT_FALSE(dict) << c.what;
    EXPECT_EQ(dict.error().message, c.error) << c.what;
  }
  // The low bits of 0xFF announce a block of the reserved type, so inflating fails at once.
  auto garbage = parse_hyphenation_dictionary(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF});
  ASSERT_FALSE(garbage);
  EXPECT_TRUE(garbage.error().message.starts_with("hyphenation dictionary: inflate failed: ")) << garbage.error().message;
  auto cut = deflate_raw(magic + record(0, "abcdef"));
  // Half a stream never reaches its end; only the failure is checked here, not its message.
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(parse_hyphenation_dictionary(cut));

  // The header alone is a valid dictionary with no words, and searching it must simply find
  // nothing.
  auto empty = parse_hyphenation_dictionary(deflate_raw(magic));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 0u);
  EXPECT_EQ(find_dictionary_word(*empty, "a"), std::nullopt);
}

// Each entry read by the loader: its word without the hyphens and bit i
// set for a break after character i (characters, not bytes; none before the
// first, bits past 63 dropped).
TEST(DictionaryFormat, EntrySplitting) {
  std::string long_entry;
  // Builds 70 letters with 69 breaks, more than a 64-bit mask can hold.
  for (int i = 0; i < 70; ++i) long_entry += i ? "-x" : "x";
  // hy-phen-ation breaks after 2 and 6 characters, hence bits 2 and 6. A trailing hyphen keeps its
  // bit at the word's full length, which mask_positions later ignores.
  const std::pair<std::string, std::pair<std::string, std::uint64_t>> cases[] = {
      {"hy-phen-ation", {"hyphenation", 0b1000100}},
      {"-ab", {"ab", 0}},
      {"ab-", {"ab", 1u << 2}},
      {"é-té", {"été", 1u << 1}},
      {long_entry, {std::string(70, 'x'), ~std::uint64_t{1}}},  // bits 1 to 63
  };
  for (const auto& [entry, want] : cases) {
    auto dict = parse_hyphenation_dictionary(deflate_raw(std::string(kDictionaryMagic) + record(0, entry)));
    ASSERT_TRUE(dict) << entry << ": " << dict.error().message;
    ASSERT_EQ(dict->size(), 1u) << entry;
    EXPECT_EQ(get_dictionary_entry(*dict, 0), want) << entry;
    EXPECT_EQ(find_dictionary_word(*dict, want.first), want.second) << entry;
  }
}

TEST(BuiltinDictionary, IsSortedAndHoldsTheSampleEntries) {
  const auto& dict = hyphenation_dictionary();
  ASSERT_GT(dict.size(), 100000u);
  // Strictly ascending order also rules out duplicates.
  for (std::size_t i = 1; i < dict.size(); ++i)
    ASSERT_LT(get_dictionary_word(dict, i - 1), get_dictionary_word(dict, i)) << i;
  struct Sample {
    const char* word;
    std::uint64_t mask;
  };
  // A mask of 0, as for present, means a known word without breaks, which differs from nullopt for
  // an unknown one.
  const Sample samples[] = {
      {"a", 0}, {"aa", 1u << 1}, {"aachen", 1u << 2}, {"aaiun", 1u << 3}, {"aalborg", 1u << 3},
      {"ha'penny", (1u << 3) | (1u << 6)}, {"table", 1u << 2}, {"present", 0}, {"associate", (1u << 2) | (1u << 4)},
  };
  for (const auto& s : samples) EXPECT_EQ(find_dictionary_word(dict, s.word), s.mask) << s.word;
  // Sorts before the first word, a; the next search sorts after every ASCII word.
  EXPECT_EQ(find_dictionary_word(dict, "\x01"), std::nullopt);
  EXPECT_EQ(find_dictionary_word(dict, "\xC3\xBF\xC3\xBF\xC3\xBF"), std::nullopt);
  EXPECT_EQ(find_dictionary_word(dict, "aache"), std::nullopt);  // a prefix of a stored word
  EXPECT_EQ(get_dictionary_word(dict, 0), "a");
}

}  // namespace
}  // namespace qw::hyphen
