// designmap.xml: the document-wide objects without a part of their own and
// the references to every other part; the cross-reference formats with
// their building blocks and the index with its topic tree.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "qw/base/utf8.hpp"
#include "writers.hpp"

namespace qw::idml {
namespace {

constexpr std::string_view kProlog =
    "<?aid style=\"50\" type=\"document\" readerVersion=\"6.0\" featureSet=\"257\" product=\"16.0(1)\" ?>";

// The first word: up to the first white-space character.
std::string_view first_word(std::string_view s) {
  // decode moves `next` past one whole character, so the cut never falls inside a multi-byte
  // sequence. The result is a view into `s` and lives only as long as its text.
  for (std::size_t i = 0; i < s.size();) {
    std::size_t next = i;
    if (utf8::is_white_space(utf8::decode(s, next))) return s.substr(0, i);
    i = next;
  }
  return s;
}

// Finds name=" and takes the text up to the next quote; a missing attribute gives an empty string,
// a missing closing quote gives the rest of the tag. The search is case-sensitive, which is why
// "delim" does not match inside "includeDelim".
std::string tag_attribute_value(std::string_view tag, std::string_view name) {
  const std::string key = fmt::format("{}=\"", name);
  auto at = tag.find(key);
  if (at == std::string_view::npos) return {};
  std::string_view rest = tag.substr(at + key.size());
  return std::string(rest.substr(0, rest.find('"')));
}

// Writes the building blocks of one cross-reference format. `count` numbers them from 0 and goes
// into their Self, as in "CrossReferenceFormat/f0BuildingBlock0", so a writer must not be shared
// between formats.
struct BlockWriter {
  XmlElement format;
  std::string self;
  std::size_t count = 0;

