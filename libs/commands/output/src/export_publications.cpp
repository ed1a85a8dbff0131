// "file.exportEpub", "file.exportFixedEpub", "file.exportHtml" and
// "file.exportPptx": the options read from the parameters, objects the
// target cannot show turned into pictures, then the writers of the EPUB and
// PPTX libraries; the result goes to the file or into the reply.
#include <chrono>
#include <functional>
#include <set>
#include <span>

#include <fmt/format.h>

#include "qw/base/jobs.hpp"
#include "qw/base/utf8.hpp"
#include "qw/commands/output/export_commands.hpp"
#include "qw/commands/output/rasterize.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/link_boxes.hpp"
#include "qw/compose/missing_glyphs.hpp"
#include "qw/doc/endnotes.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/hyperlinks.hpp"
#include "qw/doc/item_walk.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/parent_items.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/result_rows.hpp"
#include "qw/epub/epub.hpp"
#include "qw/fonts/export_traits.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"
#include "qw/images/placed.hpp"
#include "qw/pptx/pptx.hpp"
#include "qw/render/page_renderer.hpp"

namespace qw::commands {
namespace {

constexpr std::string_view kExportEpub = "file.exportEpub";
constexpr std::string_view kExportPptx = "file.exportPptx";
constexpr std::uint64_t kCoverCap = 268435456;
constexpr double kPageScale = 2.0;  // 144 ppi

std::optional<std::string> string_param(const engine::DeclaredView& params, std::string_view key) {
  std::optional<std::string_view> text = engine::text_member(params, key);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

bool bool_param(const engine::DeclaredView& params, std::string_view key, bool fallback) {
  return engine::bool_member(params, key).value_or(fallback);
}

std::optional<std::int64_t> now_seconds() {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  if (s.count() < 0) return std::nullopt;
  return s.count();
}

// Family names compared with ASCII letters in one case.
bool same_family(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<images::Pixmap> render_page_picture(const doc::Document& doc, compose::CompositionCache& cache,
                                                  std::size_t page) {
  std::unique_ptr<render::PageRenderer> renderer = render::create_page_renderer();
  render::RenderOptions options;
  options.output = true;
  return render::render_page_to_pixmap(*renderer, doc, render::cached_story_composer(cache), page, false, kPageScale,
                                       options);
}

std::optional<std::vector<std::uint8_t>> render_page_png(const doc::Document& doc, compose::CompositionCache& cache,
                                                         std::size_t page) {
  std::optional<images::Pixmap> pixmap = render_page_picture(doc, cache, page);
  if (!pixmap) return std::nullopt;
  return images::encode_pixmap_png(*pixmap);
}

// Every page's picture, in order (a page that cannot be drawn left out).
// Encoding a picture is nine tenths of the work (two minutes a thousand
// pages on one thread), so the pages are drawn one after another, through
// the one composition cache, and each batch of pictures is encoded on
// several threads: a batch's pixels are all that is held at once.
template <class Each>
void for_each_page_png(const doc::Document& doc, compose::CompositionCache& cache, std::size_t pages, Each&& each) {
  constexpr std::size_t kBatch = 8;
  for (std::size_t from = 0; from < pages; from += kBatch) {
    const std::size_t count = std::min(kBatch, pages - from);
    std::vector<std::optional<images::Pixmap>> drawn(count);
    for (std::size_t k = 0; k < count; ++k) drawn[k] = render_page_picture(doc, cache, from + k);
    std::vector<std::optional<std::vector<std::uint8_t>>> encoded(count);
    run_on_threads(count, [&](std::size_t k) {
      if (drawn[k]) encoded[k] = images::encode_pixmap_png(*drawn[k]);
      drawn[k].reset();
    });
    for (std::size_t k = 0; k < count; ++k)
      if (encoded[k]) each(from + k, std::move(*encoded[k]));
  }
}

// The text of one page: the lines of the story frames on it, story by story.
// The text without the private-use characters U+E000 to U+F8FF, which
// stand for markers (page numbers, anchors, notes) and show nothing.
std::string strip_private_use_chars(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = utf8::decode(text, i);
    if (c < 0xE000 || c > 0xF8FF) utf8::append(out, c);
  }
  return out;
}

// Whether the text holds a character other than a control or white space.
bool has_visible_char(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = utf8::decode(text, i);
    if (!(c <= 0x20 || utf8::is_white_space(c))) return true;
  }
  return false;
}

// What the text layer of the fixed-layout pages leaves out.
struct TextLayerLoss {
  std::size_t tables = 0;
  std::size_t notes = 0;
  // The paragraphs whose bullet or number the layout draws, by story.
  std::set<std::pair<std::uint64_t, std::uint64_t>> listed;
};

// The lines of the stories' own frames on the page; the table cells and
// footnotes those frames carry are counted in `lost`.
std::string page_text(const doc::Document& doc, compose::CompositionCache& cache, std::size_t page,
                      TextLayerLoss& lost) {
  std::string out;
  auto add_frame = [&](StoryId id, const doc::Story& story, const compose::ComposedFrame& frame) {
    lost.tables += static_cast<std::size_t>(std::ranges::count_if(frame.tables, [](const auto& t) { return t != nullptr; }));
    lost.notes += static_cast<std::size_t>(
        std::ranges::count_if(frame.notes, [](const auto& n) { return n && n->body && !n->body->frames.empty(); }));
    for (const compose::ComposedLine& line : frame.lines) {
      if (line.start > line.end || line.end > story.text.size()) continue;
      if (line.first_line) {
        const doc::ParaFormat format =
            line.paragraph < story.paras.size() ? story.paras[line.paragraph] : doc::default_para_format();
        if (doc::resolve_paragraph_attrs(*doc.styles, format).para.list_type != doc::ListType::kNone)
          lost.listed.emplace(id.value, line.paragraph);
      }
      std::string kept = strip_private_use_chars(std::string_view(story.text).substr(line.start, line.end - line.start));
      if (!has_visible_char(kept)) continue;
      while (!kept.empty() && kept.back() == '\n') kept.pop_back();
      out += kept + "\n";
    }
  };
  for (const auto& [id, story] : doc.stories) {
    const compose::ComposedStoryRef composed = compose::compose_story_cached(cache, doc, id);
    for (const compose::ComposedFrame& frame : composed->frames)
      if (doc::item_page_index(doc, ItemId(frame.frame_id)) == page) add_frame(id, *story, frame);
  }
  // Then the text of the parent page's frames the page shows (a running
  // head, a button's label), as the page image shows it.
  if (const auto at = doc::page_position(doc, page))
    for (const doc::ShownParentItem& shown : doc::shown_parent_items(doc, at->first, at->second)) {
      const doc::Item& item = **shown.item;
      const doc::TextFrame* tf = item.hidden ? nullptr : std::get_if<doc::TextFrame>(&item.content.value);
      if (!tf) continue;
      const auto story = doc.stories.find(tf->story);
      if (story == doc.stories.end()) continue;
      const compose::ComposedStoryRef composed = compose::compose_story_cached(cache, doc, tf->story);
      for (const compose::ComposedFrame& frame : composed->frames)
        if (frame.frame_id == item.id.value) add_frame(tf->story, *story->second, frame);
    }
  return out;
}

std::vector<RasterCandidate> top_level_candidates(const doc::Document& doc,
                                                  const std::function<bool(const doc::Item&)>& wanted) {
  std::vector<RasterCandidate> out;
  for (std::size_t s = 0; s < doc.spreads.size(); ++s)
    for (const doc::ItemRef& item : doc.spreads[s]->items)
      if (!item->hidden && wanted(*item)) out.push_back({s, item->id});
  return out;
}

// The items an EPUB goes in with as pictures of themselves: those marked
// for rasterising, unless they are frames of a story that runs on into
// other frames (the book's text holds that story whole).
std::vector<RasterCandidate> epub_rasterized_items(const doc::Document& doc) {
  return top_level_candidates(doc, [&](const doc::Item& item) {
    return item.extras->export_options->rasterize && !frame_of_threaded_story(doc, item);
  });
}

// The items a presentation goes in with as pictures: those marked for
// rasterising and, with the export's `rasterize` option, those the slide
// format cannot show, unless they are frames of a story that runs on into
// other frames.
std::vector<RasterCandidate> pptx_rasterized_items(const doc::Document& doc, bool rasterize_option) {
  return top_level_candidates(doc, [&](const doc::Item& item) {
    if (frame_of_threaded_story(doc, item)) return false;
    return item.extras->export_options->rasterize || (rasterize_option && pptx::needs_rasterising(doc, item));
  });
}

}  // namespace

std::map<std::string, std::string> css_generic_families(const doc::Document& doc) {
  std::map<std::string, std::string> out;
  const fonts::FontResolver resolver = fonts::get_font_resolver(fonts::font_database(), doc.scratch);
  for (const auto& [family, style] : epub::collect_paragraph_style_fonts(doc)) {
    if (out.contains(family)) continue;
    const auto info = fonts::describe_font_for_export(resolver, family);
    if (!info) continue;
    switch (info->traits.generic_class) {
      case fonts::GenericFontClass::serif:
      case fonts::GenericFontClass::slab_serif: out[family] = "serif"; break;
      case fonts::GenericFontClass::sans_serif: out[family] = "sans-serif"; break;
      case fonts::GenericFontClass::script: out[family] = "cursive"; break;
      case fonts::GenericFontClass::monospace: out[family] = "monospace"; break;
      case fonts::GenericFontClass::decorative: out[family] = "fantasy"; break;
      case fonts::GenericFontClass::symbol:
      case fonts::GenericFontClass::unclassified: break;
    }
  }
  return out;
}

// The reflowable exports style text, not table cells: coloured cells lose
// their colour, and text set to stand on it (white header text) may no
// longer show.
// The page numbers cross-references show come from the composed pages;
// only a document that has cross-references is composed for them.
Rc<compose::AnchorPageMap> anchor_pages_for_xrefs(compose::CompositionCache& cache, const doc::Document& doc) {
  for (const auto& [id, story] : doc.stories)
    if (!story->extras->xrefs.empty()) return compose::get_anchor_page_map(cache, doc);
  return nullptr;
}

void warn_of_cell_fills(const doc::Document& doc, json::Array& warnings) {
  if (const std::size_t tables = epub::tables_with_cell_fills(doc))
    warnings.emplace_back(fmt::format(
        "cell fills of {} table(s) are not exported: text coloured to stand on a fill (such as white header text) "
        "may not show",
        tables));
}

namespace {

// The hyperlinks an export does not write, counted by where they lead
// ("1 URL, 1 email and 2 page link(s)"). `kept`: whether the export
// carries a link (none by default).
void warn_of_links(const doc::Document& doc, json::Array& warnings,
                   const std::function<bool(const doc::Hyperlink&)>& kept = {}) {
  std::size_t counts[3] = {0, 0, 0};
  for (const doc::Hyperlink& link : doc.hyperlinks) {
    if (kept && kept(link)) continue;
    ++counts[static_cast<std::size_t>(link.dest.kind())];
  }
  static constexpr std::string_view kKinds[3] = {"URL", "email", "page"};
  static_assert(static_cast<std::size_t>(doc::HyperlinkDestKind::kUrl) == 0 &&
                static_cast<std::size_t>(doc::HyperlinkDestKind::kEmail) == 1 &&
                static_cast<std::size_t>(doc::HyperlinkDestKind::kPage) == 2);
  std::vector<std::string> parts;
  for (std::size_t k = 0; k < 3; ++k)
    if (counts[k] > 0) parts.push_back(fmt::format("{} {}", counts[k], kKinds[k]));
  if (parts.empty()) return;
  std::string list = parts.front();
  for (std::size_t k = 1; k < parts.size(); ++k) list += (k + 1 == parts.size() ? " and " : ", ") + parts[k];
  warnings.emplace_back(fmt::format("hyperlinks are not exported: {} link(s)", list));
}

}  // namespace

// The reflowable exports write list items only for paragraphs whose style
// is exported as one.
void warn_of_lists_and_links(const doc::Document& doc, json::Array& warnings) {
  if (const std::size_t bullets = epub::paragraphs_with_unexported_bullets(doc))
    warnings.emplace_back(fmt::format(
        "bullets of {} paragraph(s) are not exported: their paragraph styles have no list export tag (li)", bullets));
  // The links of text to web and mail addresses are written.
  warn_of_links(doc, warnings, [](const doc::Hyperlink& link) {
    return link.source.kind() == doc::HyperlinkSourceKind::kText && doc::exported_link_address(link.dest).has_value();
  });
}

namespace {

std::size_t count_form_fields(std::span<const doc::ItemRef> items, int depth) {
  std::size_t n = 0;
  if (depth >= doc::kMaxItemDepth) return n;
  for (const doc::ItemRef& item : items) {
    if (item->extras->form_field) ++n;
    if (const auto* group = item->content.group()) n += count_form_fields(group->items, depth + 1);
  }
  return n;
}

// The form fields on the document's pages, in groups too.
std::size_t form_fields_in(const doc::Document& doc) {
  std::size_t n = 0;
  for (const doc::SpreadHandle& spread : doc.spreads) n += count_form_fields(spread->items, 0);
  return n;
}

// The EPUB and HTML exports write the stories and their pictures, and the
// fixed-layout pages are pictures of the printed page: a form field, with
// its value, is not in them at all.
void warn_of_left_out_form_fields(const doc::Document& doc, json::Array& warnings) {
  if (const std::size_t fields = form_fields_in(doc))
    warnings.emplace_back(fmt::format("form fields are not exported: {} field(s) are left out with their values", fields));
}

// Buttons and objects of several states, on the pages and their parents
// (in groups too), counted into `buttons` and `states`.
void count_interactive(std::span<const doc::ItemRef> items, int depth, std::size_t& buttons, std::size_t& states) {
  if (depth >= doc::kMaxItemDepth) return;
  for (const doc::ItemRef& item : items) {
    if (item->extras->button) ++buttons;
    if (item->extras->states->size() > 1) ++states;
    if (const auto* group = item->content.group()) count_interactive(group->items, depth + 1, buttons, states);
  }
}

// An EPUB page has no actions and one look: its buttons do nothing and an
// object of several states shows the one active. `acting`: the buttons
// the export made links of, which are not counted.
void warn_of_buttons_and_states(const doc::Document& doc, json::Array& warnings, std::size_t acting = 0) {
  std::size_t buttons = 0, states = 0;
  for (const auto* list : {&doc.spreads, &doc.parents})
    for (const doc::SpreadHandle& spread : *list) count_interactive(spread->items, 0, buttons, states);
  buttons -= std::min(buttons, acting);
  if (buttons > 0)
    warnings.emplace_back(fmt::format("buttons do not act in an EPUB: {} button(s) are shown without their actions", buttons));
  if (states > 0)
    warnings.emplace_back(fmt::format("object states are not exported: {} object(s) show only their active state", states));
}

}  // namespace

void warn_of_missing_glyphs(compose::CompositionCache& cache, const doc::Document& doc, json::Array& warnings) {
  for (std::string& w : compose::missing_glyph_warnings(cache, doc)) warnings.emplace_back(std::move(w));
}

namespace {

// The options both EPUBs take from the parameters and the document.
epub::EpubOptions epub_options(const engine::DeclaredView& params, const doc::Document& source) {
  epub::EpubOptions options;
  options.title = string_param(params, "title");
  options.author = string_param(params, "author");
  options.language = string_param(params, "language").value_or(epub::text_language_tag(source));
  options.identifier = string_param(params, "identifier");
  options.toc_title = string_param(params, "tocTitle");
  options.modified = now_seconds();
  options.generic_families = css_generic_families(source);
  return options;
}

// The links a fixed-layout page lays over its picture: its hyperlinks'
// text and frames, and its buttons (the parent page's among them), each
// going where the page's document can send the reader: an http, https or
// mailto address, or the document of a page in the publication.
class FixedLayoutLinks {
 public:
  // `package_page`: the publication's page number (from 1) of each
  // document page, none for a page left out.
  FixedLayoutLinks(const doc::Document& doc, compose::CompositionCache& cache,
                   std::vector<std::optional<std::size_t>> package_page)
      : doc_(doc), cache_(cache), package_page_(std::move(package_page)) {}

