#pragma once
// The state of one IDML export, handed by reference to every part writer,
// and the small builders they share.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/idml/names.hpp"
#include "qw/idml/xml_writer.hpp"

namespace qw::compose {
struct CompositionCache;
}

namespace qw::idml {

struct FrameLinks {
  std::optional<std::uint64_t> previous;
  std::optional<std::uint64_t> next;
};

struct IndexCrossReference {
  std::vector<std::string> topics;
  std::string kind;  // "See" or "SeeAlso"
  std::string target;
};

struct ExportContext {
  const doc::Document& document;
  bool embed_images = true;
  // Where the stories' compositions come from; none: composed here.
  compose::CompositionCache* compositions = nullptr;
  std::unordered_map<std::string, std::string> swatch_refs;
  std::unordered_map<std::uint64_t, FrameLinks> frame_chain;
  // The last id handed out; new ids are above the document's own.
  std::uint64_t id_counter = 0;
  // Set when an id was asked for past the largest one: the export fails.
  bool ids_exhausted = false;
  // How deep the page item writer is inside groups: members below the
  // model's depth limit are not written.
  int item_depth = 0;
  std::map<std::string, std::set<std::string>> font_usage;  // family -> its styles
  std::vector<std::pair<std::string, std::uint64_t>> xref_sources;
  // The ids of the text anchors written so far.
  std::set<std::uint64_t> anchor_ids;
  std::vector<IndexCrossReference> index_xrefs;
  std::map<std::vector<std::string>, std::string> index_sort_keys;

  // The height each row of a story's tables has where the story is
  // composed, by table id; rows the composition does not place (overset,
  // in a table of a cell) are absent or 0.
  std::map<std::uint64_t, std::map<std::uint64_t, std::vector<double>>> row_heights;  // by story

  ExportContext(const doc::Document& doc, bool embed);

  const std::map<std::uint64_t, std::vector<double>>& composed_row_heights(std::uint64_t story);

  // A new id: the counter goes up by one first.
  std::uint64_t new_id();
};

// "u" + the id in lower-case hexadecimal.
std::string u_ref(std::uint64_t id);
// The swatch's self reference, "Swatch/None" for a name without one.
std::string swatch_ref(const ExportContext& ctx, std::string_view name);

// The root of a package part: "idPkg:" + name with the packaging namespace
// and the DOM version.
XmlElement new_part_root(pugi::xml_document& doc, std::string_view name);
inline constexpr std::string_view kPackagingNamespace = "http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging";

// Moves `properties` in front of all of the element's other children, or
// drops it when it holds nothing (an empty Properties element is never
// written). Gives the element.
XmlElement with_properties(XmlElement element, XmlElement properties);

// The Properties list of an element under construction: collected at the
// end of the element and, on finish, moved in front of all its children,
// or dropped when empty (an empty Properties element is never written).
class PropertyList {
 public:
  explicit PropertyList(XmlElement element);
  PropertyList(const PropertyList&) = delete;
  PropertyList& operator=(const PropertyList&) = delete;
  ~PropertyList() { finish(); }
  XmlElement node() const { return holder_; }
  XmlElement add(std::string_view name) { return append_element(holder_, name); }
  // A child with a `type` attribute and one text.
  XmlElement add_typed(std::string_view name, std::string_view type, std::string_view text);
  void finish();

 private:
  XmlElement element_;
  XmlElement holder_;
  bool done_ = false;
};

// An element with a `type` attribute and one text child.
XmlElement append_typed(XmlElement parent, std::string_view name, std::string_view type, std::string_view text);

// Values as IDML writes them.
inline std::string num(double x) { return format_xml_number(x); }
// A fraction as a percentage; a 32-bit value is widened first.
inline std::string pct(double fraction) { return format_xml_number(fraction * 100.0); }
inline std::string pct(float fraction) { return format_xml_number(static_cast<double>(fraction) * 100.0); }
inline std::string dec(std::uint64_t n) { return std::to_string(n); }
inline const char* flag(bool b) { return b ? "true" : "false"; }

}  // namespace qw::idml