  void add_building_block(std::string_view type, std::string_view custom, std::string_view delimiter, bool include) {
    XmlElement b = append_element(format, "BuildingBlock");
    set_attr(b, "Self", fmt::format("{}BuildingBlock{}", self, count++));
    set_attr(b, "BlockType", type);
    set_attr(b, "AppliedCharacterStyle", "n");
    // An empty custom text or delimiter is written as "$ID/", never as an empty attribute.
    set_attr(b, "CustomText", custom.empty() ? std::string_view("$ID/") : custom);
    set_attr(b, "AppliedDelimiter", delimiter.empty() ? std::string_view("$ID/") : delimiter);
    set_attr(b, "IncludeDelimiter", flag(include));
  }
  void text(std::string_view t) {
    // Skipping empty text lets write_definition pass whatever lies between two tags, even when
    // they touch, without producing blank blocks.
    if (!t.empty()) add_building_block("CustomStringBuildingBlock", t, {}, false);
  }
};

// Maps a tag name to its block type by exact match. An empty result means the tag is not one of
// these, and write_definition then keeps it as text.
std::string_view block_type(std::string_view tag_name) {
  static constexpr std::pair<std::string_view, std::string_view> kTags[] = {
      {"pageNum", "PageNumberBuildingBlock"},       {"paraNum", "ParagraphNumberBuildingBlock"},
      {"chapNum", "ChapterNumberBuildingBlock"},    {"fullPara", "FullParagraphBuildingBlock"},
      {"paraText", "ParagraphTextBuildingBlock"},   {"fileName", "FileNameBuildingBlock"},
      {"txtAnchrName", "BookmarkNameBuildingBlock"}, {"partialPara", "PartialParagraphBuildingBlock"}};
  for (auto [name, type] : kTags)
    if (name == tag_name) return type;
  return {};
}

// Splits a definition into literal text and tags, in order. "See <fullPara/> on page <pageNum/>"
// gives four blocks: the text "See ", the full paragraph, the text " on page " and the page
// number; the empty remainder after the last tag adds none.
void write_definition(BlockWriter& w, std::string_view def) {
  std::size_t cursor = 0;
  while (true) {
    std::size_t lt = def.find('<', cursor);
    if (lt == std::string_view::npos) {
      w.text(def.substr(cursor));
      return;
    }
    w.text(def.substr(cursor, lt - cursor));
    std::size_t gt = def.find('>', lt + 1);
    if (gt == std::string_view::npos) {
      // A "<" that is never closed is no tag: everything from it to the end becomes literal text.
      w.text(def.substr(lt));
      return;
    }
    std::string_view tag = utf8::trim_white_space(def.substr(lt + 1, gt - lt - 1));
    while (!tag.empty() && tag.back() == '/') tag.remove_suffix(1);
    // Trimmed again because removing the slash can expose a space: "pageNum /" becomes "pageNum "
    // and then "pageNum".
    tag = utf8::trim_white_space(tag);
    const std::string_view name = first_word(tag);
    const std::string_view type = block_type(name);
    if (type.empty()) {
      // An unknown tag stays visible in the output, with its angle brackets, instead of being
      // dropped.
      w.text(def.substr(lt, gt - lt + 1));
    } else if (name == "partialPara") {
      // The only tag whose attributes are read. Any includeDelim value other than exactly "true",
      // or none, counts as false.
      w.add_building_block(type, {}, tag_attribute_value(tag, "delim"), tag_attribute_value(tag, "includeDelim") == "true");
    } else {
      w.add_building_block(type, {}, {}, false);
    }
    cursor = gt + 1;
  }
}

struct PathLess {
  bool operator()(const std::vector<std::string>& a, const std::vector<std::string>& b) const { return a < b; }
};
using TopicMap = std::map<std::vector<std::string>, std::string, PathLess>;

// Writes the topics one level below `path` and calls itself for each, so the flat map becomes
// nested Topic elements. With an empty path it takes {"Fruit"}, then inside that {"Fruit",
// "Apple"}. A topic is reached only through its parents, so each shorter prefix of its path has to
// be in the map as well.
void write_index_topics(ExportContext& ctx, XmlElement parent, const TopicMap& topics,
                        const std::vector<std::string>& path) {
  const std::size_t depth = path.size();
  for (const auto& [topic, sort] : topics) {
    // The length is compared first, so std::equal cannot run past the end of a topic shorter than
    // the path.
    if (topic.size() != depth + 1 || !std::equal(path.begin(), path.end(), topic.begin())) continue;
    XmlElement t = append_element(parent, "Topic");
    set_attr(t, "Self", index_topic_id(topic));
    set_attr(t, "SortOrder", sort);
    set_attr(t, "Name", topic.back());
    for (const auto& xref : ctx.index_xrefs) {
      if (xref.topics != topic) continue;
      XmlElement c = append_element(t, "CrossReference");
      set_attr(c, "Self", u_ref(ctx.new_id()));
      // The target is treated as a path of one level, so the reference points to a top-level
      // topic. write_index makes sure that topic is in the map.
      const std::string target[] = {xref.target};
      set_attr(c, "ReferencedTopic", index_topic_id(target));
      set_attr(c, "CrossReferenceType", xref.kind);
      set_attr(c, "CustomTypeString", "");
    }
    write_index_topics(ctx, t, topics, topic);
  }
}

void write_language(XmlElement parent, std::string_view self, std::string_view name, std::string_view single,
                    std::string_view dbl, std::string_view primary, std::string_view sub, std::string_view id,
                    std::string_view vendor) {
  XmlElement e = append_element(parent, "Language");
  set_attr(e, "Self", self);
  set_attr(e, "Name", name);
  set_attr(e, "SingleQuotes", single);
  set_attr(e, "DoubleQuotes", dbl);
  set_attr(e, "PrimaryLanguageName", primary);
  set_attr(e, "SublanguageName", sub);
  set_attr(e, "Id", id);
  set_attr(e, "HyphenationVendor", vendor);
  set_attr(e, "SpellingVendor", vendor);
}

void write_sections(ExportContext& ctx, XmlElement root) {
  const auto& d = ctx.document;
  // A copy, because the document is const and the list is sorted and may gain an entry. The stable
  // sort keeps the document's order for sections with the same start.
  std::vector<doc::Section> sections = d.sections;
  std::stable_sort(sections.begin(), sections.end(),
                   [](const doc::Section& a, const doc::Section& b) { return a.start < b.start; });
  // Page 0 has to belong to a section, so one that starts numbering at 1 is put in front when the
  // document has none there.
  if (sections.empty() || sections.front().start != 0) {
    doc::Section first;
    first.start_number = 1;
    sections.insert(sections.begin(), first);
  }
  // Section starts are zero-based positions in this list, which counts the pages through the
  // spreads in document order.
  std::vector<std::uint64_t> page_ids;
  for (const auto& spread : d.spreads)
    for (const auto& page : spread->pages) page_ids.push_back(page.id);
  const std::uint64_t total = page_ids.size();
  static constexpr std::string_view kStyles[] = {"Arabic",       "UpperRoman", "LowerRoman", "UpperLetters",
                                                 "LowerLetters", "Arabic",     "Arabic",     "Arabic",
                                                 "Symbols"};
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const auto& s = sections[i];
    // A section starting past the last page is left out. This also keeps the page_ids lookup below
    // in range, and a document without pages gets no Section at all.
    if (s.start >= total) continue;
    std::uint64_t end = i + 1 < sections.size() ? std::min(total, sections[i + 1].start) : total;
    // A section runs up to the next start or the last page: with 10 pages and starts 0 and 4 the
    // lengths are 4 and 6. When two sections share a start, the difference is 0 and the earlier
    // one is written with length 1.
    std::uint64_t length = end > s.start ? end - s.start : 1;
    XmlElement e = append_element(root, "Section");
    set_attr(e, "Self", u_ref(ctx.new_id()));
    set_attr(e, "Length", dec(length));
    set_attr(e, "Name", s.prefix);
    // Without a start number of its own the section continues the numbering before it, and
    // PageNumberStart is omitted.
    set_attr(e, "ContinueNumbering", flag(!s.start_number));
    set_attr(e, "IncludeSectionPrefix", flag(s.include_prefix));
    if (s.start_number) set_attr(e, "PageNumberStart", dec(*s.start_number));
    set_attr(e, "Marker", s.marker);
    set_attr(e, "PageStart", u_ref(page_ids[s.start]));
    set_attr(e, "SectionPrefix", s.prefix);
    append_typed(append_element(e, "Properties"), "PageNumberStyle", "enumeration",
                 kStyles[std::min<std::size_t>(static_cast<std::size_t>(s.style), 8)]);
  }
}

}  // namespace

