// One stretch of text in one face: attributes become feature settings,
// vertical text is cut into upright and sideways sub-runs, repeated words
// come from the process-wide word cache, and the engine's design units
// become point values.
#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "qw/base/utf8.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/otf_features.hpp"
#include "qw/fonts/glyphs.hpp"
#include "shape_run.hpp"
#include "shape_util.hpp"

namespace qw::compose {

// ---- feature settings ----

namespace {

// The range 0 to 0xFFFFFFFF applies the setting to the whole buffer, whatever its length.
void add(std::vector<Feature>& list, std::string_view tag, std::uint32_t value) {
  list.push_back(Feature{feature_tag(tag), value, 0, 0xFFFFFFFFu});
}

// A feature tag is four printable ASCII characters, space included. The cast matters where char is
// signed: bytes from 0x80 up would otherwise compare as negative.
bool is_tag_text(std::string_view s) {
  if (s.size() != 4) return false;
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  return true;
}

}  // namespace

// Turns the character attributes into an ordered feature list. When a tag occurs twice HarfBuzz
// follows the later entry, so the explicit otf_features can override what the attributes set
// before them. The order also counts in the word cache's key.
std::vector<Feature> build_feature_list(const doc::CharProps& a) {
  std::vector<Feature> list;
  using KK = doc::Kerning::Kind;
  // Manual kerning switches the font's kerning off as well; its own value is added to the advances
  // in shape_face_run.
  if (a.kerning.kind == KK::kNone || a.kerning.kind == KK::kManual) add(list, "kern", 0);
  // Tracking is added once per cluster, and a ligature forms a single cluster, so it would be
  // spaced as one letter. Any real tracking therefore turns these ligatures off.
  if (std::abs(a.tracking) > 1e-9 || !a.ligatures) {
    add(list, "liga", 0);
    add(list, "clig", 0);
  }
  switch (a.capitalization) {
    case doc::Capitalization::kAllCaps: add(list, "case", 1); break;
    case doc::Capitalization::kSmallCaps: add(list, "smcp", 1); break;
    case doc::Capitalization::kOpenTypeAllSmallCaps:
      add(list, "smcp", 1);
      add(list, "c2sc", 1);
      break;
    default: break;
  }
  switch (a.position) {
    case doc::Position::kOtSuperscript: add(list, "sups", 1); break;
    case doc::Position::kOtSubscript: add(list, "subs", 1); break;
    case doc::Position::kOtNumerator: add(list, "numr", 1); break;
    case doc::Position::kOtDenominator: add(list, "dnom", 1); break;
    default: break;
  }
  static constexpr std::pair<std::string_view, std::string_view> kForms[] = {
      {"JIS78Form", "jp78"}, {"JIS83Form", "jp83"},       {"JIS90Form", "jp90"},      {"JIS04Form", "jp04"},
      {"ExpertForm", "expt"}, {"SimplifiedForm", "smpl"}, {"TraditionalForm", "trad"},
  };
  for (auto [form, tag] : kForms)
    if (a.glyph_form == form) add(list, tag, 1);
  for (const std::string& e : a.otf_features) {
    std::string_view s = e;
    // "+swsh" and "swsh" turn a feature on and "-swsh" turns it off. Strings of any other shape
    // are ignored.
    if (s.size() == 5 && (s[0] == '+' || s[0] == '-') && is_tag_text(s.substr(1)))
      add(list, s.substr(1), s[0] == '+' ? 1 : 0);
    else if (is_tag_text(s))
      add(list, s, 1);
  }
  static constexpr std::pair<std::string_view, std::string_view> kPositional[] = {
      {"Isolated", "isol"}, {"Initial", "init"}, {"Medial", "medi"}, {"Final", "fina"}};
  // Naming one form sets all four: "Medial" gives isol 0, init 0, medi 1 and fina 0, so the
  // engine's own joining choice cannot add another form. With any other name none of the four is
  // set and the engine decides.
  bool positional = false;
  for (auto [name, tag] : kPositional) positional = positional || a.positional_form == name;
  if (positional)
    for (auto [name, tag] : kPositional) add(list, tag, a.positional_form == name ? 1 : 0);
  return list;
}

std::vector<Feature> upright_feature_list(std::span<const Feature> features, const doc::CharProps& a, bool vertical) {
  std::vector<Feature> list(features.begin(), features.end());
  // The horizontal kana feature is exchanged for its vertical counterpart. Appending is enough,
  // since the later hkna 0 overrules the earlier hkna 1.
  if (vertical && doc::is_feature_enabled(a.otf_features, "hkna")) {
    add(list, "hkna", 0);
    add(list, "vkna", 1);
  }
  return list;
}

// Tells which characters stand upright in vertical text: CJK, kana, Hangul and fullwidth forms.
// The rest, such as Latin letters and the halfwidth forms from U+FF61, lie sideways. sub_runs cuts
// vertical text by this answer.
bool is_upright_char(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x30FF) ||
         (c >= 0x3100 && c <= 0x31FF) || (c >= 0x3200 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE4F) ||
         (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFF);
}

