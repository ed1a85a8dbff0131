// The engine's composition cache: key lists, the story map with its sweep,
// the previous compositions, the document-wide slots, and the comparison of
// two compositions frame by frame.
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/export_warnings.hpp"
#include "qw/compose/frame_stream.hpp"
#include "qw/compose/line_changes.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <span>
#include <vector>

#include "qw/base/fnv.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/base/utf8.hpp"
#include "composer_core.hpp"
#include "composition_trail.hpp"
#include "qw/compose/cache_release.hpp"
#include "qw/compose/compose.hpp"
#include "qw/doc/document_records_json.hpp"
#include "qw/doc/endnotes.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/notes_json.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/text_values.hpp"
#include "text_variable_values.hpp"

namespace qw::compose {

namespace {

constexpr std::uint64_t kAllOnes = std::numeric_limits<std::uint64_t>::max();
constexpr char32_t kSectionMarker = 0xE001;
constexpr char32_t kFirstVariableMarker = doc::kFirstTextVariableMarker;
constexpr char32_t kLastVariableMarker = doc::kLastTextVariableMarker;

// SipHash-1-3 under zero keys over a byte string.
std::uint64_t siphash13(std::string_view bytes) {
  std::uint64_t v0 = 0x736f6d6570736575ull, v1 = 0x646f72616e646f6dull;
  std::uint64_t v2 = 0x6c7967656e657261ull, v3 = 0x7465646279746573ull;
  auto round = [&] {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  };
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t m = 0;
    for (int k = 0; k < 8; ++k) m |= std::uint64_t{static_cast<unsigned char>(bytes[i + k])} << (8 * k);
    v3 ^= m;
    round();
    v0 ^= m;
  }
  std::uint64_t last = std::uint64_t{n & 0xFF} << 56;
  for (std::size_t k = 0; i + k < n; ++k) last |= std::uint64_t{static_cast<unsigned char>(bytes[i + k])} << (8 * k);
  v3 ^= last;
  round();
  v0 ^= last;
  v2 ^= 0xFF;
  round();
  round();
  round();
  return v0 ^ v1 ^ v2 ^ v3;
}

// Folds values and texts into one 64-bit value. The bytes are gathered in
// the hasher itself up to kInline, past that in a string: a key's small
// hashes (the sections of every story looked up) allocate nothing.
class Hasher {
 public:
  Hasher& add(std::uint64_t v) {
    char b[8];
    for (int k = 0; k < 8; ++k) b[k] = static_cast<char>(v >> (8 * k));
    return append(std::string_view(b, 8));
  }
  Hasher& add(double v) { return add(std::bit_cast<std::uint64_t>(v)); }
  Hasher& add(bool v) { return add(std::uint64_t{v}); }
  Hasher& add(std::string_view text) {
    append(text);
    const char end = static_cast<char>(0xFF);
    return append(std::string_view(&end, 1));
  }
  std::uint64_t finish() const { return siphash13(bytes()); }
  // Two hashes of another kind each: what one of them lets collide the
  // other does not.
  std::array<std::uint64_t, 2> digest() const { return {siphash13(bytes()), fnv1a_64(bytes())}; }

 private:
  static constexpr std::size_t kInline = 192;
  Hasher& append(std::string_view more) {
    if (spilled_.empty() && size_ + more.size() <= kInline) {
      std::memcpy(inline_.data() + size_, more.data(), more.size());
      size_ += more.size();
      return *this;
    }
    if (spilled_.empty()) spilled_.assign(inline_.data(), size_);
    spilled_.append(more);
    return *this;
  }
  std::string_view bytes() const {
    return spilled_.empty() ? std::string_view(inline_.data(), size_) : std::string_view(spilled_);
  }
  std::array<char, kInline> inline_;
  std::size_t size_ = 0;
  std::string spilled_;
};

template <class T>
std::uint64_t identity(const std::shared_ptr<const T>& p) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p.get()));
}

// A deterministic text of a record: its compact JSON.
template <class T>
std::string canonical(const T& record) {
  Res<std::string> text = json::encode_compact(record);
  return text ? *text : std::string();
}

std::uint64_t canonical_hash(const std::string& text) { return Hasher().add(text).finish(); }

std::uint64_t text_variables_hash(const doc::Document& d) { return canonical_hash(canonical(d.text_variables)); }

// The markers of a story's text that make its key depend on more than the
// story: the section marker and the text variables (by index).
struct MarkerScan {
  bool section = false;
  bool variables = false;
  bool running_header = false;
  bool jump = false;  // a next or previous page number, which follows other stories' frames
};

// The markers that start in text[from, to) (each read whole, past `to` too).
MarkerScan scan_markers(const doc::Document& d, const doc::PieceText& text, std::size_t from = 0,
                        std::size_t to = std::string_view::npos) {
  MarkerScan scan;
  // Every marker of interest starts with the byte 0xEE; the search stops at
  // `to`, not at the end of a long story. A marker is one UTF-8 sequence,
  // which no piece of the text cuts.
  to = std::min(to, text.size());
  if (from >= to) return scan;
  text.for_each_piece_in(from, to - from, [&](std::size_t start, std::string_view within) {
    for (std::size_t k = within.find('\xEE'); k != std::string_view::npos; k = within.find('\xEE', k + 1)) {
      const std::string bytes = text.substr(start + k, 4);
      std::size_t at = 0;
      char32_t c = utf8::decode(bytes, at);
      if (c == kSectionMarker) scan.section = true;
      if (c == doc::kNextPageNumberMarker || c == doc::kPreviousPageNumberMarker) scan.jump = true;
      if (c >= kFirstVariableMarker && c <= kLastVariableMarker) {
        scan.variables = true;
        std::size_t index = c - kFirstVariableMarker;
        if (index < d.text_variables.size() &&
            std::holds_alternative<doc::RunningHeader>(d.text_variables[index].kind))
          scan.running_header = true;
      }
    }
  });
  return scan;
}