  std::vector<epub::FixedLayoutLink> of_page(std::size_t page) {
    std::vector<epub::FixedLayoutLink> out;
    const auto at = doc::page_position(doc_, page);
    if (!at) return out;
    const doc::Page& p = doc_.spreads[at->first]->pages[at->second];
    const Box area{p.x, 0, p.x + p.width, p.height};
    auto add = [&](const Box& box, std::string href, const std::string& name) {
      const Box c{std::max(box.x0, area.x0), std::max(box.y0, area.y0), std::min(box.x1, area.x1),
                  std::min(box.y1, area.y1)};
      if (!(c.x1 > c.x0) || !(c.y1 > c.y0)) return false;
      out.push_back({c.x0 - area.x0, c.y0 - area.y0, c.width(), c.height(), std::move(href), name});
      return true;
    };
    for (const doc::Hyperlink& link : doc_.hyperlinks) {
      const std::optional<std::string> href = target(link.dest);
      if (!href) continue;
      for (const Box& box : compose::hyperlink_boxes(doc_, cache_, link.source, at->first))
        if (add(box, *href, link.name)) kept_links_.insert(link.id);
    }
    auto button = [&](const doc::Item& item, const Transform& xf) {
      if (!item.extras->button) return;
      if (const std::optional<std::string> href = button_target(*item.extras->button, page))
        if (add(doc::item_bounds(item).transformed(xf), *href, item.name)) acting_.insert(item.id.value);
    };
    doc::walk_spread_items(doc_, at->first, button);
    for (const doc::ShownParentItem& shown : doc::shown_parent_items(doc_, at->first, at->second)) {
      const auto layer = std::ranges::find(doc_.layers, (*shown.item)->layer, &doc::Layer::id);
      if (layer == doc_.layers.end() || !layer->visible || !layer->printable) continue;
      doc::walk_items(std::span(shown.item, 1), shown.at, button);
    }
    return out;
  }