// At size 12 with a superscript size of 50 and position of 30, the result is size 6 and a shift of
// 3.6 plus the baseline shift; a subscript subtracts its position instead. The OpenType positions
// take the default branch and keep the full size, because the font's own glyphs do the work.
SizeAndShift effective_size_and_shift(const doc::CharProps& a, const ShapingContext& ctx) {
  double s = a.size;
  switch (a.position) {
    case doc::Position::kSuperscript:
      return {s * ctx.advanced_type.superscript_size / 100,
              s * ctx.advanced_type.superscript_position / 100 + a.baseline_shift};
    case doc::Position::kSubscript:
      return {s * ctx.advanced_type.subscript_size / 100,
              a.baseline_shift - s * ctx.advanced_type.subscript_position / 100};
    default: return {s, a.baseline_shift};
  }
}

// ---- the word cache ----

namespace {

// The transparent hash, together with std::equal_to<>, lets the maps be searched with a
// string_view without building a std::string for each lookup.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

using GlyphList = std::shared_ptr<const std::vector<EngineGlyph>>;

using WordMap = std::unordered_map<std::string, GlyphList, StringHash, std::equal_to<>>;

// Two generations: new words go to `recent`; when it holds half the limit
// it becomes `older` and the former older generation is dropped, so only
// words unused for a whole generation leave, and a word found in `older`
// moves back to `recent`. The two never hold more than the limit together.
struct WordCache {
  std::shared_mutex lock;
  WordMap recent;
  WordMap older;

  // The caller must hold the lock, shared at least, for as long as it uses the returned pointer,
  // which points into a map that put() may change.
  const GlyphList* find(std::string_view word) const {
    if (auto it = recent.find(word); it != recent.end()) return &it->second;
    if (auto it = older.find(word); it != older.end()) return &it->second;
    return nullptr;
  }