bool holds_markers(const MarkerScan& scan) {
  return scan.section || scan.variables || scan.running_header || scan.jump;
}

// The markers of the story's text outside what it shares with a text that
// held none, `agreement` from either end: a marker in the text now takes a
// byte that changed, and each is three bytes long.
MarkerScan scan_markers_outside(const doc::Document& d, const doc::PieceText& now, const TextAgreement& agreement) {
  return scan_markers(d, now, agreement.start - std::min<std::size_t>(agreement.start, 3),
                      now.size() - agreement.end);
}

// The markers of the story's text, read only where it differs from the text
// of `was`, a story whose text held none. `agreement` is set to what the two
// texts share from either end.
MarkerScan scan_changed_markers(const doc::Document& d, const doc::PieceText& now, const doc::PieceText& was,
                                TextAgreement& agreement) {
  const std::size_t common = std::min(now.size(), was.size());
  agreement.start = same_bytes(was, now, common, false);
  agreement.end = same_bytes(was, now, common - agreement.start, true);
  return scan_markers_outside(d, now, agreement);
}

// Two weak references to one record (which may be gone already: the
// reference count block stays while either is held, so no other record can
// take its place).
bool same_record(const std::weak_ptr<const doc::Story>& a, const std::weak_ptr<const doc::Story>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

// What the texts of `from` and `to`, two records of one story, are told to
// share from either end: through the told changes that lead from the one
// to the other, each at the revision and length the records have. None
// when no such chain of changes was told.
std::optional<TextAgreement> told_agreement(CompositionCache& cache, const std::shared_ptr<const doc::Story>& from,
                                            const std::shared_ptr<const doc::Story>& to) {
  std::lock_guard guard(cache.changes_lock);
  auto found = cache.text_changes.find(to->id);
  if (found == cache.text_changes.end()) return std::nullopt;
  const std::vector<TextChangeNote>& notes = found->second;
  TextAgreement agreement{to->text.size(), to->text.size()};
  std::weak_ptr<const doc::Story> want = to;
  std::uint64_t want_rev = to->rev;
  std::size_t want_size = to->text.size();
  // The change that made each record was told before any change made from
  // it: the list is walked back once.
  for (std::size_t i = notes.size(); i-- > 0;) {
    const TextChangeNote& n = notes[i];
    if (!same_record(n.after, want) || n.after_rev != want_rev || n.after_size != want_size) continue;
    agreement.start = std::min(agreement.start, n.at);
    agreement.end = std::min(agreement.end, n.after_size - n.at - n.inserted);
    if (same_record(n.before, from))
      return n.before_rev == from->rev && n.before_size == from->text.size() ? std::optional(agreement)
                                                                               : std::nullopt;
    want = n.before;
    want_rev = n.before_rev;
    want_size = n.before_size;
  }
  return std::nullopt;
}

const doc::Section* section_of_page(const doc::Document& d, std::uint64_t page) {
  const doc::Section* best = nullptr;
  for (const doc::Section& s : d.sections)
    if (s.start <= page && (!best || s.start >= best->start)) best = &s;
  return best;
}

// Where a frame lies: its spread, the index of the top-level item that
// holds it, and the spread's place among the document's spreads followed
// by its parent spreads.
struct FrameHome {
  const doc::Spread* spread = nullptr;
  std::size_t top = 0;
  std::size_t place = 0;
  doc::SpreadRef ref;
};

// Where each of the story's frames lies, through the document's item index.
std::vector<FrameHome> frame_homes(const doc::Document& d, const doc::ItemIndex& index,
                                   std::span<const std::uint64_t> frames) {
  std::vector<FrameHome> homes(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i)
    if (auto top = index.top_level(ItemId(frames[i]))) {
      const doc::SpreadRef ref = top->first;
      homes[i] = FrameHome{doc::spread_by_ref(d, ref), top->second,
                           ref.kind == doc::SpreadRef::Kind::kParent ? d.spreads.size() + ref.index : ref.index, ref};
    }
  return homes;
}

// A story of at most this many frames has its frame part made directly
// (add_few_frame_keys), where one of more is looked up once and kept.
constexpr std::size_t kFewFrames = 16;

// Which of the homes is the first on its spread: the spread's wrapping
// items join the key there. Found by marking the spreads met by their
// place, one pass with one list, where a set of the spreads took an
// allocation for each of a book's frames and a sort n log n steps on every
// request. (A story of a few frames compares their places instead: a list
// as long as the spreads, made for each story of a merged document of a
// page a record, cost the square of the records.)
std::vector<bool> first_on_spread(const doc::Document& d, const std::vector<FrameHome>& homes) {
  std::vector<bool> first(homes.size(), false);
  std::vector<bool> met(d.spreads.size() + d.parents.size(), false);
  for (std::size_t i = 0; i < homes.size(); ++i) {
    const FrameHome& home = homes[i];
    if (!home.spread || home.place >= met.size() || met[home.place]) continue;
    met[home.place] = true;
    first[i] = true;
  }
  return first;
}

// The spread's wrapping items, each with whether its layer shows, and the
// end of the frame's group: at the first of a story's frames on the spread.
void add_wrapping_keys(const doc::Document& d, const doc::ItemIndex& index, const doc::Spread& spread,
                       const doc::SpreadRef& ref, StoryKey& key, bool refs) {
  for (std::uint32_t at : index.wrapping_on(ref)) {
    if (at >= spread.items.size()) continue;
    const doc::ItemRef& item = spread.items[at];
    std::uint64_t visible = 0;
    for (const doc::Layer& layer : d.layers)
      if (layer.id == item->layer) visible = layer.visible ? 1 : 0;
    key.values.push_back(identity(item.ptr()));
    key.values.push_back(visible);
    if (refs) key.refs.push_back(item.ptr());
  }
  key.values.push_back(kAllOnes);
}

void add_frame_keys(const doc::Document& d, const doc::ItemIndex& index, const doc::Story& story, StoryKey& key) {
  const std::vector<FrameHome> homes = frame_homes(d, index, story.frames);
  const std::vector<bool> first = first_on_spread(d, homes);
  key.values.reserve(key.values.size() + homes.size() * 3);
  key.refs.reserve(key.refs.size() + homes.size());
  for (std::size_t i = 0; i < homes.size(); ++i) {
    const FrameHome& home = homes[i];
    if (!home.spread) {
      key.values.push_back(0);
      continue;
    }
    const doc::Spread& spread = *home.spread;
    const doc::ItemRef& holder = spread.items[home.top];
    key.values.push_back(identity(holder.ptr()));
    key.values.push_back(home.top);
    key.refs.push_back(holder.ptr());
    if (!first[i]) continue;
    add_wrapping_keys(d, index, spread, home.ref, key, true);
  }
}

// The frame part of the key list of a story of many frames with the
// records its values stand for, and a digest of those values: the key list
// holds the digest in their place. A book's thousand frames put some three
// thousand values into the key, which every lookup copied and compared;
// the digest is three, whichever snapshot the part was worked out for.
struct FrameKeys {
  StoryKey key;
  std::array<std::uint64_t, 2> digest{};
};

// Stands before the digest of a frame part in a key list.
constexpr std::uint64_t kFramePartDigest = kAllOnes - 0x100;

// The frames' part of a story's key list, kept with what it was computed
// from: the arrangement of spread records (the item index, which holds
// them, so that their addresses are not reused), the story's frames and
// the layers' visibility. Each of those unchanged, the part is the same: a
// book's thousand frames are looked up once, not twice on every keystroke
// (for the drawing before it and the one after).
struct FrameKeyMemo {
  std::shared_ptr<const doc::ItemIndex> index;
  std::vector<std::uint64_t> frames;
  std::vector<std::pair<LayerId, bool>> layers;
  std::shared_ptr<const FrameKeys> keys;
};

std::vector<std::pair<LayerId, bool>> layer_visibility(const doc::Document& d) {
  std::vector<std::pair<LayerId, bool>> out;
  out.reserve(d.layers.size());
  for (const doc::Layer& layer : d.layers) out.emplace_back(layer.id, layer.visible);
  return out;
}

bool same_visibility(const std::vector<std::pair<LayerId, bool>>& kept, const doc::Document& d) {
  if (kept.size() != d.layers.size()) return false;
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (kept[i].first != d.layers[i].id || kept[i].second != d.layers[i].visible) return false;
  return true;
}

// The frame part of the key list of a story of a few frames, appended to
// `key` as add_frame_keys makes it, with the records its values stand for
// when `refs`: nothing allocated, as a check of a document of thousands of
// one-frame stories makes a key for each of them.
void add_few_frame_keys(const doc::Document& d, const doc::ItemIndex& index, const doc::Story& story, StoryKey& key,
                        bool refs) {
  std::array<std::size_t, kFewFrames> places{};
  for (std::size_t i = 0; i < story.frames.size(); ++i) {
    const auto top = index.top_level(ItemId(story.frames[i]));
    const doc::Spread* spread = top ? doc::spread_by_ref(d, top->first) : nullptr;
    places[i] = kAllOnes;
    if (!spread) {
      key.values.push_back(0);
      continue;
    }
    const doc::SpreadRef ref = top->first;
    places[i] = ref.kind == doc::SpreadRef::Kind::kParent ? d.spreads.size() + ref.index : ref.index;
    const doc::ItemRef& holder = spread->items[top->second];
    key.values.push_back(identity(holder.ptr()));
    key.values.push_back(top->second);
    if (refs) key.refs.push_back(holder.ptr());
    if (std::find(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(i), places[i]) !=
        places.begin() + static_cast<std::ptrdiff_t>(i))
      continue;
    add_wrapping_keys(d, index, *spread, ref, key, refs);
  }
}

// The frame part of the story's key list: kept for the last few stories
// asked for, the one typed into among them.
std::shared_ptr<const FrameKeys> frame_keys(const doc::Document& d, std::shared_ptr<const doc::ItemIndex> index,
                                            const doc::Story& story) {
  static std::mutex lock;
  static std::array<FrameKeyMemo, 8> recent;
  static std::size_t next = 0;
  {
    std::lock_guard guard(lock);
    for (const FrameKeyMemo& memo : recent)
      if (memo.keys && memo.index == index && memo.frames == story.frames && same_visibility(memo.layers, d))
        return memo.keys;
  }
  auto keys = std::make_shared<FrameKeys>();
  add_frame_keys(d, *index, story, keys->key);
  Hasher h;
  h.add(std::uint64_t{keys->key.values.size()});
  for (std::uint64_t v : keys->key.values) h.add(v);
  keys->digest = h.digest();
  FrameKeyMemo memo{std::move(index), story.frames, layer_visibility(d), keys};
  std::optional<FrameKeyMemo> dropped;
  std::lock_guard guard(lock);
  dropped = std::exchange(recent[next], std::move(memo));
  next = (next + 1) % recent.size();
  return keys;
}

std::uint64_t endnote_start(const doc::Document& d, const doc::Story& story) {
  std::uint64_t n = d.endnote_options.start_at;
  for (const doc::Story* s : doc::endnote_stories_in_page_order(d)) {
    if (s->id == story.id) break;
    n += s->extras->endnotes.size();
  }
  return n;
}

using IndexRef = std::shared_ptr<const doc::ItemIndex>;

void append_base_key(const doc::Document& d, const IndexRef& index, StoryId id, StoryKey& key, bool refs);

// The base key followed by the groups that depend on the page, on other
// stories and on document-wide settings, appended to `key`; with the
// records its identities stand for when `refs` (a key to be stored, not
// only compared).
void append_full_key(const doc::Document& d, const IndexRef& index, const doc::Story& story,
                     std::optional<std::uint64_t> page,
                     const MarkerScan& scan, const std::vector<StoryId>& wrapping, StoryKey& key, bool refs) {
  append_base_key(d, index, StoryId(story.id), key, refs);
  // The stories whose anchored objects push this one's text aside: where
  // they place the objects follows from what their own key holds.
  for (StoryId other : wrapping) {
    key.values.push_back(kAllOnes - 1);
    append_base_key(d, index, other, key, refs);
  }
  if (page) {
    Hasher h;
    h.add(doc::format_page_number(d, *page));
    if (const doc::Section* s = section_of_page(d, *page); s && !s->marker.empty()) h.add(s->marker);
    key.values.push_back(h.finish());
  }
  if (scan.section) {
    Hasher h;
    for (const doc::Section& s : d.sections) h.add(s.start).add(s.marker);
    key.values.push_back(h.finish());
  }
  if (scan.variables) {
    key.values.push_back(doc::total_pages(d));
    key.values.push_back(text_variables_hash(d));
    if (scan.running_header) key.values.push_back(document_fingerprint(d));
  }
  // A jump line's pages follow from where the frames of a thread stand.
  if (scan.jump) key.values.push_back(document_fingerprint(d));
  if (!story.extras->xrefs.empty()) {
    key.values.push_back(document_fingerprint(d));
    key.values.push_back(canonical_hash(canonical(d.xref_formats)));
  }
  if (!story.extras->notes.empty()) {
    key.values.push_back(doc::first_footnote_number(d, StoryId(story.id)));
    key.values.push_back(canonical_hash(canonical(d.footnote_options)));
  }
  if (!story.extras->endnotes.empty()) key.values.push_back(endnote_start(d, story));
  if (!d.hyphenation_exceptions.empty()) {
    Hasher h;
    for (const std::string& w : d.hyphenation_exceptions) h.add(w);
    key.values.push_back(h.finish());
  }
  for (std::size_t i = 0; i < d.conditions.size(); ++i)
    if (!d.conditions[i].visible) key.values.push_back(kAllOnes - i);
  const doc::AdvancedType& at = d.settings.advanced_type;
  for (double v : {at.superscript_size, at.superscript_position, at.subscript_size, at.subscript_position})
    key.values.push_back(std::bit_cast<std::uint64_t>(v));
  key.values.push_back(d.settings.glyph_fallback ? 1 : 0);
  for (const doc::NumberedList& list : d.settings.lists)
    key.values.push_back(doc::list_number_before_story(d, StoryId(story.id), list.name));
}

StoryKey full_key(const doc::Document& d, const IndexRef& index, const doc::Story& story,
                  std::optional<std::uint64_t> page,
                  const MarkerScan& scan, const std::vector<StoryId>& wrapping) {
  StoryKey key;
  append_full_key(d, index, story, page, scan, wrapping, key, true);
  return key;
}

// Set while this thread builds a document-wide result. The builders compose
// stories through the cache; a story that itself needs the result being
// built is then composed without it and not stored, instead of starting
// the same build again without end.
thread_local int building_anchor_pages = 0;
thread_local int building_running_headers = 0;

struct BuildingGuard {
  int& depth;
  explicit BuildingGuard(int& d) : depth(d) { ++depth; }
  ~BuildingGuard() { --depth; }
  BuildingGuard(const BuildingGuard&) = delete;
  BuildingGuard& operator=(const BuildingGuard&) = delete;
};

bool starts_with(const std::vector<std::uint64_t>& key, const std::vector<std::uint64_t>& base) {
  return key.size() >= base.size() && std::equal(base.begin(), base.end(), key.begin());
}

// Two key lists of one story that differ only in the story record and its
// revision: the document around the story is the same.
bool same_but_story(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
  return a.size() == b.size() && a.size() >= 2 && std::equal(a.begin() + 2, a.end(), b.begin() + 2);
}

bool near(double a, double b) { return std::abs(a - b) <= 1e-9; }

// Two lines of as many glyphs hold the same glyphs at the same places
// (glyphs taken over from the earlier composition are the same glyphs).
bool same_glyphs(const ComposedLine& p, const ComposedLine& q) {
  // Shared, or equal glyph records (a line set again as it was), which
  // compare without unpacking when their storage is the same bytes.
  if (p.glyphs == q.glyphs) return true;
  const UnpackedGlyphs pg = p.glyphs.unpack(), qg = q.glyphs.unpack();
  for (std::size_t g = 0; g < pg.size(); ++g) {
    const PlacedGlyph& m = pg[g];
    const PlacedGlyph& n = qg[g];
    if (m.glyph_id != n.glyph_id || m.style != n.style || !near(m.x, n.x) || !near(glyph_y(p, g), glyph_y(q, g)))
      return false;
  }
  return true;
}

// Lines draw alike where their glyphs, places and metrics are alike: a
// frame whose text only moved by what an edit before it added or removed
// (every line's text range moved by one amount) draws as it did, so the
// frames after a keystroke are not drawn again.
bool same_lines(const ComposedFrame& a, const ComposedFrame& b) {
  // Frames holding one list of lines, each moved or not, differ in nothing
  // but where their text lies.
  if (b.lines.text_shift_from(a.lines)) return true;
  if (a.lines.size() != b.lines.size()) return false;
  const std::uint64_t shift = a.lines.empty() ? 0 : b.lines[0].start - a.lines[0].start;  // wraps when negative
  for (std::size_t i = 0; i < a.lines.size(); ++i) {
    const ComposedLine& p = a.lines[i];
    const ComposedLine& q = b.lines[i];
    if (q.start - p.start != shift || q.end - p.end != shift || !near(p.baseline, q.baseline) || !near(p.x0, q.x0) ||
        !near(p.end_x, q.end_x) || p.glyphs.size() != q.glyphs.size() || p.drop_cap.has_value() != q.drop_cap.has_value())
      return false;
    if (p.drop_cap && (q.drop_cap->end_offset - p.drop_cap->end_offset != shift || q.drop_cap->rect != p.drop_cap->rect))
      return false;
    if (!same_glyphs(p, q)) return false;
  }
  return true;
}

bool same_rects(const ComposedFrame& a, const ComposedFrame& b) {
  if (a.rects.size() != b.rects.size()) return false;
  for (std::size_t i = 0; i < a.rects.size(); ++i)
    if (a.rects[i].tint != b.rects[i].tint || a.rects[i].rect != b.rects[i].rect ||
        a.rects[i].color != b.rects[i].color)
      return false;
  return true;
}

bool has_objects(const ComposedFrame& f) { return !f.tables.empty() || !f.notes.empty() || !f.anchors.empty(); }

template <class Slot, class Build>
auto fingerprinted(std::mutex& lock, Slot& slot, const doc::Document& d, const Build& build) {
  const std::uint64_t f = document_fingerprint(d);
  {
    std::lock_guard guard(lock);
    if (slot && slot->first == f) return slot->second;
  }
  auto made = build();
  std::lock_guard guard(lock);
  slot.emplace(f, made);
  return made;
}

}  // namespace

