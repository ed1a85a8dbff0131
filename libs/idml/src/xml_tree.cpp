// Reading IDML parts into owned element trees. pugixml tokenises the part
// with entity decoding, line-end normalisation and whitespace dropping all
// off, so that the text reaches the tree as written; references are decoded
// here (the five predefined entities and character references; any other
// named entity adds nothing, so a document type can never expand one).
#include "qw/base/ascii.hpp"
#include "qw/idml/xml_tree.hpp"

#include <charconv>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "qw/base/decimal_text.hpp"
#include "qw/base/utf8.hpp"

namespace qw::idml {

// ---- nodes ----

IdmlNode::IdmlNode() : value(std::string()) {}
// The element lives on the heap because an element holds its children as nodes, and a node could
// not contain itself by value.
IdmlNode::IdmlNode(IdmlElement element) : value(std::make_unique<IdmlElement>(std::move(element))) {}
IdmlNode::IdmlNode(std::string text) : value(std::move(text)) {}
IdmlNode::IdmlNode(ProcessingInstruction pi) : value(std::move(pi)) {}
// A unique_ptr cannot be copied, so an element node clones its element, whose own children come
// through here again until the whole subtree is copied. An element node that has been moved from
// holds a null pointer and must not be copied.
IdmlNode::IdmlNode(const IdmlNode& other) {
  if (const auto* e = std::get_if<std::unique_ptr<IdmlElement>>(&other.value))
    value = std::make_unique<IdmlElement>(**e);
  else if (const auto* t = std::get_if<std::string>(&other.value))
    value = *t;
  else
    value = std::get<ProcessingInstruction>(other.value);
}
IdmlNode& IdmlNode::operator=(const IdmlNode& other) {
  // The copy is complete before the old value goes, so a node may be assigned from one of its own
  // descendants, and a copy that throws leaves this node as it was.
  if (this != &other) *this = IdmlNode(other);
  return *this;
}
IdmlNode::IdmlNode(IdmlNode&&) noexcept = default;
IdmlNode& IdmlNode::operator=(IdmlNode&&) noexcept = default;
IdmlNode::~IdmlNode() = default;

// The pointer is borrowed from the node; null means that the node holds text or an instruction.
const IdmlElement* IdmlNode::element() const {
  const auto* e = std::get_if<std::unique_ptr<IdmlElement>>(&value);
  return e ? e->get() : nullptr;
}
const std::string* IdmlNode::text() const { return std::get_if<std::string>(&value); }

// The reference points at the heap element, not at its slot in children, so it stays good when
// later additions make the vector move its nodes.
IdmlElement& IdmlElement::add_element(IdmlElement child) {
  children.emplace_back(std::move(child));
  return *std::get<std::unique_ptr<IdmlElement>>(children.back().value);
}

// Neighbouring text is merged into one node: plain "a", a CDATA section "b" and plain "c" in a row
// give the single text "abc". Empty text adds no node, so it cannot come between two others.
void IdmlElement::add_text(std::string_view text) {
  if (text.empty()) return;
  if (!children.empty())
    if (auto* t = std::get_if<std::string>(&children.back().value)) {
      t->append(text);
      return;
    }
  children.emplace_back(std::string(text));
}

// The pointers lead into this element's own children and last no longer than those do.
std::vector<const IdmlElement*> IdmlElement::elements() const {
  std::vector<const IdmlElement*> out;
  for (const IdmlNode& n : children)
    if (const IdmlElement* e = n.element()) out.push_back(e);
  return out;
}

// ---- reading ----

std::string lossy_utf8(std::string_view s) {
  // Valid input is returned unchanged. Otherwise each decode step moves i on and yields a
  // character to append, with U+FFFD standing for bytes that do not decode.
  if (utf8::is_valid(s)) return std::string(s);
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) utf8::append(out, utf8::decode(s, i));
  return out;
}

// The qualifier matters: without it the name would find this very function and recurse without
// end.
std::string trim_ascii_space(std::string_view s) { return std::string(qw::trim_ascii_space(s)); }