  // Under the write lock.
  void put(std::string_view word, const GlyphList& glyphs) {
    // Two threads may shape the same word at once, or one sub-run may revive it twice; the first
    // entry stays.
    if (recent.contains(word)) return;
    // With a limit of 8, the fifth new word finds 4 in `recent`: those 4 become `older`, the
    // previous `older` is freed, and the word starts a new `recent`.
    if (recent.size() >= kWordCacheLimit / 2) {
      older = std::move(recent);
      recent = WordMap();
    }
    // A word lives in one generation at a time, so the sizes of the two maps add up without double
    // counting.
    if (auto it = older.find(word); it != older.end()) older.erase(it);
    recent.emplace(std::string(word), glyphs);
  }
};

// Everything besides the word itself that can change its glyphs. Any new input to the shaping of
// cached words has to be added here and in key_matches, or words shaped under different settings
// would be mixed up.
struct PlanKey {
  std::vector<Feature> features;
  std::uint32_t face_id = 0;
  bool upright = false;
  bool all_caps = false;
  std::optional<std::string> language;
  bool operator==(const PlanKey&) const = default;
};

struct Plan {
  PlanKey key;
  // Shared, so that a thread in the middle of shape_words keeps its words alive when the plan is
  // dropped from the list.
  std::shared_ptr<WordCache> words;
};

struct ShapePlanCache {
  // Guards `plans`. The counters are atomic because shape_words updates them without holding this
  // lock.
  std::shared_mutex lock;
  std::vector<Plan> plans;
  std::atomic<std::uint64_t> shaped{0};
  std::atomic<std::uint64_t> reused{0};
  // Moves on whenever plans are dropped, so that a thread's memory of the
  // plan it used last is not trusted past a clearing.
  std::atomic<std::uint64_t> generation{0};
};

ShapePlanCache& plan_cache() {
  static ShapePlanCache cache;
  return cache;
}

std::shared_ptr<WordCache> find_shared_plan(std::span<const Feature> features, std::uint32_t face_id, bool upright,
                                            bool all_caps, std::optional<std::string_view> language);

// Compares against views, so a lookup that hits allocates no key. Feature lists must agree in
// order as well as content.
bool key_matches(const PlanKey& k, std::span<const Feature> features, std::uint32_t face_id, bool upright,
                 bool all_caps, std::optional<std::string_view> language) {
  if (k.face_id != face_id || k.upright != upright || k.all_caps != all_caps) return false;
  if (k.language.has_value() != language.has_value() || (language && *k.language != *language)) return false;
  return std::equal(k.features.begin(), k.features.end(), features.begin(), features.end());
}

// The plan this thread used last, while no plan has been dropped since:
// runs in one face and one set of features follow each other, and asking
// the shared list each time made every thread take its lock.
struct RememberedPlan {
  std::uint64_t generation = 0;
  Plan plan;
};

std::shared_ptr<WordCache> find_plan(std::span<const Feature> features, std::uint32_t face_id, bool upright,
                                     bool all_caps, std::optional<std::string_view> language) {
  ShapePlanCache& c = plan_cache();
  thread_local RememberedPlan last;
  // Read before the shared lookup on purpose. If plans are dropped in between, the remembered
  // number is already out of date and the next call looks again; read afterwards, a dropped plan
  // could be taken for a current one.
  const std::uint64_t generation = c.generation.load(std::memory_order_acquire);
  if (last.plan.words && last.generation == generation &&
      key_matches(last.plan.key, features, face_id, upright, all_caps, language))
    return last.plan.words;
  std::shared_ptr<WordCache> words = find_shared_plan(features, face_id, upright, all_caps, language);
  last.generation = generation;
  last.plan.key = PlanKey{{features.begin(), features.end()},
                          face_id,
                          upright,
                          all_caps,
                          language ? std::optional<std::string>(*language) : std::nullopt};
  last.plan.words = words;
  return words;
}

std::shared_ptr<WordCache> find_shared_plan(std::span<const Feature> features, std::uint32_t face_id, bool upright,
                                            bool all_caps, std::optional<std::string_view> language) {
  ShapePlanCache& c = plan_cache();
  {
    // The common case, a plan that already exists, needs the shared lock alone, so threads do not
    // hold each other up.
    std::shared_lock read(c.lock);
    for (const Plan& p : c.plans)
      if (key_matches(p.key, features, face_id, upright, all_caps, language)) return p.words;
  }
  std::unique_lock write(c.lock);
  // Looked up again because another thread may have added the plan between the release of the
  // shared lock and the taking of this one.
  for (const Plan& p : c.plans)
    if (key_matches(p.key, features, face_id, upright, all_caps, language)) return p.words;
  if (c.plans.size() > kShapePlanLimit) {
    // All plans go at once instead of one being picked. Moving the generation on makes each
    // thread's remembered plan fail its check in find_plan.
    c.plans.clear();
    c.generation.fetch_add(1, std::memory_order_release);
  }
  Plan p;
  p.key = PlanKey{{features.begin(), features.end()},
                  face_id,
                  upright,
                  all_caps,
                  language ? std::optional<std::string>(*language) : std::nullopt};
  p.words = std::make_shared<WordCache>();
  c.plans.push_back(p);
  return p.words;
}

bool is_strong_rtl(char32_t c) {
  if (c < 0x0590) return false;
  auto d = u_charDirection(static_cast<UChar32>(c));
  return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

// Whether the sub-run may be shaped word by word from the cache.
bool cacheable(std::string_view s) {
  // Without a space there is nothing to split, so the text is shaped whole with its real context.
  // Strong right-to-left characters also rule the cache out, since the direction of neutral
  // characters beside them depends on neighbouring words. "the cat" qualifies, "cat" does not.
  if (s.size() < 2) return false;
  bool space = false;
  for (std::size_t i = 0; i < s.size();) {
    char32_t c = utf8::decode(s, i);
    if (c == 0x20) space = true;
    if (is_strong_rtl(c)) return false;
  }
  return space;
}

// Upright sub-runs use the top-to-bottom engine. Sideways ones are shaped as ordinary horizontal
// text.
std::vector<EngineGlyph> run_engine(const fonts::FontFace& face, std::string_view text, std::span<const Feature> f,
                                    bool upright, bool all_caps, const EngineRunContext& ctx) {
  return upright ? shape_vertical_with_engine(face, text, f, all_caps, ctx)
                 : shape_with_engine(face, text, f, all_caps, ctx);
}

// Shapes `sub` word by word through the cache, appending to `out` with
// clusters relative to `sub`.
void shape_words(const fonts::FontFace& face, std::string_view sub, std::span<const Feature> features, bool upright,
                 bool all_caps, std::optional<std::string_view> language, std::vector<EngineGlyph>& out) {
  std::shared_ptr<WordCache> words = find_plan(features, face.id, upright, all_caps, language);
  // Pieces end after each space. The lists are kept from call to call on
  // each thread (a paragraph shapes many sub-runs).
  thread_local std::vector<std::string_view> pieces;
  thread_local std::vector<const GlyphList*> seen;
  // The kept lists hold views and pointers from the previous call that may no longer be valid, so
  // both are refilled before they are read.
  pieces.clear();
  for (std::size_t from = 0; from < sub.size();) {
    std::size_t sp = sub.find(' ', from);
    // The space stays with the word before it: "a  b" gives "a ", " " and "b". The pieces cover
    // `sub` without gaps, so adding up their sizes gives each piece's cluster offset.
    std::size_t to = sp == std::string_view::npos ? sub.size() : sp + 1;
    pieces.push_back(sub.substr(from, to - from));
    from = to;
  }
  ShapePlanCache& c = plan_cache();
  std::vector<GlyphList> found;
  std::size_t missing = 0;
  std::vector<std::size_t> revived;  // found only in the older generation
  {
    std::shared_lock read(words->lock);
    seen.assign(pieces.size(), nullptr);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (auto it = words->recent.find(pieces[i]); it != words->recent.end()) {
        seen[i] = &it->second;
      } else if (const GlyphList* old = words->find(pieces[i])) {
        seen[i] = old;
        revived.push_back(i);
      } else {
        ++missing;
      }
    }
    // Every word in the recent generation: the glyphs are copied out while
    // the lock holds them, with no count of the lists taken and given back.
    if (missing == 0 && revived.empty()) {
      c.reused.fetch_add(pieces.size(), std::memory_order_relaxed);
      std::uint64_t offset = 0;
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Each glyph is copied before its cluster is shifted, because the cached list is shared
        // and counts clusters from the start of its word.
        for (EngineGlyph g : **seen[i]) {
          g.cluster += offset;
          out.push_back(g);
        }
        offset += pieces[i].size();
      }
      return;
    }
    // The pointers in `seen` are good only under the lock, so the lists are now held by
    // shared_ptr, which keeps them alive if another thread drops the words.
    found.resize(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
      if (seen[i]) found[i] = *seen[i];
  }
  c.reused.fetch_add(pieces.size() - missing, std::memory_order_relaxed);
  if (missing > 0) {
    // No text before or after is passed: a cached word must not depend on the sentence it was
    // first met in.
    EngineRunContext ctx;
    ctx.language = language;
    std::vector<std::size_t> fresh;
    // A word twice in the same sub-run is shaped once.
    std::unordered_map<std::string_view, std::size_t> first_of;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (found[i]) continue;
      auto [it, added] = first_of.emplace(pieces[i], i);
      if (!added) {
        // The first occurrence was filled in an earlier pass of this loop, so its list is ready to
        // share.
        found[i] = found[it->second];
        continue;
      }
      // The engine runs with no lock held, so other threads can go on reading the cache. Two
      // threads may shape the same word; put() then keeps one result.
      found[i] = std::make_shared<const std::vector<EngineGlyph>>(
          run_engine(face, pieces[i], features, upright, all_caps, ctx));
      fresh.push_back(i);
    }
    c.shaped.fetch_add(fresh.size(), std::memory_order_relaxed);
    std::unique_lock write(words->lock);
    // Done under the write lock because moving a word between generations changes both maps. It
    // also works if the word has left `older` in the meantime, since `found` still holds its
    // glyphs.
    for (std::size_t i : revived) words->put(pieces[i], found[i]);
    for (std::size_t i : fresh) words->put(pieces[i], found[i]);
  } else if (!revived.empty()) {
    std::unique_lock write(words->lock);
    for (std::size_t i : revived) words->put(pieces[i], found[i]);
  }
  std::uint64_t offset = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    for (EngineGlyph g : *found[i]) {
      g.cluster += offset;
      out.push_back(g);
    }
    offset += pieces[i].size();
  }
}

