#include "qw/hyphen/dictionary.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "qw/base/fault.hpp"
#include "qw/base/log.hpp"
#include "qw/base/utf8.hpp"

namespace qw::hyphen {

namespace {

Res<std::string> inflate_raw(std::span<const std::uint8_t> in) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return error("hyphenation dictionary: inflate failed: out of memory");
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  std::string out;
  char buf[65536];
  int ret = Z_OK;
  while (ret != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    ret = inflate(&z, Z_NO_FLUSH);
    if (ret != Z_OK && ret != Z_STREAM_END) {
      std::string why = z.msg ? z.msg : (ret == Z_BUF_ERROR ? "unexpected end of stream" : zError(ret));
      inflateEnd(&z);
      return error("hyphenation dictionary: inflate failed: " + why);
    }
    out.append(buf, sizeof buf - z.avail_out);
  }
  inflateEnd(&z);
  return out;
}

// The word of a hyphenated entry into `word` (its earlier contents gone)
// and its breaks.
std::uint64_t parse_dictionary_entry(std::string_view entry, std::string& word) {
  word.clear();
  std::uint64_t mask = 0;
  std::size_t count = 0, i = 0;
  while (i < entry.size()) {
    std::size_t start = i;
    char32_t c = utf8::decode(entry, i);
    if (c == U'-') {
      if (count > 0 && count < 64) mask |= std::uint64_t{1} << count;
      continue;
    }
    word.append(entry.substr(start, i - start));
    ++count;
  }
  return mask;
}

// Reads one block's entries in order. `entry` and `word` are the caller's
// buffers, so that a lookup allocates only while they grow.
class BlockReader {
 public:
  BlockReader(const HyphenationDictionary& dict, std::size_t block)
      : text_(dict.entries),
        at_(dict.blocks[block]),
        end_(block + 1 < dict.blocks.size() ? dict.blocks[block + 1] : dict.entries.size()) {}

  // The next entry's word into `word` and its breaks; none past the block.
  std::optional<std::uint64_t> next(std::string& entry, std::string& word) {
    if (at_ >= end_) return std::nullopt;
    const std::size_t shared = static_cast<unsigned char>(text_[at_]);
    const std::size_t lf = text_.find('\n', at_ + 1);
    entry.resize(shared);
    entry.append(text_, at_ + 1, lf - at_ - 1);
    at_ = lf + 1;
    return parse_dictionary_entry(entry, word);
  }

 private:
  std::string_view text_;
  std::size_t at_, end_;
};

// Appends a hyphenated entry that shares `prefix` bytes with the one
// before it; false when the list would outgrow its 32-bit block offsets.
bool add_entry(HyphenationDictionary& dict, std::string_view entry, std::size_t prefix, std::string& word) {
  const bool starts_block = dict.words % kDictionaryBlock == 0;
  const std::size_t shared = starts_block ? 0 : prefix;
  if (starts_block) {
    if (dict.entries.size() > UINT32_MAX) return false;
    dict.blocks.push_back(static_cast<std::uint32_t>(dict.entries.size()));
  }
  dict.entries.push_back(static_cast<char>(shared));
  dict.entries.append(entry.substr(shared));
  dict.entries.push_back('\n');
  // `entry` was read as a dictionary entry before it was added; only its word's length is wanted.
  (void)parse_dictionary_entry(entry, word);
  dict.longest = std::max(dict.longest, word.size());
  ++dict.words;
  return true;
}

}  // namespace

Res<HyphenationDictionary> parse_hyphenation_dictionary(std::span<const std::uint8_t> compressed) {
  auto raw = inflate_raw(compressed);
  if (!raw) return fail(raw.error());
  const std::string& data = *raw;
  if (data.size() < kDictionaryMagic.size() || std::string_view(data).substr(0, 8) != kDictionaryMagic)
    return error("hyphenation dictionary: bad header");
  HyphenationDictionary dict;
  // Blocks' first entries are written whole: a little more than the input.
  dict.entries.reserve(data.size() + data.size() / 8);
  std::string previous, word;
  std::size_t at = kDictionaryMagic.size();
  while (at < data.size()) {
    if (data.size() - at == 1) return error("hyphenation dictionary: truncated");
    std::size_t prefix = static_cast<unsigned char>(data[at]);
    std::size_t lf = data.find('\n', at + 1);
    if (lf == std::string::npos) return error("hyphenation dictionary: truncated");
    if (prefix > previous.size()) return error("hyphenation dictionary: bad prefix");
    previous.resize(prefix);
    previous.append(data, at + 1, lf - at - 1);
    if (!utf8::is_valid(previous)) return error("hyphenation dictionary: bad utf-8");
    if (!add_entry(dict, previous, prefix, word)) return error("hyphenation dictionary: truncated");
    at = lf + 1;
  }
  dict.entries.shrink_to_fit();
  dict.blocks.shrink_to_fit();
  return dict;
}

HyphenationDictionary make_hyphenation_dictionary(std::span<const std::string> entries) {
  HyphenationDictionary dict;
  std::string word;
  const std::string* previous = nullptr;
  for (const std::string& entry : entries) {
    std::size_t prefix = 0;
    if (previous)
      while (prefix < std::min<std::size_t>({entry.size(), previous->size(), 255}) && entry[prefix] == (*previous)[prefix])
        ++prefix;
    if (!add_entry(dict, entry, prefix, word)) internal_fault("hyphenation dictionary too large");
    previous = &entry;
  }
  return dict;
}

std::pair<std::string, std::uint64_t> get_dictionary_entry(const HyphenationDictionary& dict, std::size_t index) {
  if (index >= dict.size()) internal_fault("dictionary word index out of range");
  BlockReader block(dict, index / kDictionaryBlock);
  std::string entry, word;
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i <= index % kDictionaryBlock; ++i) mask = *block.next(entry, word);
  return {std::move(word), mask};
}

std::string get_dictionary_word(const HyphenationDictionary& dict, std::size_t index) {
  return get_dictionary_entry(dict, index).first;
}

std::optional<std::uint64_t> find_dictionary_word(const HyphenationDictionary& dict, std::string_view word) {
  // The last block whose first word is not after `word`. Byte order:
  // strings compare as unsigned char.
  std::string entry, listed;
  std::size_t lo = 0, hi = dict.blocks.size();
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    // Every block starts with a word, so its first entry is always read.
    (void)BlockReader(dict, mid).next(entry, listed);
    if (std::string_view(listed).compare(word) <= 0) lo = mid + 1;
    else hi = mid;
  }
  if (lo == 0) return std::nullopt;
  BlockReader block(dict, lo - 1);
  while (std::optional<std::uint64_t> mask = block.next(entry, listed)) {
    const int cmp = std::string_view(listed).compare(word);
    if (cmp == 0) return mask;
    if (cmp > 0) break;
  }
  return std::nullopt;
}

const HyphenationDictionary& hyphenation_dictionary() {
  static const HyphenationDictionary dict = [] {
    auto parsed = parse_hyphenation_dictionary(builtin_dictionary_stream());
    if (!parsed) {
      log::error("quirewright_compose::hyphen", "{}", parsed.error().message);
      return HyphenationDictionary{};
    }
    return std::move(*parsed);
  }();
  return dict;
}

}  // namespace qw::hyphen