namespace {

// Tests bytes, not characters, so a byte of a multi-byte UTF-8 sequence passes. The cast is needed
// where char is signed, since 0xC3 would then be negative and fail the comparison.
bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

// kMalformed stands for a reference that is not shaped like one (no semicolon, no name, or a byte
// that cannot be in a name); kBadCharacter for a character reference with bad digits or a code
// point that XML does not allow.
enum class RefError { kNone, kMalformed, kBadCharacter };

// Replaces the references of `raw` into `out`; stops at the first fault.
RefError decode_references(std::string_view raw, std::string& out) {
  std::size_t i = 0;
  while (i < raw.size()) {
    std::size_t amp = raw.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(raw.substr(i));
      break;
    }
    out.append(raw.substr(i, amp - i));
    // The search takes the next semicolon however far off it is. In "a & b;" the name becomes "
    // b", and its space makes it malformed below.
    std::size_t semi = raw.find(';', amp + 1);
    if (semi == std::string_view::npos) return RefError::kMalformed;
    std::string_view name = raw.substr(amp + 1, semi - amp - 1);
    if (name.empty()) return RefError::kMalformed;
    if (name[0] == '#') {
      // Traced for "&#x41;": digits is "x41", the x selects base 16, "41" reads as 65 and "A" is
      // appended. A capital X is not accepted and fails as a decimal digit.
      std::string_view digits = name.substr(1);
      int base = 10;
      if (!digits.empty() && digits[0] == 'x') {
        base = 16;
        digits.remove_prefix(1);
      }
      std::uint32_t cp = 0;
      // from_chars takes neither sign nor white space for an unsigned type and reports overflow,
      // so "&#-5;" and a number past 32 bits both fail. The end pointer check catches trailing
      // junk such as "&#12z;".
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, base);
      if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size()) return RefError::kBadCharacter;
      // "&#9;" passes, while "&#0;", "&#1;" and the surrogate "&#xD800;" do not.
      const bool valid = cp != 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE &&
                         cp != 0xFFFF && (cp >= 0x20 || cp == 0x9 || cp == 0xA || cp == 0xD);
      if (!valid) return RefError::kBadCharacter;
      utf8::append(out, static_cast<char32_t>(cp));
    } else {
      // The name is checked before it is looked up, so an unknown but well-formed "&foo;" vanishes
      // while "&a b;" is a fault.
      for (char c : name)
        if (!is_name_char(c)) return RefError::kMalformed;
      if (name == "lt") out.push_back('<');
      else if (name == "gt") out.push_back('>');
      else if (name == "amp") out.push_back('&');
      else if (name == "quot") out.push_back('"');
      else if (name == "apos") out.push_back('\'');
      // Any other entity adds nothing: document types never expand.
    }
    i = semi + 1;
  }
  return RefError::kNone;
}

// The name of the tag that starts at `lt` ("<name" or "</name"): up to white
// space, "/" or ">".
std::string_view tag_name_at(std::string_view s, std::size_t lt) {
  // `lt` must be the index of a "<". For "</a:b >" at 0 the name starts at 2 and ends before the
  // space, giving "a:b" with its prefix.
  std::size_t from = lt + (s.substr(lt).starts_with("</") ? 2 : 1);
  std::size_t to = from;
  while (to < s.size() && s[to] != '>' && s[to] != '/' && s[to] != ' ' && s[to] != '\t' && s[to] != '\r' &&
         s[to] != '\n')
    ++to;
  return s.substr(from, to - from);
}

// The names of the elements open at `offset`, outermost first: tags counted
// with comments, CDATA, instructions, declarations and quoted attribute
// values skipped.
std::vector<std::string_view> open_elements_at(std::string_view s, std::size_t offset) {
  std::vector<std::string_view> open;
  std::size_t i = 0;
  auto skip_to = [&](std::string_view end) {
    // An ending that is never found moves i to the end of the input, which also ends the main
    // loop.
    std::size_t f = s.find(end, i);
    i = f == std::string_view::npos ? s.size() : f + end.size();
  };
  while (i < offset && i < s.size()) {
    if (s[i] != '<') {
      ++i;
      continue;
    }
    std::string_view rest = s.substr(i);
    if (rest.starts_with("<!--")) skip_to("-->");
    else if (rest.starts_with("<![CDATA[")) skip_to("]]>");
    else if (rest.starts_with("<?")) skip_to("?>");
    else if (rest.starts_with("<!")) skip_to(">");
    else if (rest.starts_with("</")) {
      skip_to(">");
      // An end tag closes the innermost element whatever its name is; comparing names is left to
      // the caller.
      if (!open.empty()) open.pop_back();
    } else {
      const std::string_view name = tag_name_at(s, i);
      // A ">" inside a quoted value does not end the tag, and a quote of the other kind does not
      // end the value.
      char quote = 0;
      std::size_t j = i + 1;
      for (; j < s.size(); ++j) {
        if (quote) {
          if (s[j] == quote) quote = 0;
        } else if (s[j] == '"' || s[j] == '\'') {
          quote = s[j];
        } else if (s[j] == '>') {
          break;
        }
      }
      // A tag ending in "/>" opens nothing, and neither does one that the input cuts off before
      // its ">".
      if (j < s.size() && s[j - 1] != '/') open.push_back(name);
      i = j + 1;
    }
  }
  return open;
}

// Turns a parsed pugixml tree into owned elements. `failure` has meaning once a method has
// returned false; the levels above return at once, so the first message is the one reported.
struct Converter {
  std::string_view source;
  std::string failure;