// A half-open byte range of the shaped text with one orientation.
struct SubRun {
  std::size_t start = 0, end = 0;
  bool upright = false;
};

// Zero-width joiners and non-spacing marks stay with the character before them, so a base and its
// accent are not shaped apart.
bool joins_previous(char32_t c) {
  if (c == 0x200C || c == 0x200D) return true;
  return c >= 0x300 && u_charDirection(static_cast<UChar32>(c)) == U_DIR_NON_SPACING_MARK;
}

std::vector<SubRun> sub_runs(std::string_view s, bool vertical, bool tcy) {
  // Horizontal text, and tate-chu-yoko text set across a vertical line, stays in one piece and is
  // shaped horizontally.
  if (!vertical || tcy) return {SubRun{0, s.size(), false}};
  std::vector<SubRun> out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t at = i;
    char32_t c = utf8::decode(s, i);
    bool up = is_upright_char(c);
    // A joining character extends the sub-run without changing its orientation. "A", U+3042 and
    // U+0301 give bytes 0 to 1 sideways and 1 to 6 upright, although U+0301 alone would be
    // sideways. At the very start it has nothing to join and opens a sub-run itself.
    if (!out.empty() && (joins_previous(c) || out.back().upright == up)) {
      out.back().end = i;
      continue;
    }
    out.push_back(SubRun{at, i, up});
  }
  return out;
}

}  // namespace

