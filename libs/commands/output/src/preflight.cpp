#include "qw/commands/output/preflight.hpp"


#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "paragraph_checks.hpp"
#include "qw/base/utf8.hpp"
#include "qw/commands/output/export_commands.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/missing_fonts.hpp"
#include "qw/compose/missing_glyphs.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/fonts/font_face.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/sniff.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands {
namespace {

// A linked graphic whose file is gone (or is no file) is missing, though
// the document still holds the copy read when it was placed: the link
// can't be updated, and the Links panel shows it missing too.
bool linked_file_present(const std::string& path) {
  auto meta = engine::file_metadata_checked(path);
  return meta && meta->type == std::filesystem::file_type::regular;
}

std::uint64_t count_chars_from(std::string_view text, std::uint64_t from) {
  if (from >= text.size()) return 0;
  return utf8::count_chars(text.substr(utf8::clamp_forward(text, from)));
}

// The box `b` carried through `t`: the bounds of its four corners.
Box transform_box(const Transform& t, const Box& b) {
  const Point corners[] = {t.apply({b.x0, b.y0}), t.apply({b.x1, b.y0}), t.apply({b.x0, b.y1}), t.apply({b.x1, b.y1})};
  Box out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& p : corners) {
    out.x0 = std::min(out.x0, p.x);
    out.y0 = std::min(out.y0, p.y);
    out.x1 = std::max(out.x1, p.x);
    out.y1 = std::max(out.y1, p.y);
  }
  return out;
}

// Why the bytes cannot be drawn: refused before they are read (an SVG whose
// references run too deep, one declaring entities, a picture too large to
// decode) or not readable at all. A package holding such a picture opened
// and drew a blank frame with nothing said but a log line.
std::optional<std::string> undrawable_graphic(const std::vector<std::uint8_t>& bytes) {
  const images::Bytes view(bytes.data(), bytes.size());
  if (std::optional<std::string> refused = images::placed_content_refusal(view)) return refused;
  if (!images::measure_placed_content(view)) return std::string("the picture cannot be read");
  return std::nullopt;
}

struct Checker {
  const doc::Document& doc;
  std::vector<doc::PreflightIssue> issues;
  std::set<std::string> notes;
  compose::MissingGlyphs missing_glyphs;
  // Each asset's bytes are looked at once a check, and once for as long
  // as a memo keeps them.
  std::unordered_map<const void*, GraphicFinding>& graphics;
  std::uint64_t check = 0;

  const std::optional<std::string>& undrawable(const doc::AssetBytes& data) {
    GraphicFinding& found = graphics[data.ptr().get()];
    if (!found.bytes) {
      found.bytes = data.ptr();
      found.undrawable = undrawable_graphic(*data);
    }
    found.checked = check;
    return found.undrawable;
  }

  // The places of the document's items and the pages before each spread,
  // found once for the check: a document of many overset stories looked
  // through every spread for each of them.
  const doc::ItemIndex& index;

  // The stories without text, in ascending id order: found as the stories
  // are read, where each frame looked its story up in the document.
  std::vector<std::uint64_t> empty_stories;

  // The page index of an item on document spread `spread` whose box (in
  // spread coordinates) `box` gives: asked for only where the spread has
  // more than one page, as the box's middle picks the page.
  template <class BoxOf>
  std::uint64_t page_of(std::size_t spread, const BoxOf& box) const {
    const doc::Spread& on = *doc.spreads[spread];
    if (on.pages.size() <= 1) return index.pages_before(spread);
    const Box b = box();
    const std::optional<std::size_t> page = doc::spread_page_at_x(on, (b.x0 + b.x1) / 2);
    return index.pages_before(spread) + page.value_or(0);
  }

