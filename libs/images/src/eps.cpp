// Placed EPS. PostScript is not run: the preview is the TIFF that a DOS EPS
// file carries, else a drawing of the file when it only fills flat-colour
// rectangles, else a placeholder. The rectangle interpreter is bounded in
// tokens, rectangles and painted area, so hostile files end in the
// placeholder rather than in long work.
#include "qw/images/eps.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <string_view>

#include "codecs.hpp"
#include "eps_steps.hpp"
#include "qw/base/decimal_text.hpp"
#include "qw/base/utf8.hpp"

namespace qw::images {
namespace detail {
namespace {

constexpr std::size_t kMaxBoxSearch = 65536;
constexpr std::size_t kMaxTokens = 2000000;
constexpr std::size_t kMaxRectangles = 200000;
constexpr double kMaxSide = 4000;

// Reads four bytes with no bounds check, so callers first make sure that at + 4 lies within b.
std::uint32_t le32(Bytes b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

bool is_dos_eps(Bytes b) { return b.size() >= 4 && b[0] == 0xc5 && b[1] == 0xd0 && b[2] == 0xd3 && b[3] == 0xc6; }

// The PostScript part: the whole file, or the section a DOS header names.
Bytes postscript_section(Bytes b) {
  if (!is_dos_eps(b)) return b;
  // The offset at byte 4 and the length at byte 8 end at byte 12, so a shorter header cannot be
  // read.
  if (b.size() < 12) return {};
  // Held in 64 bits so that the sum of two 32-bit fields cannot wrap past the size check:
  // 0xFFFFFFFF + 1 would be 0 in 32 bits.
  const std::uint64_t offset = le32(b, 4), length = le32(b, 8);
  if (offset + length > b.size()) return {};
  return b.subspan(offset, length);
}

// Lossy UTF-8: invalid sequences become U+FFFD.
std::string lossy_utf8(std::string_view raw) {
  if (utf8::is_valid(raw)) return std::string(raw);
  std::string out;
  out.reserve(raw.size());
  // The loop has no step of its own and relies on decode to move i forward.
  for (std::size_t i = 0; i < raw.size();) utf8::append(out, utf8::decode(raw, i));
  return out;
}

// Lines end at a line feed, a carriage return before it removed.
template <class F>
void for_each_line(std::string_view text, F&& f) {
  // f returns false to stop early. Because start may equal the size, text ending in a line feed
  // yields a last empty line, and empty text yields one empty line.
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!f(line)) return;
    if (last) return;
    start = end + 1;
  }
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

template <class F>
void for_each_word(std::string_view text, F&& f) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !is_space(text[j])) ++j;
    // Trailing white space leaves i and j both at the end; the test keeps f from getting an empty
    // word, which lets render_rectangles call front() on each token.
    if (j > i) f(text.substr(i, j - i));
    i = j;
  }
}

// parse_number accepts "inf", so finiteness is checked here. Width and height must be above zero
// because render_rectangles divides by the larger one.
bool valid_box(const EpsBox& b) {
  return std::isfinite(b.x1) && std::isfinite(b.y1) && std::isfinite(b.x2) && std::isfinite(b.y2) && b.x2 > b.x1 &&
         b.y2 > b.y1;
}

// Out-of-range values are clamped before scaling, and halves round up: 0.5 gives 127.5 and so 128.
std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::round(std::clamp(v, 0.0, 1.0) * 255.0)); }

std::optional<std::vector<std::uint8_t>> encode(std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& px) {
  auto png = encode_png_rgba(w, h, px.data());
  if (!png) return std::nullopt;
  return std::move(*png);
}