std::size_t StoryMapKeyHash::operator()(const StoryMapKey& k) const noexcept {
  std::size_t h = std::hash<std::uint64_t>{}(k.story);
  std::size_t p = k.page ? std::hash<std::uint64_t>{}(*k.page + 1) : 0;
  return h ^ (p * 0x9E3779B97F4A7C15ull);
}

CompositionCacheRef make_composition_cache() {
  auto cache = std::make_shared<CompositionCache>();
  cache->build_anchor_pages = build_anchor_page_map;
  cache->build_running_headers = resolve_running_headers;
  return cache;
}

std::uint64_t sections_hash(const std::vector<doc::Section>& sections) {
  Hasher h;
  h.add(std::uint64_t{sections.size()});
  for (const doc::Section& s : sections) {
    h.add(s.start)
        .add(s.start_number ? std::uint64_t{*s.start_number} + 1 : 0)
        .add(static_cast<std::uint64_t>(s.style))
        .add(s.include_prefix)
        .add(s.prefix)
        .add(s.marker);
  }
  return h.finish();
}

std::uint64_t document_fingerprint(const doc::Document& d) {
  Hasher h;
  for (const auto& [id, story] : d.stories) h.add(id.value).add(identity(story.ptr())).add(story->rev);
  for (const doc::SpreadHandle& s : d.spreads) h.add(identity(s.ptr()));
  for (const doc::SpreadHandle& s : d.parents) h.add(identity(s.ptr()));
  h.add(identity(d.styles.ptr()));
  h.add(canonical(d.text_variables));
  h.add(sections_hash(d.sections));
  return h.finish();
}