WordCacheStats word_cache_stats() {
  ShapePlanCache& c = plan_cache();
  std::shared_lock read(c.lock);
  WordCacheStats stats{c.plans.size(), c.shaped.load(), c.reused.load(), 0};
  for (const Plan& p : c.plans) {
    // The plan list's lock is taken first and a word cache's lock inside it. Code that needs both
    // must keep this order to avoid a deadlock; shape_words has released the first before it takes
    // the second.
    std::shared_lock words(p.words->lock);
    stats.words += p.words->recent.size() + p.words->older.size();
  }
  return stats;
}

void clear_word_cache() {
  ShapePlanCache& c = plan_cache();
  std::unique_lock write(c.lock);
  c.plans.clear();
  // Without this step, threads would go on using the plans they remember. A call already under way
  // finishes with the word cache it holds.
  c.generation.fetch_add(1, std::memory_order_release);
  c.shaped = 0;
  c.reused = 0;
}

// ---- the face run ----

namespace {

// The engine's glyphs of every sub-run of `shaped` (the text from `start`,
// or its replacement), clusters relative to `shaped`, with each glyph's
// orientation in `upright_of`.
std::vector<EngineGlyph> shape_sub_runs(std::string_view text, std::uint64_t start, std::string_view shaped,
                                        std::optional<std::string_view> replacement, const doc::CharProps& a,
                                        const fonts::FontFace& face, const std::vector<Feature>& features,
                                        bool all_caps, std::optional<std::string_view> language, bool vertical,
                                        std::vector<bool>& upright_of) {
  std::vector<EngineGlyph> glyphs;
  glyphs.reserve(shaped.size());
  std::vector<Feature> upright_features;
  for (const SubRun& r : sub_runs(shaped, vertical, a.tate_chu_yoko)) {
    std::string_view sub = shaped.substr(r.start, r.end - r.start);
    std::span<const Feature> f = features;
    if (r.upright) {
      // Built at the first upright sub-run and reused for later ones; purely sideways or
      // horizontal text does not pay for it.
      if (upright_features.empty()) upright_features = upright_feature_list(features, a, vertical);
      f = upright_features;
    }
    std::size_t first = glyphs.size();
    if (!replacement && cacheable(sub)) {
      shape_words(face, sub, f, r.upright, all_caps, language, glyphs);
    } else {
      EngineRunContext c;
      c.language = language;
      // Sub-run offsets count from `start`, so `start` is added to cut the surrounding text. A
      // replacement gets no context, since its offsets do not correspond to positions in `text`.
      if (!replacement) {
        c.pre_context = text.substr(0, start + r.start);
        c.post_context = text.substr(start + r.end);
      }
      std::vector<EngineGlyph> g = run_engine(face, sub, f, r.upright, all_caps, c);
      glyphs.insert(glyphs.end(), g.begin(), g.end());
    }
    // Clusters came back relative to the sub-run and are moved to count from the start of
    // `shaped`.
    for (std::size_t k = first; k < glyphs.size(); ++k) glyphs[k].cluster += r.start;
    // Resizing fills just the new entries, which keeps this list parallel to `glyphs`, one
    // orientation per glyph.
    upright_of.resize(glyphs.size(), r.upright);
  }
  return glyphs;
}

// The text of glyph `k` (of `len` bytes from `start`): its cluster's,
// given to the cluster's first glyph; all of a replacement's to its first.
void set_glyph_text_range(const std::vector<EngineGlyph>& glyphs, std::size_t k, std::uint64_t start,
                          std::uint64_t len, bool replaced, ShapedGlyph& g) {
  const EngineGlyph& e = glyphs[k];
  if (replaced) {
    g.cluster_start = start;
    g.cluster_len = k == 0 ? len : 0;
  } else {
    g.cluster_start = start + e.cluster;
    bool same_as_previous = k > 0 && glyphs[k - 1].cluster == e.cluster;
    std::uint64_t next = len;
    for (std::size_t j = k + 1; j < glyphs.size(); ++j)
      if (glyphs[j].cluster > e.cluster) {
        next = glyphs[j].cluster;
        break;
      }
    g.cluster_len = same_as_previous ? 0 : (next > e.cluster ? next - e.cluster : 0);
  }
}

// A glyph's advance, offsets, ascent and descent at `scale`, across the
// line or, for an upright glyph in vertical text, down it.
void set_glyph_extent(const EngineGlyph& e, bool up, double scale, const doc::CharProps& a, const FaceMetrics& m,
                      ShapedGlyph& g) {
  if (!up) {
    g.advance = e.x_advance * scale * a.h_scale;
    g.x_offset = e.x_offset * scale * a.h_scale;
    g.y_offset = -e.y_offset * scale * a.v_scale;
    g.ascent = m.ascender * scale * a.v_scale;
    g.descent = m.descender * scale * a.v_scale;
  } else {
    g.advance = -e.y_advance * scale * a.v_scale;
    g.x_offset = -e.y_offset * scale * a.v_scale;
    g.y_offset = -e.x_offset * scale * a.h_scale;
    g.ascent = m.em_top * scale * a.v_scale;
    g.descent = -m.em_bottom * scale * a.v_scale;
  }
}

}  // namespace

