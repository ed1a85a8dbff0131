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

}  // namespace

std::pair<std::string, std::uint64_t> parse_dictionary_entry(std::string_view entry) {
  std::string word;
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
  return {std::move(word), mask};
}

Res<HyphenationDictionary> parse_hyphenation_dictionary(std::span<const std::uint8_t> compressed) {
  auto raw = inflate_raw(compressed);
  if (!raw) return fail(raw.error());
  const std::string& data = *raw;
  if (data.size() < kDictionaryMagic.size() || std::string_view(data).substr(0, 8) != kDictionaryMagic)
    return error("hyphenation dictionary: bad header");
  HyphenationDictionary dict;
  std::string previous;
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
    auto [word, mask] = parse_dictionary_entry(previous);
    dict.text += word;
    if (dict.text.size() > UINT32_MAX) return error("hyphenation dictionary: truncated");
    dict.offsets.push_back(static_cast<std::uint32_t>(dict.text.size()));
    dict.masks.push_back(mask);
    at = lf + 1;
  }
  return dict;
}

std::string_view get_dictionary_word(const HyphenationDictionary& dict, std::size_t index) {
  if (index >= dict.size()) internal_fault("dictionary word index out of range");
  return std::string_view(dict.text).substr(dict.offsets[index], dict.offsets[index + 1] - dict.offsets[index]);
}

std::optional<std::uint64_t> find_dictionary_word(const HyphenationDictionary& dict, std::string_view word) {
  std::size_t lo = 0, hi = dict.size();
  while (lo < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    std::string_view w = get_dictionary_word(dict, mid);
    // Byte order: std::string_view compares as unsigned char.
    int cmp = w.compare(word);
    if (cmp == 0) return dict.masks[mid];
    if (cmp < 0) lo = mid + 1;
    else hi = mid;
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