namespace {

void append_base_key(const doc::Document& d, const IndexRef& index, StoryId id, StoryKey& key, bool refs) {
  auto found = d.stories.find(id);
  if (found == d.stories.end()) return;
  const doc::Story& story = *found->second;
  key.values.push_back(identity(found->second.ptr()));
  key.values.push_back(story.rev);
  key.values.push_back(identity(d.styles.ptr()));
  key.values.push_back(sections_hash(d.sections));
  key.values.push_back(d.scratch);
  key.values.push_back(std::bit_cast<std::uint64_t>(d.settings.baseline_grid.start));
  key.values.push_back(std::bit_cast<std::uint64_t>(d.settings.baseline_grid.increment));
  if (refs) {
    key.refs.push_back(found->second.ptr());
    key.refs.push_back(d.styles.ptr());
  }
  if (story.frames.size() <= kFewFrames) {
    add_few_frame_keys(d, *index, story, key, refs);
    return;
  }
  // The frame part stands in the key by its digest and holds the records
  // its values stand for.
  const std::shared_ptr<const FrameKeys> frames = frame_keys(d, index, story);
  key.values.push_back(kFramePartDigest);
  key.values.insert(key.values.end(), frames->digest.begin(), frames->digest.end());
  if (refs) key.refs.push_back(frames);
}

}  // namespace