// Shapes text[start, end), or its replacement, and appends one ShapedGlyph per engine glyph to
// `out`, leaving what is there in place. A null face or empty text adds nothing. Cluster positions
// refer to the original `text` even when a replacement is shaped.
void shape_face_run(std::string_view text, std::uint64_t start, std::uint64_t end,
                    std::optional<std::string_view> replacement, const doc::CharProps& a,
                    const fonts::FontFaceRef& face_ref, const ShapingContext& ctx, std::uint32_t style,
                    std::vector<ShapedGlyph>& out, bool vertical) {
  if (!face_ref) return;
  const fonts::FontFace& face = *face_ref;
  std::string_view shaped = replacement ? *replacement : text.substr(start, end - start);
  if (shaped.empty()) return;
  FaceRef pinned = pinned_face(face_ref);

  SizeAndShift ss = effective_size_and_shift(a, ctx);
  // The nominal size, before any superscript or subscript reduction. Leading, tracking, manual
  // kerning and diacritic offsets follow it; the glyphs themselves use ss.size.
  double s = a.size;
  double leading = a.leading.kind == doc::Leading::Kind::kPoints ? a.leading.value : ctx.auto_leading * s;
  // Points per design unit: 12 points at 1000 units per em gives 0.012.
  double scale = ss.size / face.units_per_em;
  // Tracking and manual kerning are thousandths of the nominal size: 50 at 12 points adds 0.6.
  double extra = a.tracking / 1000 * s;
  if (a.kerning.kind == doc::Kerning::Kind::kManual) extra += a.kerning.value / 1000 * s;

  std::vector<Feature> features = build_feature_list(a);
  bool all_caps = a.capitalization == doc::Capitalization::kAllCaps;
  std::optional<std::string_view> language = doc::parse_language(a.language);

  std::vector<bool> upright_of;
  const std::vector<EngineGlyph> glyphs =
      shape_sub_runs(text, start, shaped, replacement, a, face, features, all_caps, language, vertical, upright_of);

  const FaceMetrics& m = face_metrics(face);
  bool diacritic = a.diacritic_x_offset != 0 || a.diacritic_y_offset != 0;
  double dx = std::clamp(a.diacritic_x_offset, -1000.0, 1000.0);
  double dy = std::clamp(a.diacritic_y_offset, -1000.0, 1000.0);
  // The length of the original text, not of the replacement, because the glyphs have to account
  // for the bytes they stand for.
  std::uint64_t len = end - start;
  out.reserve(out.size() + glyphs.size());
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    const EngineGlyph& e = glyphs[k];
    ShapedGlyph g;
    g.face = pinned;
    set_glyph_text_range(glyphs, k, start, len, replacement.has_value(), g);
    g.source_char = char_at(text, g.cluster_start);
    g.display_char = g.source_char;
    // A replaced digit keeps its original character in source_char and shows the first character
    // of the replacement: '3' replaced by U+0663 is displayed as U+0663.
    if (replacement && is_digit_char(g.source_char) && !replacement->empty()) {
      std::size_t i = 0;
      g.display_char = utf8::decode(*replacement, i);
    }
    bool up = upright_of[k];
    set_glyph_extent(e, up, scale, a, m, g);
    // The extra space goes after the cluster's last glyph, so a base letter and its marks are not
    // pulled apart.
    bool last_of_cluster = k + 1 >= glyphs.size() || glyphs[k + 1].cluster != e.cluster;
    if (last_of_cluster) g.advance += extra;
    // A soft hyphen takes no room. This comes after the tracking is added, so that is cancelled
    // too.
    if (g.source_char == 0xAD) g.advance = 0;
    // Diacritic offsets move mark glyphs alone, in thousandths of the nominal size. The y offset
    // is subtracted because a positive setting raises the mark while y_offset grows downwards.
    if (diacritic && fonts::is_mark_glyph(face, e.glyph_id)) {
      g.x_offset += s * dx / 1000 * a.h_scale;
      g.y_offset -= s * dy / 1000 * a.v_scale;
    }
    g.x_scale = scale * a.h_scale;
    g.y_scale = scale * a.v_scale;
    g.baseline_shift = ss.baseline_shift;
    g.leading = leading;
    g.size = ss.size;
    g.typo_ascent = m.ascender * scale;
    g.cap_height = m.cap_height * scale * a.v_scale;
    g.x_height = m.x_height * scale * a.v_scale;
    g.space_width = m.space_advance * scale * a.h_scale;
    g.tcy_x_offset = a.tate_chu_yoko_x_offset;
    g.tcy_y_offset = a.tate_chu_yoko_y_offset;
    if (language) g.language = *language;
    g.glyph_id = e.glyph_id;
    g.style = style;
    copy_attribute_flags(a, g);
    g.tatweel_safe = e.tatweel_safe;
    g.rtl = e.rtl != 0;
    g.upright = up;
    // Giving `tcy` a value marks the glyph as part of a tate-chu-yoko group; for other glyphs it
    // is left as constructed.
    if (a.tate_chu_yoko) g.tcy = TcyPlacement{};
    out.push_back(std::move(g));
  }
}

}  // namespace qw::compose
