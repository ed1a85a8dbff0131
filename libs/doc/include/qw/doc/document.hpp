#pragma once
// The root of the document model. Everything a saved document holds hangs
// off Document, and every command works on a snapshot of it.
//
// A copy of the record is a snapshot: it shares the spreads and parent
// spreads (with their items), the stories, the style collections and the
// assets as reference-counted records and copies only the small
// per-document records. An edit makes unique just the shared records on its
// path (copy on write).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/ids.hpp"
#include "qw/base/shared.hpp"
#include "qw/base/sorted_map.hpp"
#include "qw/doc/assets.hpp"
#include "qw/doc/data_merge.hpp"
#include "qw/doc/interactive.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/layer.hpp"
#include "qw/doc/long_document.hpp"
#include "qw/doc/paint.hpp"
#include "qw/doc/settings.hpp"
#include "qw/doc/spread.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/styles.hpp"

namespace qw::doc {

using StoryRef = Shared<Story>;
// The stories by id, in ascending order: one array of (id, record) pairs, a
// new story's id the greatest so far. An edit that adds or erases a story
// leaves no iterator or reference into it valid.
using StoryMap = SortedMap<StoryId, StoryRef>;
using AssetRef = Shared<Asset>;

// The greatest id a valid document may hand out (2 to the power 53).
inline constexpr std::uint64_t kMaxNextId = std::uint64_t{1} << 53;

struct Document {
  static constexpr std::string_view kRecordName = "struct Document";
  Document() = default;
  Document(const Document&) = default;
  Document(Document&&) noexcept = default;
  Document& operator=(const Document&) = default;
  Document& operator=(Document&&) noexcept = default;
  // A long document's spreads that no snapshot shares are destroyed on the
  // releasing thread (qw/base/background_release.hpp): freeing their
  // millions of records took a user closing or replacing a book ten
  // milliseconds.
  ~Document();

  std::string title;
  DocSettings settings;
  std::vector<SpreadHandle> spreads;  // in page order
  std::vector<SpreadHandle> parents;  // parent spreads, each with ParentInfo
  std::vector<Layer> layers;
  StoryMap stories;
  Shared<Styles> styles;
  std::vector<Swatch> swatches;
  std::vector<ColorGroup> color_groups;
  XmlSettings xml;
  std::vector<Article> articles;
  std::vector<StrokeStyleDef> stroke_styles;
  InkManager inks;
  EndnoteOptions endnote_options;
  std::optional<StoryId> endnote_story;
  std::vector<Condition> conditions;
  std::vector<Section> sections;  // need not be sorted
  std::map<AssetId, AssetRef> assets;
  std::vector<Hyperlink> hyperlinks;
  DataMerge data_merge;
  std::vector<Bookmark> bookmarks;
  std::vector<std::string> user_words;
  std::vector<std::string> hyphenation_exceptions;
  std::optional<Toc> toc;
  std::vector<TextVariable> text_variables;
  FootnoteOptions footnote_options;
  std::vector<XrefFormat> xref_formats;
  std::optional<IndexSpec> index;
  std::int64_t created = 0;   // whole seconds since 1970-01-01 UTC
  std::int64_t modified = 0;  // 0: never modified
  // The greatest id handed out so far; a new id is next_id + 1.
  std::uint64_t next_id = 1;

  // A working value of the session, never written to document.json; 0 in a
  // new or loaded document and kept by a copy.
  std::uint32_t scratch = 0;

  bool operator==(const Document&) const = default;
};

}  // namespace qw::doc