// Draws a grey box with a border and both diagonals at two pixels per unit. Each side is held to
// 2..4000 on its own: 612 by 792 becomes 1224 by 1584, while a side of 3000 stops at 4000.
std::optional<std::vector<std::uint8_t>> placeholder(double w, double h) {
  const auto side = [](double v) {
    return static_cast<std::uint32_t>(std::min(std::max(std::round(2 * v), 2.0), kMaxSide));
  };
  const std::uint32_t W = side(w), H = side(h);
  std::vector<std::uint8_t> px(std::size_t(W) * H * 4);
  auto set = [&](std::uint32_t x, std::uint32_t y, std::uint8_t v) {
    std::uint8_t* p = px.data() + (std::size_t(y) * W + x) * 4;
    p[0] = p[1] = p[2] = v;
    p[3] = 255;
  };
  for (std::uint32_t y = 0; y < H; ++y)
    for (std::uint32_t x = 0; x < W; ++x) set(x, y, 228);
  // Stepping along the longer side leaves no gaps in the diagonals. For 4 by 2, x runs 0, 1, 2, 3
  // while y runs 0, 0, 1, 1.
  const std::uint32_t n = std::max(W, H);
  for (std::uint32_t i = 0; i < n; ++i) {
    const double t = double(i) / n;
    const std::uint32_t x = std::min<std::uint32_t>(static_cast<std::uint32_t>(t * W), W - 1);
    const std::uint32_t y = std::min<std::uint32_t>(static_cast<std::uint32_t>(t * H), H - 1);
    set(x, y, 150);
    set(x, H - 1 - y, 150);
  }
  for (std::uint32_t x = 0; x < W; ++x) {
    set(x, 0, 150);
    set(x, H - 1, 150);
  }
  for (std::uint32_t y = 0; y < H; ++y) {
    set(0, y, 150);
    set(W - 1, y, 150);
  }
  return encode(W, H, px);
}

}  // namespace

std::optional<double> parse_number(std::string_view word) {
  if (word.empty()) return std::nullopt;
  std::string_view body = word;
  bool negative = false;
  // from_chars takes no leading plus, so the sign is stripped here. It would take a minus, so a
  // second sign is refused to keep "+-5" from passing.
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
    if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
  }
  // from_chars reads hexadecimal only when asked, and "inf"/"nan" as words.
  double v = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  // The whole word must be consumed: "12pt" stops at the p and is no number. For a word like
  // "1e999" from_chars leaves v unchanged, so out_of_range_decimal supplies the value.
  if (ec != std::errc() || end != body.data() + body.size()) {
    if (ec == std::errc::result_out_of_range && end == body.data() + body.size()) {
      v = out_of_range_decimal(body);
    } else {
      return std::nullopt;
    }
  }
  return negative ? -v : v;
}

// Words that are not numbers are skipped, not treated as errors, so "(atend)" gives an empty list.
std::vector<double> parse_number_list(std::string_view text) {
  std::vector<double> out;
  for_each_word(text, [&](std::string_view w) {
    if (auto v = parse_number(w)) out.push_back(*v);
  });
  return out;
}

// Returns the first line that starts with the prefix and holds exactly four numbers forming a
// valid box. Unusable lines are passed over, so an "(atend)" header still lets a later comment
// count.
std::optional<EpsBox> find_bounding_box_comment(std::string_view text, std::string_view prefix) {
  std::optional<EpsBox> found;
  for_each_line(text, [&](std::string_view line) {
    if (line.substr(0, prefix.size()) != prefix) return true;
    const auto numbers = parse_number_list(line.substr(prefix.size()));
    if (numbers.size() != 4) return true;
    EpsBox box{numbers[0], numbers[1], numbers[2], numbers[3]};
    if (!valid_box(box)) return true;
    found = box;
    return false;
  });
  return found;
}

