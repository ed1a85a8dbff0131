// Incremental updates: reading a written file back through its
// cross-reference chain, and appending replaced objects with their own
// cross-reference section and trailer.
#include "qw/pdf/update.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "update_text.hpp"

namespace qw::pdf {

std::string lenient_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) utf8::append(out, utf8::decode(bytes, i));
  return out;
}

std::string_view as_text(const ByteVec& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool is_pdf_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }

std::string trim_pdf_space(std::string_view s) {
  while (!s.empty() && is_pdf_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_pdf_space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

namespace {

std::optional<std::uint64_t> parse_u64(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return v;
}

// Tokens separated by PDF white space.
std::vector<std::string_view> tokens(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_pdf_space(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !is_pdf_space(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// The trailer's "/ID[…]" from `at` (where "/ID" begins) through the first
// "]", verbatim; none without a "]".
std::optional<std::string> trailer_id(std::string_view trailer, std::size_t at) {
  const std::size_t close = trailer.find(']', at);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(trailer.substr(at, close - at + 1));
}

constexpr std::uint64_t kFree = ~std::uint64_t{0};
constexpr std::size_t kMaxSections = 4096;

}  // namespace

std::optional<std::uint64_t> trailer_number(std::string_view text, std::string_view key) {
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t i = at + key.size();
  while (i < text.size()) {
    const std::size_t n = utf8::white_space_length(text, i);
    if (n == 0) break;
    i += n;
  }
  std::size_t end = i;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return parse_u64(text.substr(i, end - i));
}

std::optional<std::size_t> find_after(std::string_view bytes, std::string_view pattern, std::size_t from) {
  if (pattern.empty() || from > bytes.size()) return std::nullopt;
  const std::size_t at = bytes.find(pattern, from);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::optional<std::size_t> find_last(std::string_view bytes, std::string_view pattern) {
  if (pattern.empty()) return std::nullopt;
  const std::size_t at = bytes.rfind(pattern);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::optional<XrefIndex> XrefIndex::read(std::string_view file) {
  if (file.size() < 7) return std::nullopt;
  const std::optional<std::size_t> sx = find_last(file, "startxref");
  if (!sx) return std::nullopt;
  const std::optional<std::uint64_t> newest = trailer_number(file.substr(*sx), "startxref");
  if (!newest) return std::nullopt;

  XrefIndex index;
  index.file_ = file;
  std::set<std::uint64_t> visited;
  std::optional<std::uint64_t> offset = newest;
  bool first = true;
  while (offset && visited.size() < kMaxSections) {
    if (!visited.insert(*offset).second || *offset > file.size() || file.substr(*offset, 4) != "xref") {
      if (first) return std::nullopt;
      break;  // an older section that can't be read ends the chain
    }
    const std::optional<std::size_t> trailer = find_after(file, "trailer", *offset + 4);
    if (!trailer) {
      if (first) return std::nullopt;
      break;
    }
    const std::vector<std::string_view> tok = tokens(file.substr(*offset + 4, *trailer - *offset - 4));
    std::size_t t = 0;
    bool table_ok = true;
    while (t < tok.size()) {
      if (t + 2 > tok.size()) {
        table_ok = false;
        break;
      }
      const std::optional<std::uint64_t> start = parse_u64(tok[t]), count = parse_u64(tok[t + 1]);
      t += 2;
      if (!start || !count || *count > (tok.size() - t) / 3) {
        table_ok = false;
        break;
      }
      for (std::uint64_t k = 0; k < *count; ++k, t += 3) {
        const std::uint64_t number = *start + k;
        if (number < *start) break;  // wrapped around
        const std::optional<std::uint64_t> at = parse_u64(tok[t]);
        const bool in_use = tok[t + 2] == "n";
        if (!at && in_use) continue;
        index.offsets_.emplace(number, in_use ? *at : kFree);  // newer sections were read first
      }
    }
    if (!table_ok && first) return std::nullopt;
    const std::size_t end = find_after(file, "startxref", *trailer).value_or(file.size());
    const std::string text = lenient_utf8(file.substr(*trailer, end - *trailer));
    if (first) {
      const std::optional<std::uint64_t> size = trailer_number(text, "/Size"), root = trailer_number(text, "/Root");
      if (!size || !root) return std::nullopt;
      index.trailer_.size = *size;
      index.trailer_.root = *root;
      index.trailer_.prev = *newest;
      index.trailer_.info = trailer_number(text, "/Info");
      if (const std::size_t id = text.find("/ID"); id != std::string::npos) index.trailer_.id = trailer_id(text, id);
      first = false;
    }
    offset = trailer_number(text, "/Prev");
  }
  return index;
}

std::optional<BodyRange> XrefIndex::find_object_body(std::uint64_t number) const {
  const auto it = offsets_.find(number);
  if (it == offsets_.end() || it->second == kFree || it->second >= file_.size()) return std::nullopt;
  const std::string header = fmt::format("{} 0 obj", number);
  const std::size_t at = static_cast<std::size_t>(it->second);
  if (file_.substr(at, header.size()) != header) return std::nullopt;
  const std::size_t start = at + header.size();
  if (file_.size() - start < 6) return std::nullopt;
  const std::optional<std::size_t> end = find_after(file_, "endobj", start);
  if (!end) return std::nullopt;
  return BodyRange{start, *end};
}

std::optional<std::string> XrefIndex::text(std::uint64_t number) const {
  const std::optional<BodyRange> b = find_object_body(number);
  if (!b) return std::nullopt;
  return lenient_utf8(file_.substr(b->start, b->end - b->start));
}

std::optional<std::vector<std::uint64_t>> XrefIndex::pages() const {
  const std::optional<std::string> root = text(trailer_.root);
  if (!root) return std::nullopt;
  const std::optional<std::uint64_t> pages_obj = trailer_number(*root, "/Pages");
  if (!pages_obj) return std::nullopt;
  const std::optional<std::string> pages = text(*pages_obj);
  if (!pages) return std::nullopt;
  const std::size_t kids = pages->find("/Kids");
  if (kids == std::string::npos) return std::nullopt;
  const std::size_t open = pages->find('[', kids);
  if (open == std::string::npos) return std::nullopt;
  const std::size_t close = pages->find(']', open);
  if (close == std::string::npos) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view number_text : tokens(std::string_view(*pages).substr(open + 1, close - open - 1))) {
    if (!number_text.empty() && number_text.front() == '+') number_text.remove_prefix(1);
    if (std::optional<std::uint64_t> n = parse_u64(number_text)) numbers.push_back(*n);
  }
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < numbers.size(); i += 2) out.push_back(numbers[i]);
  return out;
}

UpdateWriter::UpdateWriter(std::string_view file) : out_(file) {
  if (out_.empty() || out_.back() != '\n') out_ += '\n';
}

void UpdateWriter::write_object(std::uint64_t number, std::string_view text) {
  entries_.push_back({number, out_.size()});
  out_ += fmt::format("{} 0 obj\n", number);
  out_ += text;
  out_ += "\nendobj\n";
}

void UpdateWriter::write_raw_object(std::uint64_t number, std::string_view body) {
  entries_.push_back({number, out_.size()});
  out_ += fmt::format("{} 0 obj", number);
  out_ += body;
  out_ += "endobj\n";
}

ByteVec UpdateWriter::finish(const TrailerFacts& facts, std::uint64_t size, bool sort_entries) {
  if (sort_entries)
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const XrefEntry& a, const XrefEntry& b) { return a.object < b.object; });
  const std::size_t xref = out_.size();
  out_ += "xref\n";
  for (const XrefEntry& e : entries_) out_ += fmt::format("{} 1\n{:010} 00000 n\r\n", e.object, e.offset);
  out_ += fmt::format("trailer\n<</Size {}/Root {} 0 R", size, facts.root);
  if (facts.info) out_ += fmt::format("/Info {} 0 R", *facts.info);
  if (facts.id) out_ += *facts.id;
  out_ += fmt::format("/Prev {}>>\nstartxref\n{}\n%%EOF\n", facts.prev, xref);
  return ByteVec(out_.begin(), out_.end());
}

std::string two_decimals(double v) {
  if (!std::isfinite(v)) v = 0;
  std::string s = fmt::format("{:.2f}", v);
  if (s == "-0.00") s = "0.00";
  return s;
}

std::string mime_name(std::string_view mime) {
  std::string out;
  for (char c : mime) {
    if (c == '/') out += "#2F";
    else out += c;
  }
  return out;
}

// ---- page entries, catalog entries, transitions and the blend space ----

std::optional<ByteVec> apply_page_entries(const ByteVec& file, const std::vector<std::optional<std::string>>& entries) {
  if (std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.has_value(); })) return file;
  const std::optional<XrefIndex> index = XrefIndex::read(as_text(file));
  if (!index) return std::nullopt;
  const std::optional<std::vector<std::uint64_t>> pages = index->pages();
  if (!pages) return std::nullopt;
  UpdateWriter out(as_text(file));
  const std::size_t n = std::min(pages->size(), entries.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!entries[i]) continue;
    const std::optional<std::string> body = index->text((*pages)[i]);
    if (!body) return std::nullopt;
    if (body->find("/Type/Page") == std::string::npos && body->find("/Type /Page") == std::string::npos)
      return std::nullopt;
    const std::size_t close = body->rfind(">>");
    if (close == std::string::npos) return std::nullopt;
    out.write_raw_object((*pages)[i], body->substr(0, close) + *entries[i] + body->substr(close));
  }
  return out.finish(index->trailer(), index->trailer().size, false);
}

