/*
 * Opens a Zip archive over bytes in memory, reads single entries from it under a size cap, and
 * turns XML text into a tree of XmlElement values that the lookup functions then search. Missing
 * or unreadable entries come back as an empty optional, while a bad archive, an oversized entry
 * and malformed XML are errors. Names lose their namespace prefix as the tree is built, so lookups
 * go by local name alone.
 */
#include "office_xml.hpp"

#include <fmt/format.h>
#include <zip.h>

#include <pugixml.hpp>

#include "qw/base/utf8.hpp"
#include "text_util.hpp"

namespace qw::textimport {

ZipArchive::ZipArchive(ZipArchive&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
// Swapping leaves this archive's old handle with `other`, whose destructor closes it.
ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
  std::swap(handle_, other.handle_);
  return *this;
}
// zip_discard closes without writing anything back; a moved-from archive has a null handle and is
// skipped, so each handle is closed once.
ZipArchive::~ZipArchive() {
  if (handle_) zip_discard(static_cast<zip_t*>(handle_));
}

namespace {

std::string zip_error_text(zip_error_t* e) {
  // Copied at once, because the text belongs to the error object, which open() releases right
  // after.
  const std::string detail = zip_error_strerror(e);
  switch (zip_error_code_zip(e)) {
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF:
      return "invalid Zip archive: " + detail;
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_MULTIDISK:
      return "unsupported Zip archive: " + detail;
    case ZIP_ER_NOENT:
      return "specified file not found in archive";
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_NOPASSWD:
      return "provided password is incorrect";
    default:
      return "i/o error";
  }
}

}  // namespace

Res<ZipArchive> ZipArchive::open(Bytes bytes) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  if (!src) {
    std::string text = zip_error_text(&err);
    zip_error_fini(&err);
    return error(text);
  }
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!za) {
    // A failed open leaves the source with the caller to free; a successful one hands it to the
    // archive.
    zip_source_free(src);
    std::string text = zip_error_text(&err);
    zip_error_fini(&err);
    return error(text);
  }
  zip_error_fini(&err);
  ZipArchive out;
  out.handle_ = za;
  return out;
}