  bool kept(const doc::Hyperlink& link) const { return kept_links_.contains(link.id); }
  std::size_t acting_buttons() const { return acting_.size(); }

 private:
  std::optional<std::string> page_file(std::uint64_t page) const {
    if (page >= package_page_.size() || !package_page_[page]) return std::nullopt;
    return epub::fixed_layout_page_file(*package_page_[page]);
  }
  std::optional<std::string> target(const doc::HyperlinkDest& dest) const {
    if (const auto* to = std::get_if<doc::HyperlinkDest::Page>(&dest.value)) return page_file(to->value);
    return doc::exported_link_address(dest);
  }
  std::optional<std::string> button_target(const doc::ButtonAction& action, std::uint64_t page) const {
    const std::uint64_t total = package_page_.size();
    switch (action.kind()) {
      case doc::ButtonActionKind::kGoToPage: return page_file(std::get<doc::ButtonAction::GoToPage>(action.value).page);
      case doc::ButtonActionKind::kGoToFirstPage: return page_file(0);
      case doc::ButtonActionKind::kGoToLastPage: return total > 0 ? page_file(total - 1) : std::nullopt;
      case doc::ButtonActionKind::kGoToNextPage: return page_file(page + 1);
      case doc::ButtonActionKind::kGoToPreviousPage: return page > 0 ? page_file(page - 1) : std::nullopt;
      case doc::ButtonActionKind::kGoToUrl: {
        const std::string& url = std::get<doc::ButtonAction::GoToUrl>(action.value).url;
        if (doc::allowed_link_url(url)) return url;
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  const doc::Document& doc_;
  compose::CompositionCache& cache_;
  std::vector<std::optional<std::size_t>> package_page_;
  std::set<std::uint64_t> kept_links_, acting_;
};

// The fixed-layout EPUB: a picture of each page over its text layer,
// which holds the lines of the stories' own frames, and its links; what
// it leaves out is said in the warnings.
engine::CommandResult export_fixed_layout_epub(const engine::DeclaredView& params, const doc::Document& source,
                                               compose::CompositionCache& cache, const epub::EpubOptions& options) {
  std::vector<epub::FixedLayoutPage> pages;
  TextLayerLoss lost;
  std::vector<const doc::Page*> all;
  for (const doc::SpreadHandle& spread : source.spreads)
    for (const doc::Page& page : spread->pages) all.push_back(&page);
  std::vector<std::optional<std::size_t>> package_page(all.size());
  std::vector<std::size_t> shown;
  for_each_page_png(source, cache, all.size(), [&](std::size_t index, std::vector<std::uint8_t> png) {
    pages.push_back({std::move(png), page_text(source, cache, index, lost), all[index]->width, all[index]->height, {}});
    shown.push_back(index);
    package_page[index] = pages.size();
  });
  FixedLayoutLinks links(source, cache, std::move(package_page));
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i].links = links.of_page(shown[i]);
  auto bytes = epub::write_fixed_layout_epub(source, pages, options);
  if (!bytes) return fail(engine::CommandError::message(bytes.error().message));
  json::Array warnings;
  if (lost.tables > 0)
    warnings.emplace_back(fmt::format(
        "table cells of {} table(s) are not in the text layer: only the page images show them", lost.tables));
  if (lost.notes > 0)
    warnings.emplace_back(
        fmt::format("{} footnote(s) are not in the text layer: only the page images show them", lost.notes));
  if (!lost.listed.empty())
    warnings.emplace_back(fmt::format(
        "bullets and numbers of {} paragraph(s) are not in the text layer: only the page images show them",
        lost.listed.size()));
  warn_of_links(source, warnings, [&](const doc::Hyperlink& link) { return links.kept(link); });
  warn_of_left_out_form_fields(source, warnings);
  warn_of_buttons_and_states(source, warnings, links.acting_buttons());
  warn_of_missing_glyphs(cache, source, warnings);
  json::Value out = json::Value::empty_object();
  out.set("pages", static_cast<std::uint64_t>(pages.size()));
  out.set("warnings", json::Value(std::move(warnings)));
  return deliver_export(params, *bytes, std::move(out));
}

// The cover: the `coverImage` file, or with `cover` a picture of the first
// page; a PNG or a JPEG, else refused. None when neither is asked for.
Result<std::optional<std::vector<std::uint8_t>>, engine::CommandError> epub_cover(const engine::DeclaredView& params,
                                                                                const doc::Document& source,
                                                                                compose::CompositionCache& cache) {
  std::optional<std::vector<std::uint8_t>> cover;
  if (auto path = string_param(params, "coverImage")) {
    auto read = engine::read_file_capped(*path, kCoverCap);
    if (!read) return fail(engine::CommandError::message(read.error()));
    cover = std::move(*read);
  } else if (bool_param(params, "cover", false)) {
    cover = render_page_png(source, cache, 0);
  }
  if (cover) {
    const auto& c = *cover;
    const bool png = c.size() >= 4 && c[0] == 0x89 && c[1] == 'P' && c[2] == 'N' && c[3] == 'G';
    const bool jpeg = c.size() >= 3 && c[0] == 0xFF && c[1] == 0xD8 && c[2] == 0xFF;
    if (!png && !jpeg) return fail(engine::CommandError::message("the cover image must be a PNG or JPEG file"));
  }
  return cover;
}

// The paragraph styles' fonts the EPUB may carry, each added to `options`,
// or said in the warnings why not (not installed, a licence without
// embedding, a font collection).
void embed_epub_fonts(const doc::Document& source, epub::EpubOptions& options, json::Array& warnings) {
  const fonts::FontResolver resolver = fonts::get_font_resolver(fonts::font_database(), source.scratch);
  for (const auto& [family, style] : epub::collect_paragraph_style_fonts(source)) {
    const fonts::FontFaceRef face = fonts::resolve_font_face(resolver, family, style);
    if (!face || !same_family(face->family, family)) {
      warnings.emplace_back(fmt::format("font `{} {}` is not available; not embedded", family, style));
    } else if (fonts::read_font_embedding_rights(*face) || fonts::font_allows_bitmap_embedding_only(*face)) {
      warnings.emplace_back(fmt::format("font `{} {}`: its licence doesn't allow embedding; not embedded", family, style));
    } else if (const auto bytes = face->data.bytes(); bytes.size() >= 4 && std::string_view(
                   reinterpret_cast<const char*>(bytes.data()), 4) == "ttcf") {
      warnings.emplace_back(fmt::format("font `{} {}` is part of a font collection; not embedded", family, style));
    } else {
      options.fonts.push_back({family, face->style, {bytes.begin(), bytes.end()}});
    }
  }
}

// The reflowable EPUB: the stories as text, the items marked for
// rasterising as pictures of themselves.
engine::CommandResult export_reflowable_epub(const engine::DeclaredView& params, const doc::Document& source,
                                             compose::CompositionCache& cache, epub::EpubOptions options) {
  const auto candidates = epub_rasterized_items(source);
  std::optional<doc::Document> copy;
  if (!candidates.empty()) copy = rasterize_export_objects(source, cache, candidates, kEpubRasterScale).first;
  const doc::Document& exported = copy ? *copy : source;

  auto cover = epub_cover(params, source, cache);
  if (!cover) return fail(cover.error());
  if (*cover) options.cover_image = std::move(*cover);

  json::Array warnings;
  if (bool_param(params, "embedFonts", false)) embed_epub_fonts(source, options, warnings);

  options.anchor_pages = anchor_pages_for_xrefs(cache, exported);
  auto bytes = epub::write_epub(exported, options);
  if (!bytes) return fail(engine::CommandError::message(bytes.error().message));
  for (const std::string& name : epub::images_without_alt_text(exported))
    warnings.push_back(engine::missing_alt_text_warning(name));
  warn_of_cell_fills(exported, warnings);
  warn_of_lists_and_links(exported, warnings);
  warn_of_left_out_form_fields(exported, warnings);
  warn_of_buttons_and_states(exported, warnings);
  warn_of_missing_glyphs(cache, source, warnings);
  json::Value out = json::Value::empty_object();
  out.set("warnings", json::Value(std::move(warnings)));
  return deliver_export(params, *bytes, std::move(out));
}

// The reflowable EPUB, or with `fixed` the fixed-layout one of pictures of
// the pages.
engine::CommandResult export_epub(engine::Engine& engine, const engine::DeclaredView& params, bool fixed) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& source = *(*slot)->document;
  ExportCache cache(engine);
  epub::EpubOptions options = epub_options(params, source);
  if (fixed) return export_fixed_layout_epub(params, source, *cache.cache, options);
  return export_reflowable_epub(params, source, *cache.cache, std::move(options));
}

}  // namespace

engine::CommandResult cmd_file_export_epub(engine::Engine& engine, const engine::DeclaredView& params) {
  return export_epub(engine, params, bool_param(params, "fixedLayout", false));
}

engine::CommandResult cmd_file_export_fixed_epub(engine::Engine& engine, const engine::DeclaredView& params) {
  return export_epub(engine, params, true);
}

engine::CommandResult cmd_file_export_html(engine::Engine& engine, const engine::DeclaredView& params) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  epub::HtmlOptions options;
  options.title = string_param(params, "title");
  options.language = string_param(params, "language").value_or(epub::text_language_tag(*(*slot)->document));
  options.generic_families = css_generic_families(*(*slot)->document);
  ExportCache cache(engine);
  options.anchor_pages = anchor_pages_for_xrefs(*cache.cache, *(*slot)->document);
  const std::string page = epub::write_html_page(*(*slot)->document, options);
  json::Array warnings;
  warn_of_cell_fills(*(*slot)->document, warnings);
  warn_of_lists_and_links(*(*slot)->document, warnings);
  warn_of_left_out_form_fields(*(*slot)->document, warnings);
  warn_of_missing_glyphs(*cache.cache, *(*slot)->document, warnings);
  json::Value out = json::Value::empty_object();
  out.set("warnings", json::Value(std::move(warnings)));
  return deliver_export(params, std::vector<std::uint8_t>(page.begin(), page.end()), std::move(out), true);
}

engine::CommandResult cmd_file_export_pptx(engine::Engine& engine, const engine::DeclaredView& view) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& source = *(*slot)->document;
  pptx::PptxOptions options;
  if (const json::Value* v = engine::typed_member(view, "lineBreaks", engine::ParamType::String); v && v->is_string()) {
    const std::string& mode = *v->as_string();
    if (mode == "reflow") options.line_breaks = pptx::LineBreaks::kReflow;
  }
  const std::uint64_t page_count = doc::total_pages(source);
  auto pages = parse_pages_param(kExportPptx, view, page_count);
  if (!pages) return fail(pages.error());
  options.pages = *pages;
  options.title = string_param(view, "title");
  options.author = string_param(view, "author");
  options.embed_fonts = bool_param(view, "embedFonts", true);
  const bool rasterize = bool_param(view, "rasterize", true);