  // The page of a frame, through the groups holding it; none on a parent
  // spread.
  std::optional<std::uint64_t> page_of_frame(std::uint64_t id) const {
    const std::optional<doc::ItemPlace> at = index.find(ItemId(id));
    if (!at || at->spread.kind != doc::SpreadRef::Kind::kDoc) return std::nullopt;
    const doc::Item* item = doc::item_at(doc, *at);
    if (!item) return std::nullopt;
    return page_of(at->spread.index,
                   [&] { return transform_box(doc::item_parent_transform(doc, *at), doc::item_bounds(*item)); });
  }

  void item(const doc::ItemRef& ref, const Transform& parent, std::size_t spread, double min_ppi) {
    const doc::Item& it = *ref;
    const Transform t = it.xf.then(parent);
    auto add = [&](const char* severity, const char* kind, std::string message) {
      issues.push_back({severity, kind, std::move(message), it.id.value,
                        page_of(spread, [&] { return transform_box(parent, doc::item_bounds(it)); })});
    };
    if (const auto* frame = std::get_if<doc::TextFrame>(&it.content.value)) {
      if (std::ranges::binary_search(empty_stories, frame->story.value)) add("warning", "emptyText", "Empty text frame");
    } else if (const auto* g = it.content.graphic()) {
      auto a = doc.assets.find(g->asset);
      if (a == doc.assets.end()) {
        add("error", "missingLink", "Missing graphic");
        return;
      }
      const doc::Asset& asset = *a->second;
      const std::vector<std::uint8_t>& bytes = *asset.data;
      if (bytes.empty() || (asset.link && !linked_file_present(*asset.link))) {
        add("error", "missingLink", fmt::format("Missing link: {}", asset.link.value_or(asset.name)));
        return;
      }
      if (const std::optional<std::string>& why = undrawable(asset.data)) {
        add("error", "missingLink", fmt::format("Graphic cannot be drawn: {}: {}", asset.name, *why));
        return;
      }
      const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4));
      if (head == "%PDF" || images::looks_like_svg(bytes) || !asset.pixels) return;
      const Transform n = g->xf.then(t);
      const double w = std::hypot(n.a, n.b) * g->size.width;
      const double h = std::hypot(n.c, n.d) * g->size.height;
      const double rx = asset.pixels->first / std::max(w / 72, 0.000001);
      const double ry = asset.pixels->second / std::max(h / 72, 0.000001);
      const double ppi = std::isnan(rx) ? ry : std::isnan(ry) ? rx : std::min(rx, ry);
      if (doc.settings.intent == doc::Intent::kPrint && !std::isnan(ppi) && min_ppi > ppi)
        add("warning", "lowResolution",
            fmt::format("{}: effective {:.0f} ppi (< {:.0f})", asset.name, ppi, min_ppi));
    } else if (const auto* group = std::get_if<doc::Content::Group>(&it.content.value)) {
      for (const doc::ItemRef& child : group->items) item(child, t, spread, min_ppi);
    }
  }
};

// What the check found in each frame of the last composition of a story it
// read. A composition after an edit holds the lines of the frames the edit
// left alone, moved or not, and their text moved with them: their findings
// are taken over instead of reading every glyph of a long story again on
// every keystroke. The compositions are not kept alive for it.
struct StoryFindings {
  std::weak_ptr<const compose::ComposedStory> composed;
  std::vector<compose::MissingGlyphs> frames;
};

// Past `sweep_at` stories, those whose composition is gone are let go: the
// rest are what the next check of a document of that many stories reads.
struct FindingsMemo {
  static constexpr std::size_t kLeast = 4096;
  std::mutex lock;
  std::unordered_map<std::uint64_t, StoryFindings> stories;
  std::size_t sweep_at = kLeast;
};

FindingsMemo& findings_memo() {
  static FindingsMemo memo;
  return memo;
}

bool plain_frame(const compose::ComposedFrame& f) { return f.notes.empty() && f.tables.empty(); }