Res<std::optional<std::string>> read_package_entry(const ZipArchive& zip, const std::string& name,
                                                   std::size_t limit) {
  auto* za = static_cast<zip_t*>(zip.handle());
  // An archive that was default-constructed or moved from reads as one without entries.
  if (!za) return std::optional<std::string>{};
  const zip_int64_t index = zip_name_locate(za, name.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return std::optional<std::string>{};
  zip_file_t* file = zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0);
  if (!file) return std::optional<std::string>{};
  std::string out;
  char buffer[65536];
  bool failed = false;
  // At most limit + 1 bytes: an oversized entry is never decompressed whole.
  while (out.size() <= limit) {
    // The one byte past the limit tells an entry of exactly `limit` bytes, which is accepted, from
    // a larger one. With a limit of 100000 the first read asks for 65536 bytes and, if that came
    // back full, the next for 34465.
    const std::size_t want = std::min<std::size_t>(sizeof buffer, limit + 1 - out.size());
    const zip_int64_t got = zip_fread(file, buffer, want);
    if (got < 0) {
      failed = true;
      break;
    }
    if (got == 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  zip_fclose(file);
  if (out.size() > limit)
    return error(fmt::format("{} is larger than {} MiB uncompressed", name, limit / 1048576));
  if (failed) return std::optional<std::string>{};
  return std::optional<std::string>{std::move(out)};
}

std::string local_name(std::string_view qualified) {
  std::string name = utf8_lossy(qualified);
  const auto colon = name.rfind(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

namespace {

// The character of a reference's name ("amp", "#x41", "#65"), or none.
std::optional<char32_t> reference_char(std::string_view name) {
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "amp") return U'&';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  std::uint64_t v = 0;
  std::string_view digits = name.substr(1);
  int base = 10;
  if (digits.front() == 'x') {
    digits.remove_prefix(1);
    base = 16;
  }
  // Eight digits at most keep v far inside 64 bits; the range test after the loop then turns away
  // surrogates and values past 0x10FFFF. "#x41" gives 4 * 16 + 1 = 65, an "A".
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  for (char c : digits) {
    const int d = base == 16 ? hex_digit_value(c) : (c >= '0' && c <= '9') ? c - '0' : -1;
    if (d < 0) return std::nullopt;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
  }
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(v);
}

// Raw text with its references resolved, as pieces split at each
// reference; nullopt when the text is not valid UTF-8 or a reference is
// malformed (no closing semicolon).
std::optional<std::vector<std::string>> unescape_pieces(std::string_view raw) {
  std::vector<std::string> pieces;
  std::string current;
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t amp = raw.find('&', i);
    current.append(raw.substr(i, amp == std::string_view::npos ? raw.size() - i : amp - i));
    if (amp == std::string_view::npos) break;
    const std::size_t semi = raw.find(';', amp);
    if (semi == std::string_view::npos) return std::nullopt;
    if (!current.empty()) pieces.push_back(std::move(current));
    current.clear();
    std::string piece;
    // An unknown name, such as "nbsp", leaves its piece empty and the text goes on; only a missing
    // semicolon fails the whole.
    if (auto c = reference_char(raw.substr(amp + 1, semi - amp - 1))) append_utf8(piece, *c);
    pieces.push_back(std::move(piece));
    i = semi + 1;
  }
  // Empty input still gives one empty piece, while text ending in a reference gets no empty one
  // after it.
  if (!current.empty() || pieces.empty()) pieces.push_back(std::move(current));
  return pieces;
}

// A malformed value becomes an empty string, so the attribute stays present and attribute() still
// finds it.
std::string unescape_value(std::string_view raw) {
  auto pieces = unescape_pieces(raw);
  if (!pieces) return {};
  std::string out;
  for (auto& p : *pieces) out += p;
  return utf8::is_valid(out) ? out : std::string{};
}

XmlElement make_element(const pugi::xml_node& node) {
  XmlElement e;
  e.name = local_name(node.name());
  for (const pugi::xml_attribute& a : node.attributes())
    e.attributes.emplace_back(local_name(a.name()), unescape_value(a.value()));
  return e;
}

void append_text(XmlElement& parent, std::string_view raw) {
  auto pieces = unescape_pieces(raw);
  // Unusable text leaves one empty string as a child instead of failing the part. Validity is
  // tested here because unescape_pieces does not look at it.
  if (!pieces || !utf8::is_valid(raw)) {
    parent.children.emplace_back(std::string{});
    return;
  }
  for (auto& p : *pieces) parent.children.emplace_back(std::move(p));
}

}  // namespace

Res<XmlElement> parse_xml(std::string_view bytes) {
  // No entity decoding by the parser (a document type's entities are never
  // expanded); references are resolved here by the rules above.
  const unsigned flags = (pugi::parse_default | pugi::parse_ws_pcdata) &
                         ~(pugi::parse_escapes | pugi::parse_cdata);
  pugi::xml_document xml;
  // With these flags text made of white space alone is kept, and CDATA sections are left out of
  // the tree.
  const pugi::xml_parse_result r = xml.load_buffer(bytes.data(), bytes.size(), flags);
  if (!r)
    return error(fmt::format("XML error: {} at offset {}", r.description(), r.offset));

  pugi::xml_node root = xml.document_element();
  if (!root) return XmlElement{};

  // Built without recursion; a part nested too deep fails before any walk.
  struct Frame {
    pugi::xml_node node;
    pugi::xml_node next;  // the next child to visit
    XmlElement element;
  };
  // The stack holds the path from the root to the element being filled. An element joins its
  // parent only once its own children are done, which keeps document order.
  std::vector<Frame> stack;
  stack.push_back({root, root.first_child(), make_element(root)});
  while (true) {
    Frame& top = stack.back();
    if (!top.next) {
      XmlElement done = std::move(top.element);
      stack.pop_back();
      if (stack.empty()) return done;
      stack.back().element.children.emplace_back(std::move(done));
      continue;
    }
    pugi::xml_node child = top.next;
    // Moved on before the push below, which can reallocate the stack and leave `top` dangling.
    top.next = child.next_sibling();
    if (child.type() == pugi::node_pcdata) {
      append_text(top.element, child.value());
    } else if (child.type() == pugi::node_element) {
      // The root is level 1, so 256 levels pass and a child element of the 256th fails. The
      // recursion in collect_text relies on this bound.
      if (stack.size() >= kMaxXmlDepth)
        return error(fmt::format("XML error: elements nested deeper than {} levels", kMaxXmlDepth));
      stack.push_back({child, child.first_child(), make_element(child)});
    }
  }
}

const XmlElement* child_element(const XmlElement& element, std::string_view name) {
  for (const XmlNode& node : element.children)
    if (const auto* e = std::get_if<XmlElement>(&node); e && e->name == name) return e;
  return nullptr;
}

const std::string* attribute(const XmlElement& element, std::string_view name) {
  for (const auto& [key, value] : element.attributes)
    if (key == name) return &value;
  return nullptr;
}

// No such child gives none, and a child with "val" gives that value, even an empty one. A child
// without "val" counts as switched on and gives "true".
std::optional<std::string> child_val(const XmlElement& element, std::string_view name) {
  const XmlElement* child = child_element(element, name);
  if (!child) return std::nullopt;
  if (const std::string* v = attribute(*child, "val")) return *v;
  return std::string("true");
}

namespace {
// Goes depth first, so text comes out in document order and the pieces append_text split at
// references are joined again without a gap.
void collect_text(const std::vector<XmlNode>& nodes, std::string& out) {
  for (const XmlNode& node : nodes) {
    if (const auto* s = std::get_if<std::string>(&node))
      out += *s;
    else
      collect_text(std::get<XmlElement>(node).children, out);
  }
}
}  // namespace

std::string nodes_text(const std::vector<XmlNode>& nodes) {
  std::string out;
  collect_text(nodes, out);
  return out;
}

std::string descendant_text(const XmlElement& element) { return nodes_text(element.children); }

const XmlElement* find_relationship(const XmlElement& rels, std::string_view id) {
  // The child's own element name is not tested; the "Id" alone decides.
  for (const XmlNode& node : rels.children) {
    const auto* e = std::get_if<XmlElement>(&node);
    if (!e) continue;
    const std::string* rid = attribute(*e, "Id");
    if (rid && *rid == id) return e;
  }
  return nullptr;
}

}  // namespace qw::textimport