StoryKey story_base_key(const doc::Document& d, StoryId id) {
  StoryKey key;
  append_base_key(d, doc::item_index(d), id, key, true);
  return key;
}

namespace {

// What the sweep keeps and when it runs, for a document: for one of more
// stories and pages than the header's bounds fit, an entry is kept while it
// was used within two lookups of each story and page, and the sweep waits
// for twice that many entries. A check of every story of a document of
// 10,000 then finds those of the check before still kept (it composed them
// all again), and what a sweep keeps is at most half the threshold, so
// sweeps stay rare however large the document.
struct SweepBounds {
  std::size_t threshold;
  std::uint64_t keep_recent;
};

SweepBounds sweep_bounds(std::uint64_t lookups) {
  const std::uint64_t keep = std::max<std::uint64_t>(kCacheKeepRecent, 2 * lookups);
  return {std::max<std::size_t>(kCacheSweepThreshold, 2 * keep), keep};
}

// The bounds when `entries` are past them, else none. The pages are counted
// (a walk of the spreads) only when the entries are past the stories' bounds
// alone: with them the bounds only grow.
std::optional<SweepBounds> sweep_due(const doc::Document& document, std::size_t entries) {
  if (entries <= sweep_bounds(document.stories.size()).threshold) return std::nullopt;
  const SweepBounds bounds = sweep_bounds(document.stories.size() + doc::total_pages(document));
  if (entries <= bounds.threshold) return std::nullopt;
  return bounds;
}

bool holds_frame(const ComposedStory& story, std::uint64_t frame) {
  return std::any_of(story.frames.begin(), story.frames.end(),
                     [&](const ComposedFrame& f) { return f.frame_id == frame; });
}

// Puts a composition into the entry; the latest whole one goes with it
// while it is partial.
void store(CachedStory& entry, TracedComposition composed, ComposedStoryRef whole,
           std::shared_ptr<const CompositionTrail> whole_trail) {
  entry.result = composed.result;
  entry.trail = std::move(composed.trail);
  entry.rest = std::move(composed.rest);
  if (entry.rest) {
    entry.whole = std::move(whole);
    entry.whole_trail = std::move(whole_trail);
  } else {
    entry.whole = entry.result;
    entry.whole_trail = entry.trail;
  }
}

// The stopped composition of an entry composed on until it holds `frame`
// (to its end without one), stored in the entry it came from while that
// entry still holds it; none when it had to be abandoned.
ComposedStoryRef go_on_with(CompositionCache& cache, const StoryMapKey& map_key,
                            const std::shared_ptr<StoppedComposition>& rest, std::optional<std::uint64_t> frame) {
  std::lock_guard own(rest->lock);
  TracedComposition next = rest->go_on(frame);
  if (!next.result) return nullptr;
  ComposedStoryRef result = next.result;
  std::lock_guard guard(cache.stories_lock);
  auto hit = cache.stories.find(map_key);
  if (hit != cache.stories.end() && hit->second.rest == rest)
    store(hit->second, std::move(next), hit->second.whole, hit->second.whole_trail);
  return result;
}

// The story last composed for the entry, when its text held no markers.
CompositionTrailRef marker_free_trail(CompositionCache& cache, const StoryMapKey& map_key) {
  std::lock_guard guard(cache.stories_lock);
  auto hit = cache.stories.find(map_key);
  if (hit != cache.stories.end() && hit->second.trail && hit->second.trail->marker_free && hit->second.trail->story)
    return hit->second.trail;
  return nullptr;
}

// What a composition of the story reads of the rest of the document: the
// running headers and the anchors' pages where its text asks for them
// (unless they are being built), and the page's own texts on a page.
ComposeOptions compose_options(CompositionCache& cache, const doc::Document& d, std::optional<std::uint64_t> page,
                               const MarkerScan& scan, bool has_xrefs) {
  ComposeOptions options;
  if (scan.running_header && building_running_headers == 0)
    options.variable_context = get_running_headers(cache, d);
  if (has_xrefs && building_anchor_pages == 0) options.anchor_pages = get_anchor_page_map(cache, d);
  if (page) {
    options.page_given = scan.variables;
    options.page_index = *page;
    options.page_number_text = doc::format_page_number(d, *page);
    if (const doc::Section* s = section_of_page(d, *page); s && !s->marker.empty())
      options.section_marker_text = s->marker;
  }
  return options;
}

// The composition kept for its entry (older entries swept out first when
// the cache is full); the one it replaced kept as the story's previous
// composition where it was composed without a page.
void keep_composition(CompositionCache& cache, const doc::Document& document, const StoryMapKey& map_key, StoryKey key,
                      TracedComposition composed, const TracedComposition& whole, StoryId id, bool on_page) {
  std::optional<CachedStory> replaced;
  {
    std::lock_guard guard(cache.stories_lock);
    if (const std::optional<SweepBounds> bounds = sweep_due(document, cache.stories.size()))
      std::erase_if(cache.stories, [&](const auto& entry) {
        return cache.clock - entry.second.last_use >= bounds->keep_recent;
      });
    auto [slot, inserted] = cache.stories.try_emplace(map_key);
    if (!inserted) replaced = std::move(slot->second);
    slot->second.key = std::move(key);
    slot->second.last_use = cache.clock;
    store(slot->second, std::move(composed), whole.result, whole.trail);
  }
  if (!on_page && replaced) {
    std::lock_guard guard(cache.previous_lock);
    cache.previous[id.value] = PreviousComposition{std::move(replaced->key.values), std::move(replaced->result)};
  }
}

ComposedStoryRef compose_cached(CompositionCache& cache, const doc::Document& d, StoryId id,
                                std::optional<std::uint64_t> page, std::optional<std::uint64_t> frame,
                                bool remember = true) {
  auto found = d.stories.find(id);
  if (found == d.stories.end()) {
    auto empty = std::make_shared<ComposedStory>();
    empty->story = id.value;
    return empty;
  }
  const StoryMapKey map_key{id.value, page};
  // The story last composed for the entry, when its text held no markers:
  // the text now is read for them only where it differs, and the agreement
  // found is handed on to the composition resumed from it. A book's text
  // read whole on every request (and compared again) cost a keystroke
  // milliseconds.
  const CompositionTrailRef marker_free = marker_free_trail(cache, map_key);
  MarkerScan scan;
  TextAgreement agreement;
  if (!marker_free)
    scan = scan_markers(d, found->second->text);
  else if (marker_free->story != found->second.ptr()) {
    // Where the editor told how the one record was made from the other,
    // the texts are not compared.
    if (const std::optional<TextAgreement> told = told_agreement(cache, marker_free->story, found->second.ptr())) {
      agreement = *told;
      scan = scan_markers_outside(d, found->second->text, agreement);
    } else
      scan = scan_changed_markers(d, found->second->text, marker_free->story->text, agreement);
  }
  // The document's item index, looked up once for the key and the stories
  // that wrap into this one.
  const IndexRef index = doc::item_index(d);
  const std::vector<StoryId> wrapping = stories_wrapping_into(d, *found->second, *index);
  // The key is compared as made in this thread's list, which keeps its
  // room between lookups, and without the records it stands for: only a
  // key that is stored needs them. A lookup that finds its composition
  // allocates nothing for the key.
  thread_local StoryKey probe;
  probe.values.clear();
  append_full_key(d, index, *found->second, page, scan, wrapping, probe, false);
  TracedComposition earlier, whole;
  std::shared_ptr<StoppedComposition> rest;
  {
    std::lock_guard guard(cache.stories_lock);
    ++cache.clock;
    auto hit = cache.stories.find(map_key);
    if (hit != cache.stories.end() && hit->second.key.values == probe.values) {
      hit->second.last_use = cache.clock;
      if (!hit->second.rest || (frame && holds_frame(*hit->second.result, *frame))) return hit->second.result;
      rest = hit->second.rest;
    } else if (hit != cache.stories.end() && hit->second.trail && same_but_story(hit->second.key.values, probe.values)) {
      earlier = TracedComposition{hit->second.result, hit->second.trail, false, nullptr};
      whole = TracedComposition{hit->second.whole, hit->second.whole_trail, false, nullptr};
    }
  }
  // The same document state, composed only part of the way: on from there.
  if (rest)
    if (ComposedStoryRef result = go_on_with(cache, map_key, rest, frame)) return result;
  // The key to store, with its records, before any other story is composed
  // (which makes its own key in the same thread).
  StoryKey key = full_key(d, index, *found->second, page, scan, wrapping);

  const bool has_xrefs = !found->second->extras->xrefs.empty();
  // Composed for another story's wrap, a story takes no other story's
  // wrap itself: that composition is not kept.
  const bool provisional = (has_xrefs && building_anchor_pages > 0) ||
                           (scan.running_header && building_running_headers > 0) ||
                           (!wrapping.empty() && composing_for_others_wrap());
  const ComposeOptions options = compose_options(cache, d, page, scan, has_xrefs);
  // Only a page-less composition that reads nothing of other stories or
  // pages resumes from the earlier one.
  const bool may_resume =
      !page && !scan.section && !scan.variables && !scan.jump && !has_xrefs && wrapping.empty() && earlier.trail;
  TraceHints hints;
  if (!wrapping.empty() && !composing_for_others_wrap()) {
    ForeignWrapGuard guard;
    for (StoryId other : wrapping) hints.wrapping_others.push_back(compose_story_cached(cache, d, other));
  }
  hints.marker_free = !holds_markers(scan);
  hints.remember_paragraphs = remember;
  // What the scan found the text to share holds for the earlier
  // composition only if the entry still held the same one.
  if (marker_free && earlier.trail == marker_free) hints.with_before = agreement;
  TracedComposition composed =
      compose_story_traced(d, id, options, may_resume ? &earlier : nullptr, may_resume ? &whole : nullptr,
                           may_resume && !provisional ? frame : std::nullopt, hints);
  earlier = {};
  if (composed.resumed) cache.resumed.fetch_add(1, std::memory_order_relaxed);
  ComposedStoryRef result = composed.result;
  if (provisional) return result;

  keep_composition(cache, d, map_key, std::move(key), std::move(composed), whole, id, page.has_value());
  return result;
}

}  // namespace