// The missing glyphs of a story's composition, frame by frame as
// collect_missing_glyphs finds them.
void story_missing_glyphs(const compose::ComposedStoryRef& composed, std::string_view text,
                          compose::MissingGlyphs& missing) {
  FindingsMemo& memo = findings_memo();
  StoryFindings before;
  {
    std::lock_guard guard(memo.lock);
    if (auto it = memo.stories.find(composed->story); it != memo.stories.end()) {
      // The composition the last check read (the cache found it under an
      // unchanged key; only plain ones are kept): its findings stand.
      if (!it->second.composed.owner_before(composed) && !composed.owner_before(it->second.composed)) {
        for (const compose::MissingGlyphs& found : it->second.frames) compose::add_missing_glyphs(missing, found);
        return;
      }
    }
  }
  if (!std::all_of(composed->frames.begin(), composed->frames.end(), plain_frame)) {
    compose::collect_missing_glyphs(*composed, text, 0, missing);
    return;
  }
  {
    std::lock_guard guard(memo.lock);
    if (auto it = memo.stories.find(composed->story); it != memo.stories.end()) {
      // Taken over, not copied: the entry is written again below, and until
      // then stands for no composition.
      before = std::move(it->second);
      it->second = StoryFindings{};
    }
  }
  const compose::ComposedStoryRef was = before.composed.lock();
  const bool comparable = was && was->frames.size() == before.frames.size() && was->faces == composed->faces &&
                          was->styles == composed->styles;
  std::unordered_map<std::uint64_t, std::size_t> was_frame;
  if (comparable)
    for (std::size_t i = 0; i < was->frames.size(); ++i) was_frame.try_emplace(was->frames[i].frame_id, i);
  StoryFindings now{composed, {}};
  now.frames.reserve(composed->frames.size());
  for (const compose::ComposedFrame& frame : composed->frames) {
    auto at = was_frame.find(frame.frame_id);
    if (at != was_frame.end() && frame.lines.text_shift_from(was->frames[at->second].lines)) {
      now.frames.push_back(before.frames[at->second]);
    } else {
      now.frames.emplace_back();
      compose::frame_missing_glyphs(*composed, frame, text, now.frames.back());
    }
    compose::add_missing_glyphs(missing, now.frames.back());
  }
  std::lock_guard guard(memo.lock);
  if (memo.stories.size() >= memo.sweep_at) {
    std::erase_if(memo.stories, [](const auto& entry) { return entry.second.composed.expired(); });
    memo.sweep_at = std::max(FindingsMemo::kLeast, 2 * memo.stories.size());
  }
  memo.stories[composed->story] = std::move(now);
}

}  // namespace