// Makes braces words of their own for the splitter: after one call for each brace,
// "/R{rectfill}def" reads as "/R { rectfill } def".
std::string pad_braces(std::string_view line, char brace) {
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    if (c == brace) {
      out += ' ';
      out += c;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// Gathers the tokens between the name at pos and its "def". Stopping at five is enough for the
// caller to see that a body is too long. The views point into tokens, which must outlive them
// unchanged.
std::vector<std::string_view> collect_def_group(const std::vector<std::string>& tokens, std::size_t pos) {
  std::vector<std::string_view> group;
  for (std::size_t i = pos + 1; i < tokens.size() && group.size() < 5; ++i) {
    if (tokens[i] == "def") break;
    group.push_back(tokens[i]);
  }
  return group;
}

// Operands come back in the order they were pushed: from 9 1 2 3, a count of 3 returns 1 2 3 and
// leaves 9. With too few, the stack is untouched.
std::optional<std::vector<double>> take_last_operands(std::vector<double>& stack, std::size_t count) {
  if (stack.size() < count) return std::nullopt;
  std::vector<double> out(stack.end() - static_cast<std::ptrdiff_t>(count), stack.end());
  stack.resize(stack.size() - count);
  return out;
}

std::optional<std::vector<std::uint8_t>> render_rectangles(std::string_view text, const EpsBox& box) {
  const double w = box.x2 - box.x1, h = box.y2 - box.y1;
  // At most 8 pixels per unit, less when the longer side would pass 4000: 100 by 50 is drawn at
  // 800 by 400, 1000 by 500 at scale 4 as 4000 by 2000.
  const double s = std::min(kMaxSide / std::max(w, h), 8.0);
  const double Wd = std::max(1.0, std::round(w * s)), Hd = std::max(1.0, std::round(h * s));
  if (!(Wd <= kMaxSide + 1 && Hd <= kMaxSide + 1)) return std::nullopt;
  const std::uint32_t W = static_cast<std::uint32_t>(Wd), H = static_cast<std::uint32_t>(Hd);
  // Total painting is limited to 64 times the canvas, since many full-size rectangles would be
  // slow even within the count limit.
  const double budget = 64.0 * W * H;

  std::vector<std::string> tokens;
  bool too_many = false;
  for_each_line(text, [&](std::string_view line) {
    // Comments are cut before splitting, so header lines and the bounding box never become tokens.
    line = line.substr(0, line.find('%'));
    const std::string padded = pad_braces(pad_braces(line, '{'), '}');
    for_each_word(padded, [&](std::string_view t) { tokens.emplace_back(t); });
    too_many = tokens.size() > kMaxTokens;
    return !too_many;
  });
  if (too_many) return std::nullopt;

  // Starts as zeros, so whatever no rectangle covers stays transparent.
  std::vector<std::uint8_t> px(std::size_t(W) * H * 4);
  std::vector<double> stack;
  std::map<std::string, std::string, std::less<>> dict;
  std::uint8_t color[3] = {0, 0, 0};
  std::size_t rectangles = 0;
  double painted = 0;
  for (std::size_t i = 0; i < tokens.size();) {
    const std::string& token = tokens[i];
    if (auto v = parse_number(token)) {
      if (!std::isfinite(*v)) return std::nullopt;
      stack.push_back(*v);
      ++i;
      continue;
    }
    if (token.front() == '/') {
      const auto group = collect_def_group(tokens, i);
      // Only a one-word body is accepted, "{ op }" or "{ op } bind"; anything longer would need a
      // real interpreter.
      if ((group.size() != 3 && group.size() != 4) || group[0] != "{" || group[2] != "}") return std::nullopt;
      dict[token.substr(1)] = std::string(group[1]);
      // Skips the name, the group and "def": "/R { rectfill } bind def" has a group of 4 and moves
      // on by 6.
      i += 2 + group.size();
      continue;
    }
    ++i;
    std::string_view op = token;
    // Names are looked up once, so an alias of another alias ends in refusal.
    if (auto it = dict.find(op); it != dict.end()) op = it->second;
    // The operators handled below run from 3 letters (pop) to 12 (setcmykcolor). The test follows
    // the lookup so that one-letter aliases still work.
    if (op.size() < 3 || op.size() > 12) return std::nullopt;
    if (op == "pop" || op == "end" || op == "bind" || op == "save" || op == "gsave" || op == "begin" ||
        op == "newpath" || op == "restore" || op == "grestore" || op == "showpage")
      continue;
    if (op == "setgray") {
      auto v = take_last_operands(stack, 1);
      if (!v) return std::nullopt;
      color[0] = color[1] = color[2] = channel((*v)[0]);
    } else if (op == "setrgbcolor") {
      auto v = take_last_operands(stack, 3);
      if (!v) return std::nullopt;
      for (int c = 0; c < 3; ++c) color[c] = channel((*v)[c]);
    } else if (op == "setcmykcolor") {
      auto v = take_last_operands(stack, 4);
      if (!v) return std::nullopt;
      // Each ink is subtracted from 1 and scaled by what black leaves: 0 1 1 0.5 gives 128, 0, 0.
      const double k = 1 - std::clamp((*v)[3], 0.0, 1.0);
      for (int c = 0; c < 3; ++c)
        color[c] = static_cast<std::uint8_t>(std::round((1 - std::clamp((*v)[c], 0.0, 1.0)) * k * 255.0));
    } else if (op == "rectfill") {
      auto v = take_last_operands(stack, 4);
      if (!v) return std::nullopt;
      if (++rectangles > kMaxRectangles) return std::nullopt;
      const double x = (*v)[0], y = (*v)[1], rw = (*v)[2], rh = (*v)[3];
      const double xa = (x - box.x1) * s, xb = (x + rw - box.x1) * s;
      // PostScript's y grows upward and rows grow downward, hence the flip from box.y2. In a 100
      // by 50 box at scale 8, "10 10 20 5 rectfill" covers columns 80 to 239 and rows 280 to 319.
      const double ya = (box.y2 - (y + rh)) * s, yb = (box.y2 - y) * s;
      const double left = std::max(std::round(std::min(xa, xb)), 0.0);
      const double top = std::max(std::round(std::min(ya, yb)), 0.0);
      // The lower bound of left turns a rectangle beyond the right edge into zero width rather
      // than a negative area, which would give budget back.
      const double right = std::max(std::min(std::round(std::max(xa, xb)), Wd), left);
      const double bottom = std::max(std::min(std::round(std::max(ya, yb)), Hd), top);
      painted += (right - left) * (bottom - top);
      // Written as a negation so that a NaN area, from coordinates that overflowed to infinity, is
      // refused too.
      if (!(painted <= budget)) return std::nullopt;
      if (right > left && bottom > top) {
        const auto l = static_cast<std::uint32_t>(left), r = static_cast<std::uint32_t>(right);
        for (auto row = static_cast<std::uint32_t>(top); row < static_cast<std::uint32_t>(bottom); ++row) {
          std::uint8_t* p = px.data() + (std::size_t(row) * W + l) * 4;
          for (std::uint32_t col = l; col < r; ++col, p += 4) {
            p[0] = color[0];
            p[1] = color[1];
            p[2] = color[2];
            p[3] = 255;
          }
        }
      }
    } else {
      return std::nullopt;
    }
  }
  // A file that fills no rectangle gets the placeholder instead of an empty picture.
  if (rectangles == 0) return std::nullopt;
  return encode(W, H, px);
}

}  // namespace detail

// A plain file needs "EPSF" within its first 64 bytes, so ordinary PostScript starting
// "%!PS-Adobe-3.0" alone is not taken.
bool is_eps(Bytes b) {
  if (detail::is_dos_eps(b)) return true;
  if (b.size() < 10 || !detail::starts_with(b, "%!PS-Adobe")) return false;
  const std::string_view head(reinterpret_cast<const char*>(b.data()), std::min<std::size_t>(b.size(), 64));
  return head.find("EPSF") != std::string_view::npos;
}

std::optional<EpsBox> eps_bounding_box(Bytes b) {
  const Bytes ps = detail::postscript_section(b);
  // The cut at 65536 bytes may split a character, and headers may hold other encodings; the lossy
  // copy keeps the search going in both cases.
  const std::string text = detail::lossy_utf8(std::string_view(
      reinterpret_cast<const char*>(ps.data()), std::min(ps.size(), detail::kMaxBoxSearch)));
  // The high-resolution box wins wherever it stands in the searched text, even after a plain one.
  if (auto box = detail::find_bounding_box_comment(text, "%%HiResBoundingBox:")) return box;
  return detail::find_bounding_box_comment(text, "%%BoundingBox:");
}

// Width and height are in bounding-box units whichever picture is used, and a file without a valid
// box has no preview even if it carries a TIFF.
std::optional<EpsPreview> render_eps_preview(Bytes b) {
  if (!is_eps(b)) return std::nullopt;
  const auto box = eps_bounding_box(b);
  if (!box) return std::nullopt;
  EpsPreview preview;
  preview.width = box->x2 - box->x1;
  preview.height = box->y2 - box->y1;
  // The TIFF's offset and length fill bytes 20 to 27, hence the 28. Zero in either means there is
  // none, and a TIFF whose size cannot be read falls through to the drawing.
  if (detail::is_dos_eps(b) && b.size() >= 28) {
    const std::uint64_t offset = detail::le32(b, 20), length = detail::le32(b, 24);
    if (offset != 0 && length != 0 && offset + length <= b.size()) {
      const Bytes tiff = b.subspan(offset, length);
      if (image_pixel_size(tiff)) {
        preview.bytes.assign(tiff.begin(), tiff.end());
        return preview;
      }
    }
  }
  const Bytes ps = detail::postscript_section(b);
  const std::string_view text(reinterpret_cast<const char*>(ps.data()), ps.size());
  std::optional<std::vector<std::uint8_t>> png;
  // Unlike the box search, drawing needs the whole section to be valid UTF-8; a binary one goes
  // straight to the placeholder.
  if (utf8::is_valid(text)) png = detail::render_rectangles(text, *box);
  if (!png) png = detail::placeholder(preview.width, preview.height);
  if (!png) return std::nullopt;
  preview.bytes = std::move(*png);
  return preview;
}

}  // namespace qw::images