std::optional<ByteVec> apply_catalog_entries(const ByteVec& file, std::string_view entries) {
  if (entries.empty()) return file;
  const std::optional<XrefIndex> index = XrefIndex::read(as_text(file));
  if (!index) return std::nullopt;
  const std::optional<std::string> body = index->text(index->trailer().root);
  if (!body) return std::nullopt;
  const std::size_t close = body->rfind(">>");
  if (close == std::string::npos) return std::nullopt;
  UpdateWriter out(as_text(file));
  out.write_object(index->trailer().root, trim_pdf_space(std::string_view(*body).substr(0, close)) +
                                              std::string(entries) +
                                              trim_pdf_space(std::string_view(*body).substr(close)));
  return out.finish(index->trailer(), index->trailer().size, false);
}

std::string transition_entry(const doc::PageTransition& t) {
  const char* dim = t.horizontal ? "/H" : "/V";
  const char* motion = t.horizontal ? "/I" : "/O";
  std::string style;
  switch (t.kind) {
    case doc::TransitionKind::kBlinds: style = fmt::format("/S/Blinds/Dm{}", dim); break;
    case doc::TransitionKind::kBox: style = fmt::format("/S/Box/M{}", motion); break;
    case doc::TransitionKind::kComb: style = "/S/Glitter/Di 0"; break;
    case doc::TransitionKind::kCover: style = "/S/Cover/Di 0"; break;
    case doc::TransitionKind::kDissolve: style = "/S/Dissolve"; break;
    case doc::TransitionKind::kFade: style = "/S/Fade"; break;
    case doc::TransitionKind::kPush: style = "/S/Push/Di 0"; break;
    case doc::TransitionKind::kSplit: style = fmt::format("/S/Split/Dm{}/M{}", dim, motion); break;
    case doc::TransitionKind::kUncover: style = "/S/Uncover/Di 0"; break;
    case doc::TransitionKind::kWipe: style = "/S/Wipe/Di 0"; break;
    case doc::TransitionKind::kZoomIn: style = "/S/Fly/M/I/SS 0.01"; break;
    case doc::TransitionKind::kZoomOut: style = "/S/Fly/M/O/SS 0.01"; break;
  }
  const double d = std::isnan(t.duration) ? 0.0 : std::clamp(t.duration, 0.0, 60.0);
  return fmt::format("/Trans<</Type/Trans{}/D {}>>", style, two_decimals(d));
}

std::optional<ByteVec> add_page_transitions(const ByteVec& file,
                                            const std::vector<std::optional<doc::PageTransition>>& transitions) {
  std::vector<std::optional<std::string>> entries;
  for (const auto& t : transitions) entries.push_back(t ? std::optional<std::string>(transition_entry(*t)) : std::nullopt);
  return apply_page_entries(file, entries);
}

std::optional<ByteVec> add_blend_space(const ByteVec& file, const std::vector<bool>& flagged, bool cmyk) {
  std::vector<std::optional<std::string>> entries;
  const std::string group = cmyk ? "/Group<</Type/Group/S/Transparency/CS/DeviceCMYK>>"
                                 : "/Group<</Type/Group/S/Transparency/CS/DeviceRGB>>";
  for (bool f : flagged) entries.push_back(f ? std::optional<std::string>(group) : std::nullopt);
  return apply_page_entries(file, entries);
}

}  // namespace qw::pdf
