// The formula parser: atoms, groups, scripts, commands, delimiters and
// raw text arguments, read code point by code point.
#include <string>
#include <unordered_map>

#include <unicode/uchar.h>

#include "qw/math/math_node.hpp"
#include "unicode.hpp"

namespace qw::math {
namespace {

// Bounds the recursion here and, through the depth of the tree, in the layout as well. A reader at
// the limit returns an empty result without consuming its content, which is left for the enclosing
// reader.
constexpr int kMaxDepth = 256;

// Shared state of the readers. The text is held as UTF-32, so pos counts whole code points; peek
// must only be called when at_end is false.
struct MathParser {
  std::u32string chars;
  std::size_t pos = 0;
  int depth = 0;

  bool at_end() const { return pos >= chars.size(); }
  char32_t peek() const { return chars[pos]; }
};

// Raises the depth for the lifetime of a reader.
struct DepthGuard {
  // Restoring the depth in the destructor covers every break and return of the reader.
  MathParser& p;
  explicit DepthGuard(MathParser& parser) : p(parser) { ++p.depth; }
  ~DepthGuard() { --p.depth; }
};

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void skip_math_whitespace(MathParser& p) {
  while (!p.at_end() && is_white_space(p.peek())) ++p.pos;
}

MathNode sym(std::string text, AtomClass cls) { return MathNode{Symbol{std::move(text), cls}}; }
MathNode empty_group() { return MathNode{Group{}}; }

std::optional<MathNode> parse_math_atom(MathParser& p);
std::vector<MathNode> parse_math_list(MathParser& p, std::optional<char32_t> stop);

// Reads what a command or script applies to: a braced list or else a single atom. A number is one
// atom, so x^12 raises the whole 12. At the end of the input the argument is an empty group, so
// callers always get a node. A braced argument uses two levels of depth, one here and one in its
// list.
MathNode parse_math_argument(MathParser& p) {
  if (p.depth >= kMaxDepth) return empty_group();
  DepthGuard guard(p);
  skip_math_whitespace(p);
  if (!p.at_end() && p.peek() == U'{') {
    ++p.pos;
    return MathNode{Group{parse_math_list(p, U'}')}};
  }
  if (auto atom = parse_math_atom(p)) return std::move(*atom);
  return empty_group();
}

// `^` or `_` with its script, attached to the last node of the list.
void attach_script(std::vector<MathNode>& list, bool superscript, MathNode script) {
  // With nothing before it, the script gets an empty group as its base, so a formula may begin
  // with ^2.
  MathNode base = empty_group();
  if (!list.empty()) {
    base = std::move(list.back());
    list.pop_back();
  }
  // A second script joins the node made for the first, so x_1^2 becomes one Scripts with both
  // slots filled. Repeating the same kind replaces the earlier script. A braced base is a Group,
  // so {x^2}^3 nests instead.
  if (auto* scripts = std::get_if<Scripts>(&base.value)) {
    (superscript ? scripts->superscript : scripts->subscript) = Owned<MathNode>(std::move(script));
    list.push_back(std::move(base));
    return;
  }
  Scripts s{Owned<MathNode>(std::move(base)), std::nullopt, std::nullopt};
  (superscript ? s.superscript : s.subscript) = Owned<MathNode>(std::move(script));
  list.push_back(MathNode{std::move(s)});
}

// Reads nodes up to and including the stop character, or to the end of the input, so a missing
// closing brace simply closes there. Without a stop character, a stray brace reaches
// parse_math_atom and becomes a visible symbol.
std::vector<MathNode> parse_math_list(MathParser& p, std::optional<char32_t> stop) {
  std::vector<MathNode> list;
  if (p.depth >= kMaxDepth) return list;
  DepthGuard guard(p);
  for (;;) {
    skip_math_whitespace(p);
    if (p.at_end()) break;
    const char32_t c = p.peek();
    if (stop && c == *stop) {
      ++p.pos;
      break;
    }
    if (c == U'^' || c == U'_') {
      // The mark is consumed before its argument is read, so the loop moves forward even when the
      // depth limit leaves the argument empty.
      ++p.pos;
      attach_script(list, c == U'^', parse_math_argument(p));
      continue;
    }
    if (auto atom = parse_math_atom(p)) list.push_back(std::move(*atom));
  }
  return list;
}

// Called after the backslash. A letter starts the longest run of ASCII letters, anything else is a
// one-character name such as the comma of a thin space. A backslash at the very end gives an empty
// name, which parse_command turns into a visible backslash.
std::u32string read_command_name(MathParser& p) {
  if (p.at_end()) return {};
  if (!is_ascii_letter(p.peek())) return std::u32string(1, p.chars[p.pos++]);
  const std::size_t start = p.pos;
  while (!p.at_end() && is_ascii_letter(p.peek())) ++p.pos;
  return p.chars.substr(start, p.pos - start);
}

// Takes the argument literally, keeping its inner spaces and commands as text. Without a brace it
// is one code point.
std::string read_raw_text_argument(MathParser& p) {
  skip_math_whitespace(p);
  if (p.at_end()) return {};
  if (p.peek() != U'{') return to_utf8(std::u32string(1, p.chars[p.pos++]));
  ++p.pos;
  std::u32string text;
  int open = 1;
  while (!p.at_end()) {
    const char32_t c = p.chars[p.pos++];
    if (c == U'{') ++open;
    // Only the brace that brings the count to zero is dropped; inner pairs are kept, so {a{b}c}
    // gives a{b}c. If it never closes, the rest of the input is taken.
    if (c == U'}' && --open == 0) break;
    text += c;
  }
  return to_utf8(text);
}

// An empty result means that no delimiter is drawn. It comes from a dot, the end of the input or a
// command not listed here; any other character stands for itself.
std::string read_delimiter(MathParser& p) {
  skip_math_whitespace(p);
  if (p.at_end()) return {};
  const char32_t c = p.chars[p.pos++];
  if (c == U'.') return {};
  if (c == U'\\') {
    const std::u32string name = read_command_name(p);
    if (name == U"{") return "{";
    if (name == U"}") return "}";
    if (name == U"|") return "\u2016";
    if (name == U"langle") return "\u27e8";
    if (name == U"rangle") return "\u27e9";
    return {};
  }
  return to_utf8(std::u32string(1, c));
}

// The caller must have seen the opening bracket. The index runs to the first closing bracket,
// without counting nested ones.
MathNode parse_radical_index(MathParser& p) {
  ++p.pos;  // the `[`
  std::u32string inner;
  while (!p.at_end()) {
    const char32_t c = p.chars[p.pos++];
    if (c == U']') break;
    inner += c;
  }
  // The index text gets a parser of its own that carries on the depth count. Starting again at
  // zero would let indexes nested in indexes escape the limit.
  MathParser sub{std::move(inner), 0, p.depth + 1};
  return MathNode{Group{parse_math_list(sub, std::nullopt)}};
}

// Looks ahead without moving. The character after the name must not be a letter, or the start of
// \rightarrow would end the body.
bool at_right_command(const MathParser& p) {
  static constexpr std::u32string_view kRight = U"\\right";
  if (p.chars.size() - p.pos < kRight.size()) return false;
  if (std::u32string_view(p.chars).substr(p.pos, kRight.size()) != kRight) return false;
  const std::size_t after = p.pos + kRight.size();
  return after >= p.chars.size() || !is_ascii_letter(p.chars[after]);
}

// Works like parse_math_list but ends at \right instead of at a character. Input that ends first
// closes the body.
std::vector<MathNode> parse_left_right_body(MathParser& p) {
  std::vector<MathNode> body;
  if (p.depth >= kMaxDepth) return body;
  DepthGuard guard(p);
  for (;;) {
    skip_math_whitespace(p);
    if (p.at_end()) break;
    if (at_right_command(p)) {
      // Skips the six code points of \right and leaves the delimiter after it for parse_command to
      // read.
      p.pos += 6;
      break;
    }
    auto atom = parse_math_atom(p);
    if (!atom) break;
    body.push_back(std::move(*atom));
    // Attaches all scripts that follow the atom before the next one is read, so both marks of
    // x_1^2 land on x.
    for (;;) {
      skip_math_whitespace(p);
      if (p.at_end() || (p.peek() != U'^' && p.peek() != U'_')) break;
      const bool superscript = p.chars[p.pos++] == U'^';
      attach_script(body, superscript, parse_math_argument(p));
    }
  }
  return body;
}

struct SymbolEntry {
  const char* text;
  AtomClass cls;
};

// Built on first use and then shared. The class also picks the face: small Greek letters are
// variables and come out italic, capitals are ordinary and stay upright. Several names may share a
// character, as le and leq do.
const std::unordered_map<std::u32string, SymbolEntry>& symbol_commands() {
  using A = AtomClass;
  static const std::unordered_map<std::u32string, SymbolEntry> table = {
      {U"alpha", {"\u03b1", A::kVariable}},     {U"beta", {"\u03b2", A::kVariable}},
      {U"gamma", {"\u03b3", A::kVariable}},     {U"delta", {"\u03b4", A::kVariable}},
      {U"epsilon", {"\u03b5", A::kVariable}},   {U"varepsilon", {"\u03b5", A::kVariable}},
      {U"zeta", {"\u03b6", A::kVariable}},      {U"eta", {"\u03b7", A::kVariable}},
      {U"theta", {"\u03b8", A::kVariable}},     {U"iota", {"\u03b9", A::kVariable}},
      {U"kappa", {"\u03ba", A::kVariable}},     {U"lambda", {"\u03bb", A::kVariable}},
      {U"mu", {"\u03bc", A::kVariable}},        {U"nu", {"\u03bd", A::kVariable}},
      {U"xi", {"\u03be", A::kVariable}},        {U"pi", {"\u03c0", A::kVariable}},
      {U"rho", {"\u03c1", A::kVariable}},       {U"sigma", {"\u03c3", A::kVariable}},
      {U"tau", {"\u03c4", A::kVariable}},       {U"phi", {"\u03c6", A::kVariable}},
      {U"varphi", {"\u03c6", A::kVariable}},    {U"chi", {"\u03c7", A::kVariable}},
      {U"psi", {"\u03c8", A::kVariable}},       {U"omega", {"\u03c9", A::kVariable}},
      {U"Gamma", {"\u0393", A::kOrdinary}},     {U"Delta", {"\u0394", A::kOrdinary}},
      {U"Theta", {"\u0398", A::kOrdinary}},     {U"Lambda", {"\u039b", A::kOrdinary}},
      {U"Pi", {"\u03a0", A::kOrdinary}},        {U"Sigma", {"\u03a3", A::kOrdinary}},
      {U"Phi", {"\u03a6", A::kOrdinary}},       {U"Psi", {"\u03a8", A::kOrdinary}},
      {U"Omega", {"\u03a9", A::kOrdinary}},     {U"pm", {"\u00b1", A::kOperator}},
      {U"mp", {"\u2213", A::kOperator}},        {U"times", {"\u00d7", A::kOperator}},
      {U"div", {"\u00f7", A::kOperator}},       {U"cdot", {"\u00b7", A::kOperator}},
      {U"le", {"\u2264", A::kRelation}},        {U"leq", {"\u2264", A::kRelation}},
      {U"ge", {"\u2265", A::kRelation}},        {U"geq", {"\u2265", A::kRelation}},
      {U"ne", {"\u2260", A::kRelation}},        {U"neq", {"\u2260", A::kRelation}},
      {U"approx", {"\u2248", A::kRelation}},    {U"equiv", {"\u2261", A::kRelation}},
      {U"in", {"\u2208", A::kRelation}},        {U"to", {"\u2192", A::kRelation}},
      {U"rightarrow", {"\u2192", A::kRelation}}, {U"leftarrow", {"\u2190", A::kRelation}},
      {U"Rightarrow", {"\u21d2", A::kRelation}}, {U"infty", {"\u221e", A::kOrdinary}},
      {U"partial", {"\u2202", A::kOrdinary}},   {U"nabla", {"\u2207", A::kOrdinary}},
      {U"dots", {"\u2026", A::kOrdinary}},      {U"ldots", {"\u2026", A::kOrdinary}},
      {U"cdots", {"\u22ef", A::kOrdinary}},     {U"prime", {"\u2032", A::kOrdinary}},
      {U"degree", {"\u00b0", A::kOrdinary}},
  };
  return table;
}

// Widths in ems, where the eighteenths match the gaps that the layout puts around symbols. The
// negative one pulls the next node back: at size 18 it is -3 points.
std::optional<double> spacing_command(const std::u32string& name) {
  if (name == U" ") return 0.25;
  if (name == U",") return 3.0 / 18;
  if (name == U":" || name == U">") return 4.0 / 18;
  if (name == U";") return 5.0 / 18;
  if (name == U"!") return -3.0 / 18;
  if (name == U"quad") return 1.0;
  if (name == U"qquad") return 2.0;
  return std::nullopt;
}

// Runs once the backslash is consumed, and tries structures first, then text, operators, spaces
// and the symbol table. Each branch reads its own arguments from the current position.
MathNode parse_command(MathParser& p) {
  const std::u32string name = read_command_name(p);
  if (name == U"frac" || name == U"dfrac" || name == U"tfrac") {
    // Each call advances the shared position, so the numerator has to be read first.
    MathNode numerator = parse_math_argument(p);
    MathNode denominator = parse_math_argument(p);
    return MathNode{Fraction{Owned<MathNode>(std::move(numerator)), Owned<MathNode>(std::move(denominator))}};
  }
  if (name == U"sqrt") {
    skip_math_whitespace(p);
    std::optional<Owned<MathNode>> index;
    if (!p.at_end() && p.peek() == U'[') index = Owned<MathNode>(parse_radical_index(p));
    MathNode body = parse_math_argument(p);
    return MathNode{Radical{Owned<MathNode>(std::move(body)), std::move(index)}};
  }
  if (name == U"left") {
    // The three reads depend on their order: the body stops just past \right, exactly where the
    // closing delimiter begins.
    std::string left = read_delimiter(p);
    MathNode body{Group{parse_left_right_body(p)}};
    std::string right = read_delimiter(p);
    return MathNode{Delimited{std::move(left), std::move(right), Owned<MathNode>(std::move(body))}};
  }
  if (name == U"text" || name == U"mathrm" || name == U"textrm" || name == U"operatorname")
    return MathNode{Upright{read_raw_text_argument(p)}};
  static const std::u32string_view kFunctions[] = {U"sin", U"cos", U"tan", U"log", U"ln",
                                                    U"exp", U"lim", U"max", U"min"};
  for (std::u32string_view f : kFunctions)
    if (name == f) return MathNode{Upright{to_utf8(name)}};
  if (name == U"sum") return MathNode{BigOperator{"\u2211"}};
  if (name == U"prod") return MathNode{BigOperator{"\u220f"}};
  if (name == U"int") return MathNode{BigOperator{"\u222b"}};
  if (name == U"oint") return MathNode{BigOperator{"\u222e"}};
  if (auto em = spacing_command(name)) return MathNode{Space{*em}};
  if (name == U"{" || name == U"}") return sym(to_utf8(name), AtomClass::kPunctuation);
  if (name == U"#" || name == U"$" || name == U"%" || name == U"&" || name == U"_")
    return sym(to_utf8(name), AtomClass::kOrdinary);
  const auto& table = symbol_commands();
  if (auto it = table.find(name); it != table.end()) return sym(it->second.text, it->second.cls);
  // An unknown name keeps its backslash, so \foo appears as typed. Its arguments are not consumed
  // and are parsed as ordinary input.
  return MathNode{Upright{"\\" + to_utf8(name)}};
}

// Gives no value only at the end of the input. Otherwise it consumes at least one code point,
// which is what guarantees that the loops calling it finish.
std::optional<MathNode> parse_math_atom(MathParser& p) {
  skip_math_whitespace(p);
  if (p.at_end()) return std::nullopt;
  const char32_t c = p.chars[p.pos++];
  if (c == U'\\') return parse_command(p);
  if (c == U'{') return MathNode{Group{parse_math_list(p, U'}')}};
  // Digits and dots form one symbol, so 3.14 is set as a unit with no spacing inside.
  if ((c >= U'0' && c <= U'9') || c == U'.') {
    std::u32string run(1, c);
    while (!p.at_end() && ((p.peek() >= U'0' && p.peek() <= U'9') || p.peek() == U'.')) run += p.chars[p.pos++];
    return sym(to_utf8(run), AtomClass::kNumber);
  }
  // Each letter is a symbol of its own, so ab is two variables. ICU is asked only from U+00AA on,
  // the first alphabetic code point beyond ASCII.
  if (is_ascii_letter(c) || (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)))
    return sym(to_utf8(std::u32string(1, c)), AtomClass::kVariable);
  switch (c) {
    case U'+': return sym("+", AtomClass::kOperator);
    // The typed hyphen, asterisk and apostrophe are replaced by the true minus, asterisk operator
    // and prime characters.
    case U'-': return sym("\u2212", AtomClass::kOperator);
    case U'*': return sym("\u2217", AtomClass::kOperator);
    case U'<': case U'=': case U'>': return sym(to_utf8(std::u32string(1, c)), AtomClass::kRelation);
    case U',': case U';': return sym(to_utf8(std::u32string(1, c)), AtomClass::kPunctuation);
    case U'\'': return sym("\u2032", AtomClass::kOrdinary);
    // Brackets, bars and unmatched closing braces end up here and are shown as typed.
    default: return sym(to_utf8(std::u32string(1, c)), AtomClass::kOrdinary);
  }
}

}  // namespace

MathNode parse_math(std::string_view latex) {
  MathParser p{from_utf8(latex), 0, 0};
  // No stop character is given, so the outermost list ends only with the input.
  return MathNode{Group{parse_math_list(p, std::nullopt)}};
}

}  // namespace qw::math