// Joins the levels into one id: {"Fruit", "Apple"} gives "ixTopicnFruitTopicnApple". Topic
// elements and the references to them both use this function, so a change here keeps the two in
// step.
std::string index_topic_id(std::span<const std::string> path) {
  std::string out = "ix";
  for (const auto& level : path) out += "Topicn" + escape_idml_ref_name(level);
  return out;
}

void write_xref_format_elements(XmlElement parent, const std::vector<doc::XrefFormat>& formats) {
  for (std::size_t i = 0; i < formats.size(); ++i) {
    XmlElement e = append_element(parent, "CrossReferenceFormat");
    // The id comes from the position in the list, so formats of equal name stay distinct, while
    // reordering the list changes their ids. A new writer for each format restarts the block
    // numbers at 0.
    BlockWriter w{e, fmt::format("CrossReferenceFormat/f{}", i)};
    set_attr(e, "Self", w.self);
    set_attr(e, "Name", formats[i].name);
    set_attr(e, "AppliedCharacterStyle", "n");
    write_definition(w, formats[i].definition);
  }
}

void write_index(ExportContext& ctx, XmlElement parent) {
  if (ctx.index_sort_keys.empty() && ctx.index_xrefs.empty()) return;
  TopicMap topics(ctx.index_sort_keys.begin(), ctx.index_sort_keys.end());
  // A reference may name a target that has no entry of its own; it is added here so that
  // ReferencedTopic points to a written Topic. try_emplace leaves the sort key of an existing
  // topic alone.
  for (const auto& xref : ctx.index_xrefs) topics.try_emplace({xref.target}, std::string());
  XmlElement index = append_element(parent, "Index");
  set_attr(index, "Self", "ix");
  write_index_topics(ctx, index, topics, {});
}

