/*
 * Turns the text of a DTD into content models and lists of required attributes, and checks XML
 * against them. parse_dtd expands parameter entities over the whole text, then splits it into
 * declarations: an ELEMENT goes through the tokenizer and the recursive parser into a ContentSpec,
 * an ATTLIST adds to the required attributes. validate_xml_against_dtd parses the XML into a tree
 * and walks it from the root, comparing an element's children with its declared content. A bad
 * element declaration ends parsing with one message, while validation collects its problems and
 * goes on.
 */
#include "qw/engine/dtd.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unicode/uchar.h>

#include "qw/base/utf8.hpp"
#include "qw/base/xml_text.hpp"
#include "qw/engine/result_rows.hpp"
#include "qw/engine/xml_tree.hpp"

namespace qw::engine {
namespace {

// Groups nested deeper than this are refused, so a hostile model cannot
// exhaust the stack of the recursive parser and matcher.
constexpr int kMaxGroupDepth = 256;
// Elements nested deeper than this are not validated further.
constexpr int kMaxElementDepth = 1024;

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view skip_space(std::string_view s) {
  while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
  return s;
}

// The leading run of `s` up to white space.
std::string_view take_word(std::string_view& s) {
  std::size_t end = 0;
  while (end < s.size() && !is_ascii_space(s[end])) ++end;
  std::string_view word = s.substr(0, end);
  s.remove_prefix(end);
  return word;
}

struct ParamEntity {
  std::string name;
  std::string value;
};

std::vector<ParamEntity> collect_parameter_entities(std::string_view text) {
  std::vector<ParamEntity> out;
  for (const std::string& decl : split_dtd_declarations(text)) {
    std::string_view d = decl;
    if (!d.starts_with("ENTITY")) continue;
    d = skip_space(d.substr(6));
    if (d.empty() || d.front() != '%') continue;
    d = skip_space(d.substr(1));
    std::string_view name = take_word(d);
    d = skip_space(d);
    if (name.empty() || d.empty()) continue;
    const char open = d.front();
    const std::size_t close = d.find(open, 1);
    if (close == std::string_view::npos) continue;
    out.push_back({std::string(name), std::string(d.substr(1, close - 1))});
  }
  return out;
}

// Bytes from 0x80 up count as name characters, so a UTF-8 name is kept whole without decoding it.
// The parameter is unsigned because std::isalnum is undefined for negative values other than EOF.
bool is_entity_name_char(unsigned char c) { return c >= 0x80 || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':'; }

// Every "%name;" reference to a known entity in `text` replaced by the
// entity's value in one scan (an inserted value is not scanned again until
// the next pass); none when the result would pass `limit` bytes.
std::optional<std::string> replace_references(const std::string& text,
                                              const std::unordered_map<std::string_view, std::string_view>& values,
                                              std::size_t limit, bool& changed) {
  std::string out;
  // Text before `copied` has been dealt with, either copied or replaced. With x standing for `12`,
  // `a%x;b` appends `a` and `12`, sets `copied` to 4, and the tail after the loop adds `b`.
  std::size_t copied = 0;
  for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
    std::size_t end = at + 1;
    while (end < text.size() && is_entity_name_char(static_cast<unsigned char>(text[end]))) ++end;
    // The `%` in `<!ENTITY % x` is followed by a space, so no name is read and that `%` stays. A
    // name without its `;` is left in the text too.
    if (end == at + 1 || end >= text.size() || text[end] != ';') continue;
    const auto value = values.find(std::string_view(text).substr(at + 1, end - at - 1));
    if (value == values.end()) continue;
    out.append(text, copied, at - copied);
    out += value->second;
    copied = end + 1;
    changed = true;
    // The size checked is what the result would be if nothing more were replaced, so a runaway
    // expansion stops at the first insertion that passes the limit.
    if (out.size() + (text.size() - copied) > limit) return std::nullopt;
    at = end;
  }
  if (copied == 0) return text;
  out.append(text, copied, std::string::npos);
  return out;
}

Result<std::string, std::string> expand_parameter_entities(std::string text) {
  const std::vector<ParamEntity> entities = collect_parameter_entities(text);
  const std::size_t limit = text.size() + kDtdExpansionLimit;
  // The first declaration of a name is the one that counts.
  std::unordered_map<std::string_view, std::string_view> values;
  // The map holds views into `entities`, which must stay alive and unchanged while the passes
  // below use it.
  for (const ParamEntity& e : entities) values.emplace(e.name, e.value);
  // A pass resolves one level: if `%a;` stands for `%b;` and that for `c`, two passes reach `c`
  // and a third finds nothing to change. The cap of eight also ends an entity that refers to
  // itself; references still left then stay in the text.
  for (int pass = 0; pass < 8 && !entities.empty(); ++pass) {
    bool changed = false;
    std::optional<std::string> out = replace_references(text, values, limit, changed);
    if (!out) return fail(fmt::format("parameter entities expand the DTD beyond {} bytes", limit));
    if (!changed) break;
    text = std::move(*out);
  }
  return text;
}

bool is_operator(std::string_view t) { return t == "?" || t == "*" || t == "+"; }

// Recursive descent over the tokens; on success `at` stands just past the particle and its
// operator. `(a,b*)+` becomes a sequence of `a` and a repetition of `b`, itself wrapped in a `+`
// repetition.
Result<ContentParticle, std::string> parse_particle(const std::vector<std::string>& tokens, std::size_t& at, int depth) {
  const auto unexpected = [](std::string_view t) { return fmt::format("unexpected `{}` in a content model", t); };
  if (at >= tokens.size()) return fail(unexpected("end"));
  const std::string& t = tokens[at];
  ContentParticle particle;
  if (t == "(") {
    // `depth` counts the groups already open, so 256 nested groups pass and the 257th is refused
    // before recursing.
    if (depth >= kMaxGroupDepth) return fail(unexpected(t));
    ++at;
    auto first = parse_particle(tokens, at, depth + 1);
    if (!first) return first;
    particle.kind = ContentParticle::Kind::kSequence;
    particle.members.push_back(std::move(*first));
    char sep = 0;
    for (;;) {
      if (at >= tokens.size()) return fail(unexpected("end"));
      const std::string& next = tokens[at];
      if (next == ")") {
        ++at;
        break;
      }
      if (next != "," && next != "|") return fail(unexpected(next));
      // The first separator fixes the kind of the group. `(a,b|c)` is refused at the `|`, while
      // `(a,(b|c))` passes because the inner call has its own `sep`.
      if (sep && sep != next.front()) return fail(std::string("mixed `,` and `|` in one group"));
      sep = next.front();
      ++at;
      auto item = parse_particle(tokens, at, depth + 1);
      if (!item) return item;
      particle.members.push_back(std::move(*item));
    }
    if (sep == '|') particle.kind = ContentParticle::Kind::kChoice;
  } else if (t == ")" || t == "," || t == "|" || is_operator(t)) {
    return fail(unexpected(t));
  } else {
    particle.kind = ContentParticle::Kind::kName;
    particle.name = t;
    ++at;
  }
  // One operator at most is taken. In `a+*` the `*` is left for the caller, which refuses it as
  // unexpected.
  if (at < tokens.size() && is_operator(tokens[at])) {
    ContentParticle rep;
    rep.kind = ContentParticle::Kind::kRepetition;
    rep.op = tokens[at].front();
    rep.members.push_back(std::move(particle));
    ++at;
    return rep;
  }
  return particle;
}

Result<ContentSpec, std::string> parse_content_spec(std::string_view spec) {
  ContentSpec out;
  if (spec == "ANY") return out;
  if (spec == "EMPTY") {
    out.kind = ContentSpec::Kind::kEmpty;
    return out;
  }
  if (spec.find("#PCDATA") != std::string_view::npos) {
    std::string spaced;
    for (std::size_t at = 0; at < spec.size();) {
      if (spec.substr(at).starts_with("#PCDATA")) {
        spaced += " #PCDATA ";
        at += 7;
      } else {
        spaced += spec[at++];
      }
    }
    out.kind = ContentSpec::Kind::kMixed;
    // Only the names are kept, because validation of mixed content tests membership, not order or
    // number.
    out.mixed = content_model_names(tokenize_content_model(spaced));
    return out;
  }
  const std::vector<std::string> tokens = tokenize_content_model(spec);
  std::size_t at = 0;
  auto model = parse_content_particle(tokens, at);
  if (!model) return fail(std::move(model.error()));
  // The parser stops after one complete particle, so without this test `(a) b` would pass as
  // `(a)`.
  if (at < tokens.size()) return fail(fmt::format("unexpected `{}` after the content model", tokens[at]));
  out.kind = ContentSpec::Kind::kElements;
  out.model = std::move(*model);
  return out;
}

// Attribute-list tokens: white space separates them except inside
// parentheses or quotes.
std::vector<std::string> attlist_tokens(std::string_view s) {
  // Quotes and parentheses stay in the tokens: `size (s | m) "s"` gives `size`, `(s | m)` and
  // `"s"`.
  std::vector<std::string> out;
  std::string current;
  int parens = 0;
  char quote = 0;
  for (char c : s) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++parens;
    } else if (c == ')') {
      // A stray `)` must not take the count below zero, or white space would no longer separate
      // tokens.
      if (parens > 0) --parens;
    } else if (is_ascii_space(c) && parens == 0) {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
      continue;
    }
    current += c;
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

void read_attlist(std::string_view rest, Dtd& dtd) {
  const std::vector<std::string> tokens = attlist_tokens(rest);
  if (tokens.size() < 4) return;
  std::vector<std::string>& required = dtd.required[tokens[0]];
  std::size_t i = 1;
  while (tokens.size() - i >= 3) {
    const std::string& def = tokens[i + 2];
    // `#FIXED` is followed by its value, so that attribute spans four tokens instead of three. For
    // `note id ID #REQUIRED lang CDATA #FIXED "en"`, `i` goes 1, 4, 8 and only `id` is recorded.
    if (def == "#FIXED") {
      i += 4;
      // When `#FIXED` is the last token, `i` lands one past the size, and the unsigned subtraction
      // in the loop condition would wrap to a huge count.
      if (i > tokens.size()) break;
      continue;
    }
    if (def == "#REQUIRED") required.push_back(tokens[i]);
    i += 3;
  }
}

// Decides whether a node makes its element hold text. Indentation between child elements doesn't,
// but a CDATA section or a reference does, even if it yields only white space.
bool text_counts(const XmlTreeNode& node) {
  if (node.kind == XmlTreeNode::Kind::kCdata || node.has_reference) return true;
  return std::ranges::any_of(node.text, [](char c) { return c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f'; });
}

void push_validation_problem(std::vector<ValidationProblem>& problems, const std::string& path, std::string message) {
  problems.push_back({path, std::move(message)});
}

void validate_xml_element(const Dtd& dtd, const XmlTreeElement& element, const std::string& path,
                          std::vector<ValidationProblem>& problems, int depth) {
  bool has_text = false;
  std::vector<const XmlTreeElement*> children;
  for (const XmlTreeNode& n : element.children) {
    if (n.kind == XmlTreeNode::Kind::kElement) children.push_back(&n.element.front());
    else if (text_counts(n)) has_text = true;
  }
  // The first declaration of a name is used, as find_if stops there. An undeclared element is
  // reported, yet its children are still visited.
  const auto decl = std::ranges::find_if(dtd.elements, [&](const ElementDecl& d) { return d.name == element.name; });
  if (decl == dtd.elements.end()) {
    push_validation_problem(problems, path, fmt::format("`{}` isn't declared in the DTD", element.name));
  } else {
    const ContentSpec& spec = decl->content;
    switch (spec.kind) {
      case ContentSpec::Kind::kEmpty:
        if (has_text || !children.empty())
          push_validation_problem(problems, path, fmt::format("`{}` should be empty", element.name));
        break;
      case ContentSpec::Kind::kAny: break;
      case ContentSpec::Kind::kMixed:
        for (const XmlTreeElement* child : children)
          if (std::ranges::find(spec.mixed, child->name) == spec.mixed.end())
            push_validation_problem(problems, path,
                                    fmt::format("`{}` isn't allowed in `{}`", child->name, element.name));
        break;
      case ContentSpec::Kind::kElements: {
        if (has_text) push_validation_problem(problems, path, fmt::format("`{}` can't contain text", element.name));
        Names names;
        for (const XmlTreeElement* child : children) names.push_back(child->name);
        // The match yields the positions in `names` where the model can end, and the content is
        // valid if one of them is the end of the list. For `(a, b?)` and children a, b, c the ends
        // are 1 and 2, not 3, so a problem is reported.
        const Positions ends = match_dtd_content_model(spec.model, names, 0);
        if (std::ranges::find(ends, names.size()) == ends.end()) {
          std::string listed = "nothing";
          if (!names.empty()) listed = fmt::format("{}", fmt::join(names, ", "));
          push_validation_problem(problems, path,
                                  fmt::format("`{}` contains {}; the DTD asks for {}", element.name, listed,
                                              render_content_model(spec.model)));
        }
        break;
      }
    }
  }
  if (auto req = dtd.required.find(element.name); req != dtd.required.end())
    for (const std::string& attr : req->second)
      if (std::ranges::find(element.attributes, attr) == element.attributes.end())
        push_validation_problem(problems, path,
                                fmt::format("`{}` is missing the required attribute `{}`", element.name, attr));
  // The element at the limit is itself checked; only its descendants are skipped, without a
  // problem being added.
  if (depth >= kMaxElementDepth) return;
  std::map<std::string, std::size_t> counts;
  for (const XmlTreeElement* child : children) {
    // Indexes start at 1 and count per name: children a, b, a of `doc` become `doc/a[1]`,
    // `doc/b[1]` and `doc/a[2]`.
    const std::size_t n = ++counts[child->name];
    validate_xml_element(dtd, *child, fmt::format("{}/{}[{}]", path, child->name, n), problems, depth + 1);
  }
}

}  // namespace

// Gives the text between `<!` and the closing `>`, so `<!ELEMENT a (b)>` yields `ELEMENT a (b)`.
// Comments are passed over whole, so declarations inside them don't count; an unclosed one ends
// the scan with what was found so far.
std::vector<std::string> split_dtd_declarations(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = text.find("<!", pos);
    if (at == std::string_view::npos) break;
    if (text.substr(at).starts_with("<!--")) {
      const std::size_t close = text.find("-->", at + 2);
      if (close == std::string_view::npos) break;
      pos = close + 3;
      continue;
    }
    // The cap keeps the substring in range when no end lies within the text; the rest then becomes
    // the last declaration.
    const std::size_t end = std::min(find_markup_end(text, at + 2), text.size());
    out.emplace_back(text.substr(at + 2, end - at - 2));
    pos = end + 1;
  }
  return out;
}

// Names end at Unicode white space or at an operator, and each operator is a token of its own:
// `(a, b)+` gives `(`, `a`, `,`, `b`, `)` and `+`.
std::vector<std::string> tokenize_content_model(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  const auto flush = [&] {
    if (!current.empty()) out.push_back(std::move(current));
    current.clear();
  };
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    const char32_t c = utf8::decode(text, at);
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE)) {
      flush();
    } else if (c == '(' || c == ')' || c == ',' || c == '|' || c == '?' || c == '*' || c == '+') {
      flush();
      out.emplace_back(1, static_cast<char>(c));
    } else {
      current.append(text.substr(start, at - start));
    }
  }
  flush();
  return out;
}

