#pragma once
// The story record: the text of one thread of frames with its paragraph
// formats, character runs and the records tied to marker characters in the
// text (tables, footnotes, endnotes, text anchors, cross-references, index
// references, anchored objects, editorial notes).
//
// Records carry no offsets: the k-th marker of a kind in the text belongs to
// the k-th record of that kind's list.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/shared.hpp"
#include "qw/base/shared_list.hpp"
#include "qw/base/shared_vector.hpp"
#include "qw/base/small_vector.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/doc/para_attrs.hpp"
#include "qw/doc/piece_text.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::doc {

struct Table;
struct Footnote;
struct TextAnchor;
struct CrossRef;
struct IndexRef;
struct AnchoredObject;
struct EditorialNote;

// Private-use characters that tie records to places in a story's text.
inline constexpr char32_t kTableMarker = 0xE009;
inline constexpr char32_t kFootnoteMarker = 0xE00A;
inline constexpr char32_t kTextAnchorMarker = 0xE00B;
inline constexpr char32_t kCrossRefMarker = 0xE00C;
inline constexpr char32_t kIndexRefMarker = 0xE00D;
inline constexpr char32_t kAnchoredObjectMarker = 0xE00E;
inline constexpr char32_t kEndnoteMarker = 0xE00F;
inline constexpr char32_t kEditorialNoteMarker = 0xE010;
// Page numbers the composer fills in: of the page the text is on, and of
// the pages its thread goes on to and comes from.
inline constexpr char32_t kPageNumberMarker = 0xE000;
inline constexpr char32_t kNextPageNumberMarker = 0xE007;
inline constexpr char32_t kPreviousPageNumberMarker = 0xE008;
inline constexpr bool is_page_number_marker(char32_t c) {
  return c == kPageNumberMarker || c == kNextPageNumberMarker || c == kPreviousPageNumberMarker;
}
// Break characters: each ends its paragraph.
inline constexpr char32_t kColumnBreak = 0xE002;
inline constexpr char32_t kFrameBreak = 0xE003;
inline constexpr char32_t kPageBreak = 0xE004;
inline constexpr char32_t kOddPageBreak = 0xE011;
inline constexpr char32_t kEvenPageBreak = 0xE012;

inline constexpr std::string_view kBasicParagraph = "[Basic Paragraph]";
inline constexpr std::string_view kNoCharacterStyle = "[None]";

// The format of one paragraph.
struct ParaFormat {
  static constexpr std::string_view kRecordName = "struct ParaFormat";
  std::string style{kBasicParagraph};
  ParaAttrs para;                     // paragraph attribute overrides
  CharAttrs chars;                    // character overrides for the whole paragraph
  std::optional<std::uint64_t> table; // id of the table this paragraph anchors
  bool operator==(const ParaFormat&) const = default;
};

// The format of a run without its length: what inserted text takes.
struct CharFormat {
  static constexpr std::string_view kRecordName = "struct CharFormat";
  std::string style{kNoCharacterStyle};
  CharAttrs over;
  bool operator==(const CharFormat&) const = default;
};

// Hashes of what a format sets, by which readers pool equal formats into
// one record (see qw/base/record_pool.hpp): equal formats hash equal; lists
// and compound values count by their presence only, so formats that differ
// only there collide and are told apart by comparison.
std::size_t record_hash(const ParaFormat& format);
std::size_t record_hash(const CharFormat& format);

// The records new stories and runs start from, made once for the process:
// "[Basic Paragraph]" and "[None]" without overrides.
const qw::Shared<ParaFormat>& basic_para_format_record();
const qw::Shared<CharFormat>& plain_char_format_record();

// One run of equally formatted characters. Its format is a shared record:
// runs of one format, in one story or many, hold one record.
struct CharRun {
  static constexpr std::string_view kRecordName = "struct CharRun";
  std::uint64_t len = 0;  // bytes of the story's text
  qw::Shared<CharFormat> format = plain_char_format_record();
  bool operator==(const CharRun&) const = default;
};

// The link of a linked story to its parent: (parent story id, the parent's
// rev when its content was last copied in).
using StoryLink = std::pair<std::uint64_t, std::uint64_t>;

// The link of a story to the text file it was placed from.
struct TextFileLink {
  static constexpr std::string_view kRecordName = "struct TextFileLink";
  std::string path;
  std::uint64_t size = 0;
  std::string hash;        // 16 lower-case hex digits of 64-bit FNV-1a
  std::int64_t mtime = 0;  // seconds since 1970 UTC; 0 = not recorded
  std::map<std::string, std::string> style_map;
  std::string style_conflicts;  // "useExisting", "redefine", "autoRename" or empty
  bool remove_styles = false;
  std::string story_hash;
  bool operator==(const TextFileLink&) const = default;
};