  bool fail_at(std::ptrdiff_t offset, std::string_view what) {
    // pugixml gives a negative offset when it cannot tell the position; that is reported as 0.
    failure = fmt::format("XML error at {}: {}", offset < 0 ? 0 : offset, what);
    return false;
  }

  // Whether the text of `node` is UTF-8; else the failure names the first
  // byte that is not, counted from the start of the part.
  bool decodes(const pugi::xml_node& node, std::string_view raw) {
    if (utf8::is_valid(raw)) return true;
    std::size_t at = 0;
    while (at < raw.size()) {
      std::size_t before = at;
      char32_t ch = utf8::decode(raw, at);
      // Text may hold a genuine U+FFFD, which decodes to the same value as a bad byte, so the
      // bytes just read are checked again. For text starting at byte 10 whose third byte is bad,
      // `at` stops at 2 and the message says 12.
      if (ch == 0xFFFD && !utf8::is_valid(raw.substr(before, at - before))) {
        at = before;
        break;
      }
    }
    failure = fmt::format("cannot decode input using UTF-8: invalid byte sequence at byte {}",
                          node.offset_debug() < 0 ? at : static_cast<std::size_t>(node.offset_debug()) + at);
    return false;
  }

  bool element(const pugi::xml_node& node, IdmlElement& out, std::size_t depth) {
    // The root counts as depth 1, so a tree exactly kMaxXmlDepth deep is accepted. The limit also
    // bounds this recursion and so the stack it uses.
    if (depth > kMaxXmlDepth) {
      failure = fmt::format("elements nested deeper than {}", kMaxXmlDepth);
      return false;
    }
    out.name = lossy_utf8(node.name());
    for (const pugi::xml_attribute& a : node.attributes()) {
      std::string_view raw = a.value();
      std::string value;
      // Attributes are lenient where text is strict: a value with a faulty reference, such as "x &
      // y", is kept as written, dropping whatever was decoded before the fault.
      if (decode_references(raw, value) != RefError::kNone) value = raw;
      out.attributes.emplace_back(lossy_utf8(a.name()), lossy_utf8(value));
    }
    for (const pugi::xml_node& c : node.children()) {
      switch (c.type()) {
        case pugi::node_element: {
          IdmlElement child;
          if (!element(c, child, depth + 1)) return false;
          out.add_element(std::move(child));
          break;
        }
        case pugi::node_pcdata: {
          std::string_view raw = c.value();
          // This check comes before the references are decoded, because the reported byte position
          // is counted in the raw text.
          if (!decodes(c, raw)) return false;
          std::string text;
          RefError e = decode_references(raw, text);
          if (e == RefError::kMalformed) return fail_at(c.offset_debug(), "malformed entity reference");
          if (e == RefError::kBadCharacter) return fail_at(c.offset_debug(), "invalid character reference");
          out.add_text(text);
          break;
        }
        case pugi::node_cdata:
          // A CDATA section is text too: bytes that are no UTF-8 fail the
          // part as they do in plain text, rather than being replaced.
          if (!decodes(c, c.value())) return false;
          // References are not decoded in CDATA, so "&amp;" stays five characters here.
          out.add_text(c.value());
          break;
        case pugi::node_pi:
          out.children.emplace_back(ProcessingInstruction{lossy_utf8(c.name()), lossy_utf8(trim_ascii_space(c.value()))});
          break;
        // Other node types add nothing. Comments are not asked for in the parse options, so text
        // on both sides of one ends up joined by add_text.
        default:
          break;
      }
    }
    return true;
  }
};

}  // namespace

Res<IdmlElement> read_idml_xml(std::string_view bytes) {
  pugi::xml_document doc;
  const unsigned options = pugi::parse_pi | pugi::parse_cdata | pugi::parse_ws_pcdata;
  pugi::xml_parse_result parsed =
      doc.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_utf8);
  if (!parsed) {
    const auto offset = static_cast<std::size_t>(parsed.offset);
    if (parsed.status == pugi::status_end_element_mismatch || parsed.status == pugi::status_bad_end_element) {
      if (offset >= bytes.size()) return error("unexpected end of document");
      // A mismatched end tag: the reader points into its name. At the end
      // of the input with elements open it points at the last byte, after
      // a tag that is no end tag or one that closes what it should.
      const std::size_t lt = bytes.rfind('<', offset);
      if (lt == std::string_view::npos || !bytes.substr(lt).starts_with("</"))
        return error("unexpected end of document");
      // With a and b open, an end tag for a differs from the innermost b and gets the general
      // message further down. If b is closed properly and the input then stops, the last end tag
      // does match b, so the fault is the missing end of a.
      const std::vector<std::string_view> open = open_elements_at(bytes, lt);
      if (open.empty()) return error("unbalanced end tag");
      if (tag_name_at(bytes, lt) == open.back() && bytes.find('>', lt) != std::string_view::npos)
        return error("unexpected end of document");
    }
    if (parsed.status == pugi::status_no_document_element) return error("empty document");
    return error(fmt::format("XML error at {}: {}", parsed.offset, parsed.description()));
  }
  pugi::xml_node root = doc.document_element();
  // This has to come before the conversion, which would turn a null node into an element with an
  // empty name.
  if (!root) return error("empty document");
  Converter conv{bytes, {}};
  IdmlElement out;
  if (!conv.element(root, out, 1)) return error(std::move(conv.failure));
  return out;
}

