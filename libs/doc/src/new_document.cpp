/*
 * Supplies the page size presets and builds a new document from a set of options. A preset is
 * turned into options by name, and new_document fills in settings, default styles and swatches,
 * then a layer, a parent spread and the pages. If asked, it then puts a text frame on each page
 * and threads the frames into one chain. The order counts: ids come from a running counter, pages
 * refer to the parent spread, and frames need pages already laid out.
 */
#include "qw/doc/new_document.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "qw/base/ascii.hpp"
#include "qw/color/swatches.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/style_defaults.hpp"
#include "qw/doc/text_variables.hpp"
#include "qw/doc/threading.hpp"
#include "qw/doc/lookup.hpp"

namespace qw::doc {
namespace {

// The factor first, so that A4 is 595.2755905511812 × 841.8897637795277.
constexpr double mm(double v) { return v * (72.0 / 25.4); }

// Seconds since the system clock's epoch, with a clock set before it giving 0.
std::int64_t clock_seconds() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto s = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  return s < 0 ? 0 : static_cast<std::int64_t>(s);
}

}  // namespace

// Sizes are stored at 72 to the inch for print, so Letter's 612 by 792 is 8.5 by 11 inches, and
// one to one for pixels. The unit does not scale them; it only becomes the document's horizontal
// and vertical units.
const std::array<DocumentPreset, 17> page_presets = {{
    {"Letter", 612, 792, Unit::kPicas, Intent::kPrint},
    {"Legal", 612, 1008, Unit::kPicas, Intent::kPrint},
    {"Tabloid", 792, 1224, Unit::kPicas, Intent::kPrint},
    {"Letter - Half", 396, 612, Unit::kPicas, Intent::kPrint},
    {"A3", mm(297), mm(420), Unit::kMillimeters, Intent::kPrint},
    {"A4", mm(210), mm(297), Unit::kMillimeters, Intent::kPrint},
    {"A5", mm(148), mm(210), Unit::kMillimeters, Intent::kPrint},
    {"A6", mm(105), mm(148), Unit::kMillimeters, Intent::kPrint},
    {"B5", mm(176), mm(250), Unit::kMillimeters, Intent::kPrint},
    {"Business Card", 252, 144, Unit::kPicas, Intent::kPrint},
    {"Postcard", 432, 288, Unit::kPicas, Intent::kPrint},
    {"Web 1920 \u00d7 1080", 1920, 1080, Unit::kPixels, Intent::kWeb},
    {"Web 1366 \u00d7 768", 1366, 768, Unit::kPixels, Intent::kWeb},
    {"Web 1024 \u00d7 768", 1024, 768, Unit::kPixels, Intent::kWeb},
    {"Mobile 1080 \u00d7 1920", 1080, 1920, Unit::kPixels, Intent::kMobile},
    {"Mobile 390 \u00d7 844", 390, 844, Unit::kPixels, Intent::kMobile},
    {"Tablet 1024 \u00d7 1366", 1024, 1366, Unit::kPixels, Intent::kMobile},
}};

// Case is ignored for ASCII letters only, so "a4" finds A4. Only print presets turn facing pages
// on; options not set here keep their defaults.
std::optional<NewDocumentOptions> new_document_options_from_preset(std::string_view name) {
  for (const DocumentPreset& p : page_presets) {
    if (!equal_ignoring_ascii_case(p.name, name)) continue;
    NewDocumentOptions o;
    o.page_width = p.width;
    o.page_height = p.height;
    o.facing_pages = p.intent == Intent::kPrint;
    o.intent = p.intent;
    o.units = p.unit;
    return o;
  }
  return std::nullopt;
}