  ExportCache cache(engine);
  const auto candidates = pptx_rasterized_items(source, rasterize);
  std::optional<doc::Document> copy;
  std::size_t replaced = 0;
  if (!candidates.empty()) std::tie(copy, replaced) = rasterize_export_objects(source, *cache.cache, candidates, kPptxRasterScale);
  const doc::Document& exported = copy ? *copy : source;

  auto result = pptx::export_pptx(exported, *cache.cache, options);
  if (!result) return fail(engine::CommandError::message(pptx::fmt_pptx_error(result.error())));
  json::Array warnings;
  for (const std::string& w : result->warnings) warnings.emplace_back(w);
  warn_of_links(exported, warnings);
  if (const std::size_t fields = form_fields_in(exported))
    warnings.emplace_back(fmt::format(
        "form fields are not exported: {} field(s) are drawn as shapes, without their values", fields));
  warn_of_missing_glyphs(*cache.cache, source, warnings);
  // The count of pictures closes the list, whatever else was named.
  if (replaced > 0) warnings.emplace_back(fmt::format("{} object(s) went in as images", replaced));
  json::Value out = json::Value::empty_object();
  out.set("slides", static_cast<std::uint64_t>(result->slide_count));
  out.set("warnings", json::Value(std::move(warnings)));
  return deliver_export(view, result->bytes, std::move(out));
}

}  // namespace qw::commands