namespace {

// The kinsoku tables the paragraph styles and paragraphs name, each once.
void write_kinsoku_tables(const ExportContext& ctx, XmlElement root) {
  const auto& d = ctx.document;
  std::map<std::string, doc::Kinsoku> kinsoku;
  auto collect = [&](const doc::ParaAttrs& para) {
    // The attribute may be unset, or set to no table; both are skipped, as is a table without a
    // name. Tables are keyed by name, so of several with one name the last collected wins, and
    // story paragraphs come after the styles.
    if (para.kinsoku && *para.kinsoku && !(*para.kinsoku)->name.empty())
      kinsoku[(*para.kinsoku)->name] = **para.kinsoku;
  };
  for (const auto& style : d.styles->paragraph) collect(style.para);
  for (const auto& [id, story] : d.stories)
    for (const auto& para : story->paras) collect(para.para);
  for (const auto& [name, k] : kinsoku) {
    XmlElement e = append_element(root, "KinsokuTable");
    set_attr(e, "Self", "KinsokuTable/" + escape_idml_ref_name(name));
    set_attr(e, "Name", name);
    set_attr(e, "CantBeginLineChars", k.no_start);
    set_attr(e, "CantEndLineChars", k.no_end);
    set_attr(e, "CantBeSeparatedChars", k.inseparable);
    set_attr(e, "HangingPunctuationChars", k.hanging);
  }
}

void write_mojikumi_tables(const ExportContext& ctx, XmlElement root) {
  const auto& d = ctx.document;
  for (const auto& table : d.styles->mojikumi_tables) {
    XmlElement e = append_element(root, "MojikumiTable");
    set_attr(e, "Self", "MojikumiTable/" + escape_idml_ref_name(table.name));
    set_attr(e, "Name", table.name);
    if (!table.based_on.empty()) set_attr(e, "BasedOnMojikumiSet", table.based_on);
    // Left before Properties is created, so a table without overrides gets no empty list.
    if (table.overrides.empty()) continue;
    XmlElement list = append_element(append_element(e, "Properties"), "OverrideMojikumiAkiList");
    for (const auto& aki : table.overrides) {
      XmlElement a = append_element(list, "OverrideMojikumiAkiType");
      set_attr(a, "TargetMojikumiClass", std::to_string(aki.target_class));
      set_attr(a, "SideMojikumiClass", std::to_string(aki.side_class));
      set_attr(a, "SideIsAfterTarget", flag(aki.after));
      set_attr(a, "Minimum", num(aki.minimum));
      set_attr(a, "Desired", num(aki.desired));
      set_attr(a, "Maximum", num(aki.maximum));
      set_attr(a, "CompressionPriority", std::to_string(aki.priority));
      set_attr(a, "AkiDoesNotFloat", flag(aki.does_not_float));
    }
  }
}

void write_conditions(const ExportContext& ctx, XmlElement root) {
  const auto& d = ctx.document;
  for (const auto& c : d.conditions) {
    XmlElement e = append_element(root, "Condition");
    set_attr(e, "Self", "Condition/" + escape_idml_ref_name(c.name));
    set_attr(e, "Name", c.name);
    set_attr(e, "IndicatorColor", fmt::format("{} {} {}", c.color.r, c.color.g, c.color.b));
    set_attr(e, "IndicatorMethod", "UseUnderline");
    set_attr(e, "UnderlineIndicatorAppearance", "Solid");
    set_attr(e, "Visible", flag(c.visible));
  }
}

// The layers, topmost first, each with its colour by name or as a list.
void write_layers(const ExportContext& ctx, XmlElement root) {
  const auto& d = ctx.document;
  for (auto it = d.layers.rbegin(); it != d.layers.rend(); ++it) {
    const auto& layer = *it;
    XmlElement e = append_element(root, "Layer");
    // Must be built like the ActiveLayer value in write_designmap, which refers to a layer by this
    // id.
    set_attr(e, "Self", u_ref(layer.id.value));
    set_attr(e, "Name", layer.name);
    set_attr(e, "Visible", flag(layer.visible));
    set_attr(e, "Locked", flag(layer.locked));
    set_attr(e, "IgnoreWrap", flag(layer.suppress_wrap_when_hidden));
    set_attr(e, "ShowGuides", flag(layer.show_guides));
    set_attr(e, "LockGuides", "false");
    set_attr(e, "UI", "true");
    set_attr(e, "Expendable", "true");
    set_attr(e, "Printable", flag(layer.printable));
    XmlElement color = append_element(append_element(e, "Properties"), "LayerColor");
    // A colour with a known interface name is written as that name. Otherwise its red, green and
    // blue follow as three ListItem children, in that order.
    if (auto name = idml_ui_color_name(layer.color)) {
      set_attr(color, "type", "enumeration");
      with_text(color, *name);
    } else {
      set_attr(color, "type", "list");
      for (std::uint8_t v : {layer.color.r, layer.color.g, layer.color.b})
        append_typed(color, "ListItem", "double", num(v));
    }
  }
}

// A hyperlink for each cross-reference's source.
void write_xref_hyperlinks(ExportContext& ctx, XmlElement root) {
  for (const auto& [source, target] : ctx.xref_sources) {
    XmlElement e = append_element(root, "Hyperlink");
    set_attr(e, "Self", u_ref(ctx.new_id()));
    set_attr(e, "Name", "Cross-Reference");
    set_attr(e, "Source", source);
    set_attr(e, "Visible", "false");
    set_attr(e, "Highlight", "None");
    set_attr(e, "Width", "Thin");
    set_attr(e, "BorderStyle", "Solid");
    set_attr(e, "Hidden", "false");
    // The key holds only the low 32 bits of the target: 0x100000005 gives 5. The Destination below
    // carries the whole id, in decimal, unlike the hexadecimal ids of u_ref.
    set_attr(e, "DestinationUniqueKey", dec(target & 0xFFFFFFFFu));
    append_typed(append_element(e, "Properties"), "Destination", "object",
                 fmt::format("HyperlinkTextDestination/a{}", target));
  }
}

// The root colour group, with each swatch once.
void write_root_color_group(ExportContext& ctx, XmlElement root) {
  const auto& d = ctx.document;
  // One new id serves as the prefix for the entries; the group itself has a fixed Self.
  const std::uint64_t group = ctx.new_id();
  XmlElement colors = append_element(root, "ColorGroup");
  set_attr(colors, "Self", "ColorGroup/[Root Color Group]");
  set_attr(colors, "Name", "[Root Color Group]");
  set_attr(colors, "IsRootColorGroup", "true");
  std::vector<std::string> seen;
  for (const auto& swatch : d.swatches) {
    std::string ref = swatch_ref(ctx, swatch.name);
    // Swatches of the same name resolve to the same reference, so the later ones are skipped.
    // `seen` also numbers the entries, in hexadecimal: with group id 0x200 the third one is
    // "u200ColorGroupSwatch2".
    if (std::find(seen.begin(), seen.end(), ref) != seen.end()) continue;
    XmlElement e = append_element(colors, "ColorGroupSwatch");
    set_attr(e, "Self", fmt::format("u{:x}ColorGroupSwatch{:x}", group, seen.size()));
    set_attr(e, "SwatchItemRef", ref);
    seen.push_back(std::move(ref));
  }
}

// The stories' self references, in ascending id order.
std::vector<std::string> story_self_ids(const doc::StoryMap& stories) {
  std::vector<std::string> out;
  out.reserve(stories.size());
  for (const auto& [id, story] : stories) out.push_back(u_ref(id.value));
  return out;
}

}  // namespace