// What most stories hold none of: the records tied to markers and the
// links. Every story without any shares one record; a story's copies share
// its own until one of them sets something (changed through mut()). Each
// list is shared on its own too, so a copy that edits one keeps the others.
struct StoryExtras {
  static constexpr std::string_view kRecordName = "struct StoryExtras";
  qw::SharedValue<std::map<std::uint64_t, qw::Shared<Table>>> tables;
  qw::SharedValue<std::vector<qw::Shared<Footnote>>> notes;
  qw::SharedValue<std::vector<qw::Shared<Footnote>>> endnotes;
  qw::SharedValue<std::vector<qw::Shared<TextAnchor>>> anchors;
  qw::SharedValue<std::vector<qw::Shared<CrossRef>>> xrefs;
  qw::SharedValue<std::vector<qw::Shared<IndexRef>>> index_refs;
  qw::SharedValue<std::vector<qw::Shared<AnchoredObject>>> objects;
  qw::SharedValue<std::vector<qw::Shared<EditorialNote>>> editorial;
  std::optional<StoryLink> link;
  qw::SharedMember<std::optional<TextFileLink>> file_link;
  bool operator==(const StoryExtras&) const = default;
};

// The paragraph and run lists a new story starts with, made once for the
// process: one "[Basic Paragraph]" paragraph and one empty "[None]" run.
const qw::SharedList<ParaFormat>& new_story_paras();
const qw::SharedVector<CharRun>& new_story_runs();

struct Story {
  static constexpr std::string_view kRecordName = "struct Story";
  std::uint64_t id = 0;  // 0 for a slice and for the story of a note
  // Paragraphs separated by line feeds, in pieces its copies share: a
  // keystroke copies the piece it touches.
  PieceText text;
  // Shared between snapshots until edited: a keystroke copies neither.
  // Paragraphs of one format hold one record.
  qw::SharedList<ParaFormat> paras = new_story_paras();
  qw::SharedVector<CharRun> chars = new_story_runs();
  qw::SmallVector<std::uint64_t> frames;  // text frame ids in thread order
  TextDirection direction = TextDirection::kLeftToRight;
  bool vertical = false;
  std::uint64_t rev = 0;
  // Read in place (extras->notes); set through extras.mut().
  qw::SharedValue<StoryExtras> extras;
  bool operator==(const Story&) const = default;
};

}  // namespace qw::doc

namespace qw::doc {

// ---- records tied to markers ----

// A footnote or an endnote: its text is a whole story of its own.
struct Footnote {
  static constexpr std::string_view kRecordName = "struct Footnote";
  std::uint64_t id = 0;
  Story text;
  bool operator==(const Footnote&) const = default;
};

struct EditorialNote {
  static constexpr std::string_view kRecordName = "struct EditorialNote";
  std::uint64_t id = 0;
  std::string author;
  std::string text;  // plain text
  bool operator==(const EditorialNote&) const = default;
};

struct TextAnchor {
  static constexpr std::string_view kRecordName = "struct TextAnchor";
  std::uint64_t id = 0;  // what cross-references hold in `target`
  std::string name;
  bool operator==(const TextAnchor&) const = default;
};

struct CrossRef {
  static constexpr std::string_view kRecordName = "struct CrossRef";
  std::uint64_t target = 0;  // id of the text anchor
  std::string format;        // name of the cross-reference format
  bool operator==(const CrossRef&) const = default;
};

// The page range of an index entry.
struct IndexRange {
  static constexpr std::string_view kRecordName = "adjacently tagged enum IndexRange";
  static constexpr std::string_view kPayloadKey = "value";
  enum class Kind : std::uint8_t {
    kCurrentPage,
    kToEndOfStory,
    kNextParagraphs,
    kSuppressPageRange,
    kSee,
    kSeeAlso,
  };
  Kind kind = Kind::kCurrentPage;
  std::uint32_t paragraphs = 0;  // kNextParagraphs only
  std::string topic;             // kSee and kSeeAlso only
  bool operator==(const IndexRange&) const = default;
};
QW_DOC_ENUM_NAMES(IndexRange::Kind, "currentPage", "toEndOfStory", "nextParagraphs",
                  "suppressPageRange", "see", "seeAlso");

struct IndexRef {
  static constexpr std::string_view kRecordName = "struct IndexRef";
  std::vector<std::string> topics;  // topic levels, first level first
  std::vector<std::string> sort;    // sort keys of the levels
  IndexRange range;
  bool operator==(const IndexRef&) const = default;
};

}  // namespace qw::doc

// The records held by the story's table map and object list.
#include "qw/doc/anchored.hpp"
#include "qw/doc/table.hpp"