ComposedStoryRef compose_story_cached(CompositionCache& cache, const doc::Document& d, StoryId id,
                                      std::optional<std::uint64_t> page) {
  return compose_cached(cache, d, id, page, std::nullopt);
}

ComposedStoryRef compose_story_through(CompositionCache& cache, const doc::Document& d, StoryId id,
                                       std::uint64_t frame) {
  return compose_cached(cache, d, id, std::nullopt, frame);
}

void note_text_change(CompositionCache& cache, const std::shared_ptr<const doc::Story>& before,
                      const std::shared_ptr<const doc::Story>& after, std::size_t at, std::size_t removed,
                      std::size_t inserted) {
  if (!before || !after || before == after || before->id != after->id) return;
  const std::size_t was = before->text.size(), now = after->text.size();
  if (at > was || removed > was - at || now != was - removed + inserted) return;
  TextChangeNote note{before, after, before->rev, after->rev, was, now, at, removed, inserted};
  std::lock_guard guard(cache.changes_lock);
  std::vector<TextChangeNote>& notes = cache.text_changes[after->id];
  if (notes.size() >= kTextChangesKept) notes.erase(notes.begin());
  notes.push_back(std::move(note));
}

Rc<AnchorPageMap> get_anchor_page_map(CompositionCache& cache, const doc::Document& d) {
  return fingerprinted(cache.anchors_lock, cache.anchor_pages, d, [&]() -> Rc<AnchorPageMap> {
    if (!cache.build_anchor_pages) return nullptr;
    BuildingGuard guard(building_anchor_pages);
    return cache.build_anchor_pages(d, [&](StoryId s) { return compose_story_cached(cache, d, s); });
  });
}

