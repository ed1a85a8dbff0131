/*
 * Decides whether a finished picture can stand in for a new render by comparing all the inputs
 * stored beside its pixels. build_render_memo stores those inputs, and render_memo_matches tests
 * them against a new request, leaving the document comparison for last so that a changed size or
 * view settles the answer first. The colour settings come from global state at both moments, so
 * changing them between the two calls makes the memo stop matching.
 */
#include "qw/render/render_memo.hpp"

#include <algorithm>

#include "qw/color/engine.hpp"

namespace qw::render {
namespace {

template <class T>
bool same_records(const std::vector<Shared<T>>& a, const std::vector<Shared<T>>& b) {
  // Giving both end iterators makes lists of different lengths unequal instead of reading past the
  // shorter one.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const Shared<T>& x, const Shared<T>& y) { return x.same_as(y); });
}

// A map of records by key (a std::map or a SortedMap).
template <class Map>
  requires requires(const Map& m) { m.begin()->second.same_as(m.begin()->second); }
bool same_records(const Map& a, const Map& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const auto& x, const auto& y) { return x.first == y.first && x.second.same_as(y.second); });
}

}  // namespace

std::uint32_t clamp_render_side(std::uint32_t side) { return std::clamp<std::uint32_t>(side, 1, kMaxRenderSide); }

bool render_memo_matches(const RenderMemo& memo, const doc::Document& document, std::span<const RenderTarget> spreads,
                         const RenderOptions& options, std::uint32_t width, std::uint32_t height,
                         const Transform& view, std::uint16_t thread_count) {
  // The request is clamped before comparing, so a requested width of 0 matches a memo whose
  // picture is 1 pixel wide.
  return clamp_render_side(width) == memo.pixels.width && clamp_render_side(height) == memo.pixels.height &&
         view == memo.view && options == memo.options &&
         std::equal(spreads.begin(), spreads.end(), memo.spreads.begin(), memo.spreads.end()) &&
         thread_count == memo.thread_count && color::get_color_settings() == memo.color_settings &&
         document_same_for_render(memo.document, document);
}

RenderMemo build_render_memo(const doc::Document& document, std::span<const RenderTarget> spreads,
                             const RenderOptions& options, images::Pixmap pixels, const Transform& view,
                             const RenderStats& stats, std::uint16_t thread_count) {
  RenderMemo memo{document, color::get_color_settings(), options, {spreads.begin(), spreads.end()},
                  std::move(pixels), view, stats, thread_count};
  return memo;
}

bool render_memo_worth_keeping(std::uint32_t width, std::uint32_t height, bool costly) {
  // One side is widened to 64 bits first, so the product is not computed in 32 bits, where it
  // could wrap and pass the limit.
  return costly && std::uint64_t(clamp_render_side(width)) * clamp_render_side(height) <= kMaxKeptFramePixels;
}

bool document_same_for_render(const doc::Document& m, const doc::Document& d) {
  if (!same_records(m.spreads, d.spreads) || !same_records(m.parents, d.parents) || !m.styles.same_as(d.styles) ||
      !same_records(m.stories, d.stories) || !same_records(m.assets, d.assets))
    return false;
  // Every other member of the record, in declaration order; the members
  // above are left out because they compare by identity.
  auto rest = [](const doc::Document& x) {
    // std::tie holds references, so nothing is copied. A new document member that affects drawing
    // has to be added here or above, or a stale picture would match.
    return std::tie(x.title, x.settings, x.layers, x.swatches, x.color_groups, x.xml, x.articles, x.stroke_styles,
                    x.inks, x.endnote_options, x.endnote_story, x.conditions, x.sections, x.hyperlinks, x.data_merge,
                    x.bookmarks, x.user_words, x.hyphenation_exceptions, x.toc, x.text_variables, x.footnote_options,
                    x.xref_formats, x.index, x.created, x.modified, x.next_id, x.scratch);
  };
  return rest(m) == rest(d);
}

}  // namespace qw::render
