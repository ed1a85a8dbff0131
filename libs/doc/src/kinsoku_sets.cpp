#include "qw/doc/kinsoku_sets.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace qw::doc {

namespace {

// Characters that may not begin a line, in every set.
constexpr std::string_view kNoStart = "、。，．・：；？！）」』】〕〉》｝］〙〗’”!),.:;?]}";
// Further characters that may not begin a line in the hard set: small kana,
// the prolonged sound mark and the iteration marks.
constexpr std::string_view kHardNoStart = "ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々〻ゝゞヽヾ";
constexpr std::string_view kNoEnd = "（「『【〔〈《｛［〘〖‘“([{";
constexpr std::string_view kHanging = "、。，．,.";

constexpr std::array<std::string_view, 2> kHardNames = {"HardKinsoku", "kHardKinsokuName"};
constexpr std::array<std::string_view, 8> kSoftNames = {
    "SoftKinsoku",        "kSoftKinsokuName",        "KoreanKinsoku",
    "kKoreanKinsokuName", "SimplifiedChineseKinsoku", "kSimpChineseKinsokuName",
    "TraditionalChineseKinsoku", "kTradChineseKinsokuName"};

std::string_view strip_all(std::string_view s, std::string_view prefix) {
  while (s.starts_with(prefix)) s.remove_prefix(prefix.size());
  return s;
}

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::optional<Kinsoku> builtin_kinsoku_set(std::string_view name) {
  std::string_view rest = strip_all(strip_all(name, "KinsokuTable/"), "$ID/");
  const bool hard = listed(kHardNames, rest);
  if (!hard && !listed(kSoftNames, rest)) return std::nullopt;
  Kinsoku k;
  k.name = std::string(rest);
  k.no_start = std::string(kNoStart);
  if (hard) k.no_start += kHardNoStart;
  k.no_end = std::string(kNoEnd);
  k.hanging = std::string(kHanging);
  return k;
}

}  // namespace qw::doc