Rc<VariableContext> get_running_headers(CompositionCache& cache, const doc::Document& d) {
  return fingerprinted(cache.headers_lock, cache.running_headers, d, [&]() -> Rc<VariableContext> {
    if (!cache.build_running_headers) return nullptr;
    BuildingGuard guard(building_running_headers);
    return cache.build_running_headers(d, [&](StoryId s) { return compose_story_cached(cache, d, s); });
  });
}

HeldStories stories_held(CompositionCache& cache) {
  HeldStories held;
  std::lock_guard guard(cache.stories_lock);
  for (const auto& [key, entry] : cache.stories)
    if (!key.page) held.stories.insert(key.story);
  return held;
}

ComposedStoryRef compose_story_once(CompositionCache& cache, const doc::Document& d, StoryId id) {
  return compose_cached(cache, d, id, std::nullopt, std::nullopt, false);
}

void release_story(CompositionCache& cache, const HeldStories& before, StoryId story) {
  if (before.stories.contains(story.value)) return;
  std::optional<CachedStory> released;
  {
    std::lock_guard guard(cache.stories_lock);
    auto hit = cache.stories.find(StoryMapKey{story.value, std::nullopt});
    if (hit == cache.stories.end()) return;
    released = std::move(hit->second);
    cache.stories.erase(hit);
  }
  // The entry's records are freed here, outside the lock.
}

std::unique_ptr<FrameStream> open_frame_stream(const doc::Document& d, StoryId id) {
  const auto found = d.stories.find(id);
  if (found == d.stories.end()) return nullptr;
  const doc::Story& story = *found->second;
  // A story the cache composes with options, or around other stories'
  // objects, is composed whole.
  if (!story.extras->xrefs.empty() || holds_markers(scan_markers(d, story.text)) || has_anchored_objects_moving_lines(story) ||
      !stories_wrapping_into(d, story, *doc::item_index(d)).empty())
    return nullptr;
  return plain_frame_stream(d, id);
}

StoryKeyDigest story_composition_digest(const doc::Document& d, StoryId id) {
  const auto found = d.stories.find(id);
  if (found == d.stories.end()) return {};
  Hasher values;
  const IndexRef index = doc::item_index(d);
  for (std::uint64_t v : full_key(d, index, *found->second, std::nullopt, scan_markers(d, found->second->text),
                                  stories_wrapping_into(d, *found->second, *index))
                             .values)
    values.add(v);
  return values.digest();
}