Document new_document(const NewDocumentOptions& options) {
  Document doc;
  DocSettings& st = doc.settings;
  st.intent = options.intent;
  st.page_width = options.page_width;
  st.page_height = options.page_height;
  st.facing_pages = options.facing_pages;
  st.right_to_left_binding = false;
  st.primary_text_frame = options.primary_text_frame;
  st.bleed = options.bleed;
  st.slug = options.slug;
  st.horizontal_units = options.units;
  st.vertical_units = options.units;
  st.blend_space = options.intent == Intent::kPrint ? BlendSpace::kCmyk : BlendSpace::kRgb;
  st.glyph_fallback = false;
  st.primary_story.reset();

  doc.title = options.title;
  doc.styles = Shared<Styles>(default_styles());
  doc.swatches = color::build_default_swatches();
  doc.endnote_options = default_endnote_options();
  doc.sections = {Section{0, std::max<std::uint32_t>(1, options.start_number),
                          NumberStyle::kArabic, "", "", false}};
  doc.data_merge = DataMerge{};
  doc.text_variables = default_text_variables();
  doc.footnote_options = default_footnote_options();
  doc.xref_formats = default_xref_formats();
  doc.created = clock_seconds();
  doc.modified = 0;
  // The counter holds the last id given out and is raised before each use, so ids after the
  // layer's 1 start at 2.
  doc.next_id = 1;

  // The first layer takes the id the counter starts with.
  doc.layers.push_back(Layer{LayerId{1}, "Layer 1", layer_colors[0].rgb});

  // Made before the pages because each of them stores its id.
  std::uint64_t parent =
      add_parent_spread(doc, "A", "Parent", options.columns, options.gutter, options.margins);
  Spread spread;
  // A request for 0 pages still gives one. All pages start out in a single spread.
  std::uint64_t count = std::max<std::uint64_t>(1, options.pages);
  for (std::uint64_t i = 0; i < count; ++i) {
    Page page;
    page.id = ++doc.next_id;
    page.width = st.page_width;
    page.height = st.page_height;
    page.margins = options.margins;
    page.columns = Columns{std::max<std::uint32_t>(1, options.columns), options.gutter, std::nullopt};
    page.parent = parent;
    spread.pages.push_back(std::move(page));
  }
  spread.id = ++doc.next_id;
  doc.spreads.emplace_back(std::move(spread));
  // Must come before the frames are made: the loop below goes by spread and reads each page's side
  // and x, which are not set above.
  repaginate_spreads(doc);

  if (options.primary_text_frame) {
    std::optional<ItemId> first, previous;
    for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
      // A copy, since making frames changes the document while this loop runs.
      std::vector<Page> pages = doc.spreads[s]->pages;
      for (const Page& page : pages) {
        const Margins& m = page.margins;
        // The inside margin is on the right of a left page and on the left of any other. With
        // inside 36, outside 54 and a 612 wide page at x 0, the frame runs from 54 to 576 on a
        // left page and from 36 to 558 otherwise.
        bool left_page = page.side == PageSide::kLeft;
        double lm = left_page ? m.outside : m.inside;
        double rm = left_page ? m.inside : m.outside;
        double left = page.x + lm, top = m.top;
        // Margins wider than the page give a frame of zero width instead of a negative one: a
        // width of 100 with margins of 60 gives left 60 and right 60. The bottom edge is handled
        // the same way.
        double right = std::isnan(left) ? page.x + page.width - rm
                                        : std::max(page.x + page.width - rm, left);
        double bottom = std::isnan(top) ? page.height - m.bottom
                                        : std::max(page.height - m.bottom, top);
        auto made = create_text_frame_with_story(doc, SpreadRef::doc(s), {left, top},
                                                 {right, bottom}, doc.layers.front().id, "",
                                                 ParaFormat{});
        if (!made) continue;
        ItemId frame = made->first;
        if (Item* item = item_by_id_mut(doc, frame); item && item->content.text()) {
          item->content.text()->options->columns = std::max<std::uint32_t>(1, options.columns);
          item->content.text()->options->gutter = options.gutter;
        }
        // Two empty frames just made, neither threaded yet: the thread cannot be refused.
        if (previous) (void)thread_text_frames(doc, *previous, frame);
        // The first frame's story becomes the primary story. A page whose frame could not be made
        // is passed over, and the next frame threads from the last one made.
        if (!first) {
          first = frame;
          st.primary_story = made->second;
        }
        previous = frame;
      }
    }
  }
  return doc;
}

}  // namespace qw::doc