std::vector<doc::PreflightIssue> run_preflight_checks(engine::Engine& engine, double min_ppi, PreflightMemo* memo) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return {};
  // Every story is composed from one held snapshot: the stories wrapping
  // into each are taken from its spreads' lists, made once.
  const engine::DocumentRef checked = (*slot)->document;
  const doc::Document& doc = *checked;
  const doc::SnapshotScope still(doc);
  const std::shared_ptr<const doc::ItemIndex> index = doc::item_index(doc);
  ExportCache export_cache(engine);
  compose::CompositionCache* cache = export_cache.cache;
  PreflightMemo::Stories* kept = memo ? memo->stories.get() : nullptr;
  const std::uint64_t check = kept ? ++kept->checks : 0;
  std::unordered_map<const void*, GraphicFinding> fresh_graphics;
  Checker c{doc, {}, {}, {}, kept ? kept->graphics : fresh_graphics, check, *index};
  std::vector<std::string> families;
  std::set<std::string, std::less<>> families_met;

  // Stories in ascending id order (the map's order).
  for (const auto& [id, ref] : doc.stories) {
    const doc::Story& story = *ref;
    if (story.text.empty()) c.empty_stories.push_back(id.value);
    const compose::ComposedStoryRef composed = compose::compose_story_cached(*cache, doc, id);
    if (composed) {
      story_missing_glyphs(composed, story.text, c.missing_glyphs);
      if (composed->overset) {
        if (const std::uint64_t n = count_chars_from(story.text, *composed->overset); n > 0) {
          doc::PreflightIssue issue{"error", "overset", fmt::format("Overset text: {} characters", n), std::nullopt,
                                    std::nullopt};
          if (!story.frames.empty()) {
            issue.item = story.frames.back();
            issue.page = c.page_of_frame(story.frames.back());
          }
          c.issues.push_back(std::move(issue));
        }
      }
    }
    StoryParagraphs fresh;
    StoryParagraphs& found = kept ? kept->stories[id.value] : fresh;
    check_story_paragraphs(doc, ref, found);
    found.checked = check;
    for (const auto& [note, paragraphs] : found.notes) c.notes.insert(note);
    // Each family once, in the order first met: a document of thousands of
    // stories in one face asked the font database for it thousands of times.
    for (const std::string& family : found.families)
      if (families_met.insert(family).second) families.push_back(family);
  }
  // Every story was read and marked: only more entries than stories means
  // some are of stories gone, and only then is the memo walked.
  if (kept && kept->stories.size() > doc.stories.size())
    std::erase_if(kept->stories, [&](const auto& entry) { return entry.second.checked != check; });
  for (const std::string& f : compose::missing_of_families(doc, families))
    c.issues.push_back({"error", "missingFont", fmt::format("Missing font: {}", f), std::nullopt, std::nullopt});
  for (const std::string& note : c.notes)
    c.issues.push_back({"warning", "unsupportedTypography", note, std::nullopt, std::nullopt});
  for (const auto& [face, chars] : c.missing_glyphs) {
    std::string list;
    for (std::size_t i = 0; i < chars.size() && i < 20; ++i) {
      if (i) list += ' ';
      utf8::append(list, chars[i]);
    }
    const std::string more = chars.size() > 20 ? fmt::format(" and {} more", chars.size() - 20) : std::string();
    c.issues.push_back({"error", "missingGlyphs", fmt::format("Missing glyphs in {} {}: {}{}", face->family, face->style, list, more),
                        std::nullopt, std::nullopt});
  }
  for (std::size_t s = 0; s < doc.spreads.size(); ++s)
    for (const doc::ItemRef& ref : doc.spreads[s]->items) c.item(ref, Transform{}, s, min_ppi);
  if (kept) std::erase_if(kept->graphics, [&](const auto& entry) { return entry.second.checked != check; });
  if (doc.settings.intent == doc::Intent::kPrint)
    for (const auto& sw : doc.swatches)
      if (const auto* color = std::get_if<color::SwatchColor>(&sw.value.value); color && color->color.as_rgb())
        c.issues.push_back({"warning", "rgbColor", fmt::format("RGB swatch in a print document: {}", sw.name),
                            std::nullopt, std::nullopt});
  return std::move(c.issues);
}

engine::CommandResult cmd_preflight_run(engine::Engine& engine, const engine::DeclaredView& view) {
  double min_ppi = 150;
  if (const json::Value* v = engine::typed_member(view, "minPpi", engine::ParamType::Number); v)
    min_ppi = *v->get_f64();
  return doc::preflight_result_to_value(run_preflight_checks(engine, min_ppi));
}

namespace {

// Images below this resolution are named; 0 names none.
const engine::ParamDecl kPreflightMembers[] = {
    {.name = "minPpi", .type = engine::DeclaredType::kNumber, .minimum = 0, .maximum = 9600, .unit = "ppi",
     .fallback = "150"},
};
const engine::ParamList kPreflight{kPreflightMembers};

}  // namespace

std::vector<engine::CommandDescriptor> preflight_commands() {
  static const std::string_view kMenu[] = {"Window", "Output", "Preflight"};
  return {{std::nullopt, "preflight.run", "Preflight Document", kMenu,
           "{minPpi?: 150} \u2192 issues [{severity, kind, message, item?, page?}]", engine::require_document,
           cmd_preflight_run, false, false, {}, &kPreflight}};
}

}  // namespace qw::commands