bool known_marker_free(CompositionCache& cache, const doc::Document& d, StoryId id) {
  auto found = d.stories.find(id);
  if (found == d.stories.end()) return false;
  const CompositionTrailRef trail = marker_free_trail(cache, StoryMapKey{id.value, std::nullopt});
  return trail && trail->story == found->second.ptr();
}

std::optional<ComposedStoryRef> peek_composed_story(CompositionCache& cache, const doc::Document& d, StoryId id) {
  if (!d.stories.contains(id)) return std::nullopt;
  const std::vector<std::uint64_t> base = story_base_key(d, id).values;
  {
    std::lock_guard guard(cache.stories_lock);
    auto hit = cache.stories.find(StoryMapKey{id.value, std::nullopt});
    if (hit != cache.stories.end() && starts_with(hit->second.key.values, base)) return hit->second.result;
  }
  std::lock_guard guard(cache.previous_lock);
  auto old = cache.previous.find(id.value);
  if (old != cache.previous.end() && starts_with(old->second.key, base)) return old->second.result;
  return std::nullopt;
}

namespace {

// Two lines draw alike: the same glyphs at the same places, the same
// metrics, and as much text (a space typed at a line's end adds no glyph).
bool line_draws_alike(const ComposedLine& p, const ComposedLine& q) {
  if (!near(p.baseline, q.baseline) || !near(p.x0, q.x0) || !near(p.x1, q.x1) || !near(p.end_x, q.end_x) ||
      !near(p.ascent, q.ascent) || !near(p.descent, q.descent) || p.end - p.start != q.end - q.start ||
      p.glyphs.size() != q.glyphs.size() || p.drop_cap || q.drop_cap || p.hyphenated != q.hyphenated ||
      p.first_line != q.first_line || p.last_line != q.last_line || p.keep_violation != q.keep_violation ||
      p.hj_level != q.hj_level)
    return false;
  return same_glyphs(p, q);
}

const ComposedFrame* frame_with_id(const ComposedStory& story, std::uint64_t id) {
  for (const ComposedFrame& f : story.frames)
    if (f.frame_id == id) return &f;
  return nullptr;
}

}  // namespace

std::optional<std::pair<double, double>> changed_line_band(const ComposedStory& before, const ComposedStory& now,
                                                           std::uint64_t frame) {
  const ComposedFrame* a = frame_with_id(before, frame);
  const ComposedFrame* b = frame_with_id(now, frame);
  if (!a || !b || !(before.styles == now.styles) || a->vertical || b->vertical || has_objects(*a) ||
      has_objects(*b) || !same_rects(*a, *b) || a->columns != b->columns || !a->note_rules.empty() ||
      !b->note_rules.empty())
    return std::nullopt;
  std::optional<std::pair<double, double>> band;
  auto take = [&](const ComposedLine& line) {
    const double top = line.baseline - line.ascent, bottom = line.baseline + std::max(line.descent, 0.0);
    band = band ? std::pair{std::min(band->first, top), std::max(band->second, bottom)} : std::pair{top, bottom};
  };
  const std::size_t n = std::max(a->lines.size(), b->lines.size());
  for (std::size_t i = 0; i < n; ++i) {
    const ComposedLine* p = i < a->lines.size() ? &a->lines[i] : nullptr;
    const ComposedLine* q = i < b->lines.size() ? &b->lines[i] : nullptr;
    if (p && q && line_draws_alike(*p, *q)) continue;
    if ((p && p->drop_cap) || (q && q->drop_cap)) return std::nullopt;
    if (p) take(*p);
    if (q) take(*q);
  }
  return band;
}

std::vector<std::uint64_t> changed_frames(const ComposedStory& before, const ComposedStory& now) {
  std::vector<std::uint64_t> out;
  const bool same_styles = before.styles == now.styles;
  auto unchanged = [&](const ComposedFrame& old, const ComposedFrame& f) {
    return same_styles && !has_objects(f) && !has_objects(old) && same_lines(old, f) && same_rects(old, f);
  };
  // After an edit of the text the chain is mostly the same frames in the
  // same order: each frame is paired with the one at its place, without
  // sorting a book's frames on every keystroke.
  const bool same_chain =
      before.frames.size() == now.frames.size() &&
      std::ranges::equal(before.frames, now.frames, {}, &ComposedFrame::frame_id, &ComposedFrame::frame_id);
  if (same_chain) {
    for (std::size_t i = 0; i < now.frames.size(); ++i)
      if (!unchanged(before.frames[i], now.frames[i])) out.push_back(now.frames[i].frame_id);
    return out;
  }
  // The frames of `before` by id, the first of each id first; and the ids
  // of `now`. Sorted lists, where hash tables took an allocation for each
  // of a book's frames on every keystroke.
  std::vector<std::pair<std::uint64_t, std::size_t>> old_frames;
  old_frames.reserve(before.frames.size());
  for (std::size_t i = 0; i < before.frames.size(); ++i) old_frames.emplace_back(before.frames[i].frame_id, i);
  std::ranges::sort(old_frames);
  std::vector<std::uint64_t> kept;
  kept.reserve(now.frames.size());
  for (const ComposedFrame& f : now.frames) {
    kept.push_back(f.frame_id);
    auto found = std::ranges::lower_bound(old_frames, std::pair<std::uint64_t, std::size_t>{f.frame_id, 0});
    const ComposedFrame* old =
        found == old_frames.end() || found->first != f.frame_id ? nullptr : &before.frames[found->second];
    if (!old || !unchanged(*old, f)) out.push_back(f.frame_id);
  }
  std::ranges::sort(kept);
  for (const ComposedFrame& o : before.frames)
    if (!std::ranges::binary_search(kept, o.frame_id)) out.push_back(o.frame_id);
  return out;
}

}  // namespace qw::compose
