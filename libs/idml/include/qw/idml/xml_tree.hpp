#pragma once
// The element trees the IDML import reads: one part parsed into an owned
// tree of elements, merged text runs and processing instructions, and the
// accessors that read an attribute or a property written either as an
// attribute or inside the element's "Properties" child.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qw/base/result.hpp"

namespace qw::idml {

struct IdmlElement;

struct ProcessingInstruction {
  std::string target;
  std::string data;  // trimmed of white space at both ends
};

// One child of an element: an element, a text run or an instruction.
// Copies are deep.
struct IdmlNode {
  std::variant<std::unique_ptr<IdmlElement>, std::string, ProcessingInstruction> value;

  IdmlNode();
  explicit IdmlNode(IdmlElement element);
  explicit IdmlNode(std::string text);
  explicit IdmlNode(ProcessingInstruction pi);
  IdmlNode(const IdmlNode& other);
  IdmlNode& operator=(const IdmlNode& other);
  IdmlNode(IdmlNode&&) noexcept;
  IdmlNode& operator=(IdmlNode&&) noexcept;
  ~IdmlNode();

  const IdmlElement* element() const;
  const std::string* text() const;
};

struct IdmlElement {
  std::string name;  // qualified, as written
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<IdmlNode> children;

  // Appends an element child and returns it.
  IdmlElement& add_element(IdmlElement child);
  // Appends text, extending a text run that ends the children; empty text
  // adds nothing.
  void add_text(std::string_view text);

  // The element children in order.
  std::vector<const IdmlElement*> elements() const;
};

// Elements nested deeper than this fail the reading.
inline constexpr std::size_t kMaxXmlDepth = 256;

// Parses one part. Entities other than the five predefined ones add
// nothing; text that is not UTF-8 is refused.
Res<IdmlElement> read_idml_xml(std::span<const std::uint8_t> bytes);
Res<IdmlElement> read_idml_xml(std::string_view bytes);

// The text after the last ":" of the element's name.
std::string_view element_local_name(const IdmlElement& element);
std::string_view local_name(std::string_view name);
// The first attribute of exactly that name.
std::optional<std::string_view> element_attr(const IdmlElement& element, std::string_view name);
// All text of the subtree, in document order.
std::string element_text(const IdmlElement& element);
// The named child of the element's first "Properties" child.
const IdmlElement* find_property_element(const IdmlElement& element, std::string_view name);
// The first element child of that local name.
const IdmlElement* find_child(const IdmlElement& element, std::string_view local);
std::optional<std::string> attr_or_property(const IdmlElement& element, std::string_view name);
// Trimmed and read as a decimal number (inf and nan included).
std::optional<double> attr_or_property_f64(const IdmlElement& element, std::string_view name);
// Exactly "true" or "false" after trimming.
std::optional<bool> attr_or_property_bool(const IdmlElement& element, std::string_view name);
// As attr_or_property_f64 but a value that is not finite counts as absent.
std::optional<double> attr_or_property_finite(const IdmlElement& element, std::string_view name);
// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);
// The text without spaces, tabs, line ends, form feeds and vertical tabs at
// either end.
std::string trim_ascii_space(std::string_view text);
// Reads a decimal number; surrounding white space is allowed.
std::optional<double> parse_xml_f64(std::string_view text);

}  // namespace qw::idml