// Success doesn't mean that all tokens were used: a caller that wants a whole model must compare
// `at` with the size, as parse_content_spec does.
Result<ContentParticle, std::string> parse_content_particle(const std::vector<std::string>& tokens, std::size_t& at) {
  return parse_particle(tokens, at, 0);
}

std::string render_content_model(const ContentParticle& model) {
  switch (model.kind) {
    case ContentParticle::Kind::kName: return model.name;
    case ContentParticle::Kind::kRepetition:
      return (model.members.empty() ? std::string() : render_content_model(model.members.front())) + model.op;
    case ContentParticle::Kind::kSequence:
    case ContentParticle::Kind::kChoice: {
      std::string out = "(";
      for (std::size_t i = 0; i < model.members.size(); ++i) {
        if (i) out += model.kind == ContentParticle::Kind::kChoice ? " | " : ", ";
        out += render_content_model(model.members[i]);
      }
      return out + ")";
    }
  }
  return {};
}

Result<Dtd, std::string> parse_dtd(std::string_view text) {
  // Expansion comes before splitting because a reference may stand for part of a content model or
  // for whole declarations.
  auto expanded = expand_parameter_entities(std::string(text));
  if (!expanded) return fail(std::move(expanded.error()));
  Dtd dtd;
  for (const std::string& decl : split_dtd_declarations(*expanded)) {
    std::string_view d = decl;
    if (d.starts_with("ELEMENT")) {
      std::string_view rest = skip_space(d.substr(7));
      std::string name(take_word(rest));
      auto spec = parse_content_spec(trim_ascii(rest));
      if (!spec) return fail(fmt::format("<!ELEMENT {}>: {}", name, spec.error()));
      dtd.elements.push_back({std::move(name), std::move(*spec)});
    } else if (d.starts_with("ATTLIST")) {
      read_attlist(d.substr(7), dtd);
    }
  }
  if (dtd.elements.empty()) return fail(std::string("no element declarations"));
  return dtd;
}

// An empty result means no problem was found. XML that can't be parsed gives one problem with an
// empty path, and nothing else is checked.
std::vector<ValidationProblem> validate_xml_against_dtd(const Dtd& dtd, std::string_view xml) {
  std::vector<ValidationProblem> problems;
  auto roots = parse_xml_tree(xml);
  if (!roots) {
    push_validation_problem(problems, "", fmt::format("not well-formed XML: {}", roots.error()));
    return problems;
  }
  const XmlTreeElement& root = roots->front();
  validate_xml_element(dtd, root, root.name, problems, 0);
  return problems;
}

}  // namespace qw::engine
