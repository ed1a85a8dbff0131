#pragma once
// The Office packages' parts as small element trees: a zip archive opened
// in memory, one entry read whole under a size limit, and the tree of local
// names, attributes and text that the Word and spreadsheet readers walk.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/textimport/import.hpp"

namespace qw::textimport {

// Parts nested deeper than this are refused, so that walking a tree never
// runs out of stack.
inline constexpr std::size_t kMaxXmlDepth = 256;

struct XmlElement;
using XmlNode = std::variant<XmlElement, std::string>;

struct XmlElement {
  std::string name;  // local name
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlNode> children;
};

// An archive held in memory; the bytes must outlive it.
class ZipArchive {
 public:
  ZipArchive() = default;
  ZipArchive(ZipArchive&&) noexcept;
  ZipArchive& operator=(ZipArchive&&) noexcept;
  ~ZipArchive();
  static Res<ZipArchive> open(Bytes bytes);
  void* handle() const { return handle_; }

 private:
  void* handle_ = nullptr;
};

// The entry's bytes; none when it is missing or cannot be read to its end;
// an error only when it is larger than `limit` once decompressed.
Res<std::optional<std::string>> read_package_entry(const ZipArchive& zip, const std::string& name,
                                                   std::size_t limit);

Res<XmlElement> parse_xml(std::string_view bytes);

const XmlElement* child_element(const XmlElement& element, std::string_view name);
std::optional<std::string> child_val(const XmlElement& element, std::string_view name);
const std::string* attribute(const XmlElement& element, std::string_view name);
std::string nodes_text(const std::vector<XmlNode>& nodes);
std::string descendant_text(const XmlElement& element);
std::string local_name(std::string_view qualified);
// The first relationship of a package's relationships part whose first
// "Id" is `id`; none when there is no such relationship.
const XmlElement* find_relationship(const XmlElement& rels, std::string_view id);

// Calls f for every child element named `name`, in order.
template <class F>
void for_each_child(const XmlElement& element, std::string_view name, F&& f) {
  for (const XmlNode& node : element.children)
    if (const auto* e = std::get_if<XmlElement>(&node); e && e->name == name) f(*e);
}

}  // namespace qw::textimport