// Reads the index topics and cross-reference sources gathered in `ctx`, so the writers that fill
// them have to run first; entries added later do not reach this part. It also draws new ids
// itself, so ids_exhausted is final only after it returns.
std::string write_designmap(ExportContext& ctx, std::span<const PackagePart> parents,
                            std::span<const PackagePart> spreads, std::span<const PackagePart> stories) {
  const auto& d = ctx.document;
  pugi::xml_document xml;
  XmlElement root = append_element(xml, "Document");
  set_attr(root, "xmlns:idPkg", kPackagingNamespace);
  set_attr(root, "DOMVersion", "16.0");
  set_attr(root, "Self", "d");
  set_attr(root, "StoryList", fmt::format("{}", fmt::join(story_self_ids(d.stories), " ")));
  set_attr(root, "Name", d.title + ".indd");
  set_attr(root, "ZeroPoint", "0 0");
  // Names the first layer of the document's list, which write_layers writes last; "n" stands for
  // no layer.
  set_attr(root, "ActiveLayer", d.layers.empty() ? std::string("n") : u_ref(d.layers.front().id.value));

  write_language(root, "Language/$ID/[No Language]", "$ID/[No Language]", "''", "\"\"", "$ID/[No Language]",
                 "$ID/[No Language]", "0", "$ID/");
  write_language(root, "Language/$ID/English%3a USA", "$ID/English: USA", "\u2018\u2019", "\u201c\u201d",
                 "$ID/English", "$ID/USA", "269", "Hunspell");

  write_kinsoku_tables(ctx, root);
  write_mojikumi_tables(ctx, root);
  set_attr(append_element(root, "idPkg:Graphic"), "src", "Resources/Graphic.xml");
  set_attr(append_element(root, "idPkg:Fonts"), "src", "Resources/Fonts.xml");
  set_attr(append_element(root, "idPkg:Styles"), "src", "Resources/Styles.xml");
  XmlElement numbering = append_element(root, "NumberingList");
  set_attr(numbering, "Self", "NumberingList/$ID/[Default]");
  set_attr(numbering, "Name", "$ID/[Default]");
  set_attr(numbering, "ContinueNumbersAcrossStories", "false");
  set_attr(numbering, "ContinueNumbersAcrossDocuments", "false");
  set_attr(append_element(root, "idPkg:Preferences"), "src", "Resources/Preferences.xml");
  write_conditions(ctx, root);
  for (auto [name, type] : {std::pair{"<?AID 001b?>TV XRefChapterNumber", "XrefChapterNumberType"},
                            std::pair{"<?AID 001b?>TV XRefPageNumber", "XrefPageNumberType"}}) {
    XmlElement e = append_element(root, "TextVariable");
    set_attr(e, "Self", fmt::format("dTextVariablen{}", name));
    set_attr(e, "Name", name);
    set_attr(e, "VariableType", type);
  }
  write_layers(ctx, root);
  // Parent spreads, spreads and stories are referenced in the order of the given spans, by the
  // part names they carry, so those names must match the paths in the package.
  for (const auto& part : parents) set_attr(append_element(root, "idPkg:MasterSpread"), "src", part.name);
  for (const auto& part : spreads) set_attr(append_element(root, "idPkg:Spread"), "src", part.name);
  write_sections(ctx, root);
  write_index(ctx, root);
  write_xref_format_elements(root, d.xref_formats);
  for (const auto& part : stories) set_attr(append_element(root, "idPkg:Story"), "src", part.name);
  write_xref_hyperlinks(ctx, root);
  write_root_color_group(ctx, root);
  // The nodes belong to `xml`, so the text has to be produced before this function returns.
  return write_xml_document(root, kProlog);
}

}  // namespace qw::idml