Res<IdmlElement> read_idml_xml(std::span<const std::uint8_t> bytes) {
  return read_idml_xml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ---- accessors ----

std::string_view local_name(std::string_view name) {
  // The last colon counts: "idPkg:Story" gives "Story" and "a:b:c" gives "c". The result is a view
  // into the argument.
  std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view element_local_name(const IdmlElement& element) { return local_name(element.name); }

// Compares the full name, prefix included, unlike find_child. With duplicates the first one wins,
// and the view is good while the attribute is left unchanged.
std::optional<std::string_view> element_attr(const IdmlElement& element, std::string_view name) {
  for (const auto& [k, v] : element.attributes)
    if (k == name) return std::string_view(v);
  return std::nullopt;
}

namespace {
// Joins text in document order at every depth: "a", a child holding "b", then "c" gives "abc".
// Instructions add nothing.
void collect_text(const IdmlElement& element, std::string& out) {
  for (const IdmlNode& n : element.children) {
    if (const std::string* t = n.text()) out += *t;
    else if (const IdmlElement* e = n.element()) collect_text(*e, out);
  }
}
}  // namespace

std::string element_text(const IdmlElement& element) {
  std::string out;
  collect_text(element, out);
  return out;
}

// Looks at direct children and returns the first match. `local` must come without a prefix, since
// the element's own prefix is cut off before comparing.
const IdmlElement* find_child(const IdmlElement& element, std::string_view local) {
  for (const IdmlNode& n : element.children)
    if (const IdmlElement* e = n.element(); e && element_local_name(*e) == local) return e;
  return nullptr;
}

const IdmlElement* find_property_element(const IdmlElement& element, std::string_view name) {
  const IdmlElement* props = find_child(element, "Properties");
  return props ? find_child(*props, name) : nullptr;
}

// The attribute wins when both exist, even if it is empty. A property contributes its whole text,
// white space included, so callers that parse the value trim it.
std::optional<std::string> attr_or_property(const IdmlElement& element, std::string_view name) {
  if (auto a = element_attr(element, name)) return std::string(*a);
  if (const IdmlElement* p = find_property_element(element, name)) return element_text(*p);
  return std::nullopt;
}


std::optional<double> parse_xml_f64(std::string_view text) {
  std::string_view t = utf8::trim_white_space(text);
  // from_chars rejects a leading plus, so one is removed here; the second test keeps "+-1" from
  // then reading as -1.
  if (t.starts_with('+')) {
    t.remove_prefix(1);
    if (t.starts_with('-') || t.starts_with('+')) return std::nullopt;
  }
  if (t.empty()) return std::nullopt;
  // "nan(...)" is not a number here, only the plain words.
  if (t.find('(') != std::string_view::npos) return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // Tested before the range error: on overflow the pointer is still behind the digits, so "1e999"
  // goes on to the next step while "1e999x" is refused.
  if (p != t.data() + t.size()) return std::nullopt;
  // Overflow reads as an infinity, underflow as zero.
  if (ec == std::errc::result_out_of_range) return out_of_range_decimal(t);
  if (ec != std::errc()) return std::nullopt;
  return v;
}

// Nothing is returned both for a missing value and for one that is no number; callers cannot tell
// the two apart.
std::optional<double> attr_or_property_f64(const IdmlElement& element, std::string_view name) {
  auto v = attr_or_property(element, name);
  return v ? parse_xml_f64(*v) : std::nullopt;
}

std::optional<double> attr_or_property_finite(const IdmlElement& element, std::string_view name) {
  auto v = attr_or_property_f64(element, name);
  // The parser lets "inf", "nan" and overflowing numbers through, and this drops them.
  if (v && !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<bool> attr_or_property_bool(const IdmlElement& element, std::string_view name) {
  auto v = attr_or_property(element, name);
  if (!v) return std::nullopt;
  std::string_view t = utf8::trim_white_space(*v);
  // The match is exact after trimming, so "True" and "1" count as no value.
  if (t == "true") return true;
  if (t == "false") return false;
  return std::nullopt;
}

}  // namespace qw::idml
