/*
 * Builds the sample document, a four-page magazine made wholly in code, and falls back to a plain
 * document if a step fails. Swatches and styles go in first, because frames, cells and text runs
 * refer to them by name; the parent items, cover, feature spread and back page are then laid out
 * at fixed coordinates. The pictures come from a process-wide cache of futures, filled on other
 * threads, and the page builders wait on it. Steps that can fail return a result, and the first
 * error travels through build_sample_document to new_sample_document, which logs it.
 */
#include "qw/commands/file/sample.hpp"

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "qw/base/jobs.hpp"
#include "qw/base/log.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/sample_text.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/doc/threading.hpp"
#include "qw/engine/describe.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/images/png_encode.hpp"

namespace qw::commands {
namespace {

using doc::CharAttrs;
using doc::ParaAttrs;
using doc::ParagraphStyle;
using doc::SpreadRef;

constexpr std::string_view kLogTarget = "quirewright_engine::sample";

Error doc_error(const doc::DocError& e) { return Error{e.text()}; }

// Raises the counter before returning it, so doc.next_id is the last id handed out. Items, assets
// and the table all draw from this one counter and so can't share an id.
std::uint64_t next_id(doc::Document& doc) { return ++doc.next_id; }

}  // namespace

std::optional<doc::AssetBytes> encode_sample_image(const SamplePicture& picture) {
  const std::vector<std::uint8_t> drawn = draw_sample_image(picture.width, picture.height, picture.variant);
  // Made at every start with the sample: encoded fast, not small.
  auto png = images::encode_rgba_png(drawn, picture.width, picture.height, images::PngEffort::kFast);
  if (!png) return std::nullopt;
  return doc::AssetBytes(std::move(*png));
}

namespace {

// The sample's pictures, drawn and encoded once a process on threads of
// their own: "file.newSample" waits only for what is not ready yet, later
// samples share the bytes, and the desktop program starts them before its
// window so that the sample opens with its first frame.
using PictureBytes = std::shared_future<std::optional<doc::AssetBytes>>;

// The lock covers only the lookup and the start of the work. Drawing happens on the async thread
// or, for a deferred future, in the caller's get(), so a slow picture doesn't hold up requests for
// another one.
PictureBytes sample_picture(const SamplePicture& key) {
  static std::mutex mutex;
  static std::map<SamplePicture, PictureBytes> made;
  std::lock_guard lock(mutex);
  if (auto found = made.find(key); found != made.end()) return found->second;
  // Captured by value: key may refer to a temporary, as in make_sample_image, that is gone before
  // the thread or the deferred call runs.
  auto make = [=] { return encode_sample_image(key); };
  PictureBytes bytes;
  try {
    bytes = std::async(std::launch::async, make).share();
  } catch (const std::system_error&) {
    // No thread to spare: made by the first that asks for it.
    bytes = std::async(std::launch::deferred, make).share();
  }
  return made.emplace(key, std::move(bytes)).first->second;
}

// The components are fractions from 0 to 1: Ink Plum's 0.62, 0.95, 0.30, 0.25 is the "C62 M95 Y30
// K25" printed in the back page's table.
doc::Swatch cmyk_swatch(std::string name, float c, float m, float y, float k) {
  doc::Swatch s;
  s.name = std::move(name);
  s.value.value = doc::SwatchColor{doc::Color::cmyk(c, m, y, k), doc::ColorType::kProcess};
  s.named = true;
  return s;
}

void add_swatches(doc::Document& doc) {
  doc::Swatch plum = cmyk_swatch("Ink Plum", 0.62f, 0.95f, 0.30f, 0.25f);
  doc::Swatch sunset = cmyk_swatch("Sunset", 0, 0.62f, 0.78f, 0);
  // The gradient copies the colors out of plum and sunset, so it has to be built before the two
  // are moved into the document's list. It holds colors, not swatch names: a later change to
  // either swatch does not reach it.
  doc::Gradient gradient;
  gradient.kind = doc::GradientKind::kLinear;
  gradient.stops = {
      doc::GradientStop{0, std::get<doc::SwatchColor>(plum.value.value).color, 1, 0.5f},
      doc::GradientStop{1, std::get<doc::SwatchColor>(sunset.value.value).color, 1, 0.5f},
  };
  doc::Swatch dusk;
  dusk.name = "Dusk Gradient";
  dusk.value.value = doc::SwatchGradient{std::move(gradient)};
  dusk.named = true;
  doc.swatches.push_back(std::move(plum));
  doc.swatches.push_back(std::move(sunset));
  doc.swatches.push_back(cmyk_swatch("Paper Warm", 0, 0.03f, 0.08f, 0));
  doc.swatches.push_back(std::move(dusk));
}

ParagraphStyle para_style(std::string name, std::string based_on) {
  ParagraphStyle s;
  s.name = std::move(name);
  s.based_on = std::move(based_on);
  return s;
}

// A style for display type, cells and folios, based on Body but starting
// flush with its frame: Body's first-line indent belongs to running text,
// and inherited it pushed every heading, caption and cell 12 pt in.
ParagraphStyle display_style(std::string name) {
  ParagraphStyle s = para_style(std::move(name), "Body");
  s.para.first_line_indent = 0;
  return s;
}

// As `display_style`, set ragged: Body's justification spread a narrow
// table cell's one word across its column ("B a c k g r o u n d s ,") and
// gave decks uneven spacing.
ParagraphStyle ragged_style(std::string name) {
  ParagraphStyle s = display_style(std::move(name));
  s.para.align = doc::Align::kLeft;
  return s;
}

void set_font(CharAttrs& c, std::string family, std::string style) {
  c.font_family = std::move(family);
  c.font_style = std::move(style);
}

// Body and Footnote rest on "[Basic Paragraph]"; the other styles rest on Body, directly or
// through display_style and ragged_style. A change to Body therefore reaches every style that does
// not set the same attribute itself.
void add_paragraph_styles(doc::Document& doc) {
  constexpr std::string_view kSerif = "Source Serif 4";
  constexpr std::string_view kSans = "Source Sans 3";
  auto points = [](double v) { return doc::Leading::points(v); };
  std::vector<ParagraphStyle> styles;

  ParagraphStyle body = para_style("Body", "[Basic Paragraph]");
  set_font(body.chars, std::string(kSerif), "Regular");
  body.chars.size = 9.75;
  body.chars.leading = points(13.5);
  body.para.first_line_indent = 12;
  body.para.align = doc::Align::kLeftJustified;
  body.para.hyph_min_word = 6u;
  styles.push_back(std::move(body));

  ParagraphStyle footnote = para_style("Footnote", "[Basic Paragraph]");
  set_font(footnote.chars, std::string(kSerif), "Regular");
  footnote.chars.size = 7;
  footnote.chars.leading = points(9);
  // A hanging indent: the first line starts at 10 - 10 = 0 and the following lines at 10. The tab
  // stop at 10 lines up the text after a tab with those lines.
  footnote.para.left_indent = 10;
  footnote.para.first_line_indent = -10;
  footnote.para.tabs = std::vector<doc::TabStop>{doc::TabStop{10, doc::TabAlign::kLeft, "", ""}};
  styles.push_back(std::move(footnote));

  ParagraphStyle body_first = para_style("Body First", "Body");
  body_first.para.first_line_indent = 0;
  styles.push_back(std::move(body_first));

  ParagraphStyle headline = display_style("Headline");
  set_font(headline.chars, std::string(kSerif), "Bold");
  headline.chars.size = 46;
  headline.chars.leading = points(46);
  headline.chars.tracking = -20;
  headline.chars.fill = "Ink Plum";
  headline.para.space_after = 10;
  // display_style removes only the indent, so Body's justification would still apply here unless
  // the alignment is set.
  headline.para.align = doc::Align::kLeft;
  headline.para.hyphenate = false;
  styles.push_back(std::move(headline));

  ParagraphStyle deck = ragged_style("Deck");
  set_font(deck.chars, std::string(kSerif), "Italic");
  deck.chars.size = 14;
  deck.chars.leading = points(19);
  deck.chars.fill = "[Black]";
  deck.chars.fill_tint = 0.75f;
  deck.para.space_after = 14;
  deck.para.hyphenate = false;
  styles.push_back(std::move(deck));

  ParagraphStyle kicker = display_style("Kicker");
  set_font(kicker.chars, std::string(kSans), "Semibold");
  kicker.chars.size = 9;
  kicker.chars.tracking = 160;
  kicker.chars.capitalization = doc::Capitalization::kAllCaps;
  kicker.chars.fill = "Sunset";
  kicker.para.space_after = 6;
  doc::Rule rule;
  rule.on = true;
  rule.color = "Sunset";
  rule.weight = 1.5;
  rule.offset = 5;
  rule.left_indent = 0;
  rule.right_indent = 0;
  rule.tint = 1;
  rule.column_width = false;  // as wide as the text
  kicker.para.rule_below = rule;
  styles.push_back(std::move(kicker));

  ParagraphStyle pull = display_style("Pull Quote");
  set_font(pull.chars, std::string(kSerif), "Italic");
  pull.chars.size = 19;
  pull.chars.leading = points(24);
  pull.chars.fill = "Ink Plum";
  pull.para.align = doc::Align::kLeft;
  pull.para.hyphenate = false;
  styles.push_back(std::move(pull));

  ParagraphStyle caption = display_style("Caption");
  set_font(caption.chars, std::string(kSans), "Regular");
  caption.chars.size = 7.5;
  caption.chars.leading = points(10.5);
  caption.chars.fill_tint = 0.7f;
  styles.push_back(std::move(caption));

  ParagraphStyle table_head = ragged_style("Table Head");
  set_font(table_head.chars, std::string(kSans), "Semibold");
  table_head.chars.size = 7.5;
  table_head.chars.leading = points(10);
  table_head.chars.tracking = 40;
  table_head.chars.fill = "[Paper]";
  table_head.para.hyphenate = false;
  styles.push_back(std::move(table_head));

  ParagraphStyle table_body = ragged_style("Table Body");
  set_font(table_body.chars, std::string(kSans), "Regular");
  table_body.chars.size = 8.5;
  table_body.chars.leading = points(11);
  table_body.para.hyphenate = false;
  styles.push_back(std::move(table_body));

  ParagraphStyle folio = display_style("Folio");
  set_font(folio.chars, std::string(kSans), "Semibold");
  folio.chars.size = 7.5;
  folio.chars.tracking = 60;
  styles.push_back(std::move(folio));

  ParagraphStyle cover_title = display_style("Cover Title");
  set_font(cover_title.chars, std::string(kSerif), "Bold");
  cover_title.chars.size = 84;
  cover_title.chars.leading = points(82);
  cover_title.chars.tracking = -30;
  cover_title.chars.fill = "[Paper]";
  cover_title.para.align = doc::Align::kLeft;
  cover_title.para.hyphenate = false;
  styles.push_back(std::move(cover_title));

  ParagraphStyle cover_deck = ragged_style("Cover Deck");
  set_font(cover_deck.chars, std::string(kSerif), "Italic");
  cover_deck.chars.size = 17;
  cover_deck.chars.leading = points(22);
  cover_deck.chars.fill = "[Paper]";
  cover_deck.para.hyphenate = false;
  styles.push_back(std::move(cover_deck));

  // The finished styles are appended behind whatever the sheet already holds, in the order built
  // above, so the styles of the new document stay in place.
  doc::Styles& sheet = doc::styles_make_mut(doc);
  for (ParagraphStyle& s : styles) sheet.paragraph.push_back(std::move(s));

  // The character styles set only what differs, here the font style and for Accent also the fill.
  // Family and size are left unset and stay those of the paragraph.
  doc::CharacterStyle emphasis;
  emphasis.name = "Emphasis";
  emphasis.chars.font_style = "Italic";
  sheet.character.push_back(std::move(emphasis));
  doc::CharacterStyle accent;
  accent.name = "Accent";
  accent.chars.font_style = "Semibold";
  accent.chars.fill = "Sunset";
  sheet.character.push_back(std::move(accent));
}

// Calls `change` on the character runs that make up text[start, end),
// splitting the runs at both ends first.
template <class Change>
void change_char_runs(doc::Story& story, std::size_t start, std::size_t end, Change change) {
  // After both splits no run crosses an end of the range, so each run is wholly inside or wholly
  // outside. One run of 50 with the range 0 to 20 becomes 20 + 30, and only the first passes the
  // test below. Without the splits that run would fail the test and nothing would change.
  doc::split_char_run_at(story, start);
  doc::split_char_run_at(story, end);
  std::size_t pos = 0;
  for (doc::CharRun& run : story.chars) {
    if (pos >= start && pos + run.len <= end && run.len > 0) change(run);
    pos += run.len;
  }
  // Left until the walk is over, because the loop holds references into story.chars. The revision
  // is raised last, when the runs have their final form.
  doc::normalize_char_runs(story);
  doc::bump_rev(story);
}

// Goes from the frame to its story by id and fails for an item that is missing or holds no text.
// The pointer leads into the document, and the callers here finish with it before they add
// anything else.
Res<doc::Story*> frame_story(doc::Document& doc, ItemId frame) {
  auto item = doc::item_by_id(doc, frame);
  if (!item || !(*item)->content.text()) return error(fmt::format("no text frame {}", frame.value));
  doc::Story* story = doc::story_by_id_mut(doc, (*item)->content.text()->story);
  if (!story) return error(fmt::format("no story of frame {}", frame.value));
  return story;
}

Res<doc::TextFrameOptions*> frame_options(doc::Document& doc, ItemId frame) {
  doc::Item* item = doc::item_by_id_mut(doc, frame);
  if (!item || !item->content.text()) return error(fmt::format("no text frame {}", frame.value));
  return &item->content.text()->options.mut();
}

Status set_columns(doc::Document& doc, ItemId frame, std::uint32_t columns, std::optional<double> gutter) {
  auto options = frame_options(doc, frame);
  if (!options) return fail(options.error());
  (*options)->columns = columns;
  // Without a gutter the frame keeps the one it was created with, as for the text on the back
  // page.
  if (gutter) (*options)->gutter = *gutter;
  return {};
}

// Puts the shape on the first layer of a document spread. layers.front() needs at least one layer,
// which build_sample_document checks before it calls a page builder.
Res<ItemId> add_shape(doc::Document& doc, std::size_t spread, doc::Shape shape, doc::PathData path,
                      std::string fill) {
  doc::Item item = doc::new_item(ItemId{next_id(doc)}, doc.layers.front().id, shape, std::move(path));
  item.fill->swatch = std::move(fill);
  auto added = doc::add_item_to_spread(doc, SpreadRef::doc(spread), std::move(item));
  if (!added) return fail(doc_error(added.error()));
  return *added;
}

Status add_parent_items(doc::Document& doc, LayerId layer) {
  // Both pages of the parent spread share one coordinate system, and the right page starts at the
  // page width, 612. The second rule is the first one moved over: 42 + 612 = 654 and 558 + 612 =
  // 1170.
  for (auto [x0, x1] : {std::pair{42.0, 558.0}, std::pair{654.0, 1170.0}}) {
    doc::Item rule =
        doc::new_item(ItemId{next_id(doc)}, layer, doc::Shape::kGraphicLine, geom::make_line_path(x0, 742, x1, 742));
    rule.stroke = doc::default_black_stroke();
    rule.stroke->weight = 0.5;
    rule.stroke->tint = 0.4f;
    auto added = doc::add_item_to_spread(doc, SpreadRef::parent(0), std::move(rule));
    if (!added) return fail(doc_error(added.error()));
  }
  // The page number marker comes first on the left page and last on the right one, which keeps the
  // number toward the outer edge on both.
  auto left = add_sample_text_frame(doc, SpreadRef::parent(0), {42, 750, 300, 762},
                                    utf8::encode(doc::kPageNumberMarker) + "  \u00b7  QUARTERLY", "Folio");
  if (!left) return fail(left.error());
  auto right = add_sample_text_frame(doc, SpreadRef::parent(0), {924, 750, 1182, 762},
                                     "SPRING ISSUE  \u00b7  " + utf8::encode(doc::kPageNumberMarker), "Folio");
  if (!right) return fail(right.error());
  // The Folio style serves both sides and sets no alignment, so the right-hand frame gets its own
  // on the paragraph.
  auto story = frame_story(doc, *right);
  if (!story) return fail(story.error());
  (*story)->paras.edit(0).para.align = doc::Align::kRight;
  return {};
}

Status add_cover(doc::Document& doc) {
  const SamplePicture& cover = kSamplePictures[0];
  auto picture = make_sample_image(doc, "dusk-cover.png", cover.width, cover.height, cover.variant);
  if (!picture) return fail(picture.error());
  // The frame is the 612 by 792 page plus the bleed of 9 on each side: from -9 to 621 across and
  // from -9 to 801 down.
  if (auto r = add_sample_graphic_frame(doc, 0, {-9, -9, 621, 801}, *picture, cover.width, cover.height); !r)
    return fail(r.error());
  auto kicker =
      add_sample_text_frame(doc, SpreadRef::doc(0), {42, 60, 570, 120}, "THE SPRING ISSUE  \u00b7  NO. 01", "Kicker");
  if (!kicker) return fail(kicker.error());
  auto story = frame_story(doc, *kicker);
  if (!story) return fail(story.error());
  // The Kicker style is filled with Sunset. The override covers the whole text of this one frame,
  // so the kickers on the other pages keep the style's color.
  change_char_runs(**story, 0, (*story)->text.size(), [](doc::CharRun& run) { run.format.mut().over.fill = "[Paper]"; });
  if (auto r = add_sample_text_frame(doc, SpreadRef::doc(0), {42, 420, 570, 698}, "The Quiet\nArt of Rodove",
                                     "Cover Title");
      !r)
    return fail(r.error());
  if (auto r = add_sample_text_frame(
          doc, SpreadRef::doc(0), {42, 700, 420, 760},
          "Grids, type and color: how great pages are made \u2014 and the tools that make them.", "Cover Deck");
      !r)
    return fail(r.error());
  return {};
}

// The article's text changes: the opening paragraph's style, the accent on
// its first words and the footnote after the last full stop.
void dress_article(doc::Story& story) {
  story.paras.edit(0).style = "Body First";
  // The range is counted in bytes of the text. Overrides are cleared along with setting the style,
  // since one left on the run would take precedence over what Accent sets.
  change_char_runs(story, 0, 20, [](doc::CharRun& run) {
    run.format.mut().style = "Accent";
    run.format.mut().over = CharAttrs{};
  });
  // Looks for the last full stop, ignoring white space at the end. In "One. Two. " the last
  // visible character is at 8 and is the stop, so the note goes in at 9, right behind it. Text
  // without a full stop gets the note at its end. The offset is worked out before insert_footnote
  // changes the text that this view looks into.
  std::string_view text = story.text;
  std::size_t trimmed = text.find_last_not_of(" \t\r\n");
  std::size_t stop = trimmed == std::string_view::npos ? std::string_view::npos : text.rfind('.', trimmed);
  std::size_t offset = stop == std::string_view::npos ? text.size() : stop + 1;
  doc::ParaFormat note_format;
  note_format.style = "Footnote";
  doc::insert_footnote(story, offset,
                       "Every image, swatch and paragraph in this sample is generated in code \u2014 no stock assets.",
                       note_format);
}

Status add_feature_spread(doc::Document& doc) {
  const SpreadRef spread = SpreadRef::doc(1);
  if (auto r = add_sample_text_frame(doc, spread, {42, 54, 558, 70}, "Feature  \u00b7  Design", "Kicker"); !r)
    return fail(r.error());
  if (auto r = add_sample_text_frame(doc, spread, {42, 80, 558, 190}, "Notes on the Grid", "Headline"); !r)
    return fail(r.error());
  if (auto r = add_sample_text_frame(doc, spread, {42, 182, 492, 240},
                                     "A good layout is invisible. Here is what is going on underneath the page "
                                     "\u2014 from the baseline grid to the paragraph composer.",
                                     "Deck");
      !r)
    return fail(r.error());
  const SamplePicture& landscape = kSamplePictures[1];
  auto hills = make_sample_image(doc, "hills.png", landscape.width, landscape.height, landscape.variant);
  if (!hills) return fail(hills.error());
  if (auto r = add_sample_graphic_frame(doc, 1, {42, 252, 558, 552}, *hills, landscape.width, landscape.height); !r)
    return fail(r.error());
  if (auto r = add_sample_text_frame(doc, spread, {42, 558, 558, 572},
                                     "Evening light over layered hills \u2014 generated entirely in code for this "
                                     "sample.",
                                     "Caption");
      !r)
    return fail(r.error());

  const std::string body(doc::kSampleBodyText);
  // The first frame is 516 wide, which makes two columns of (516 - 14) / 2 = 251. Three copies of
  // the body text go in here, and the frame on the right page starts empty to take what runs over.
  auto first = add_sample_text_frame(doc, spread, {42, 584, 558, 738}, body + "\n" + body + "\n" + body, "Body");
  if (!first) return fail(first.error());
  if (auto r = set_columns(doc, *first, 2, 14); !r) return r;
  auto second = add_sample_text_frame(doc, spread, {666, 54, 1182, 708}, "", "Body");
  if (!second) return fail(second.error());
  if (auto r = set_columns(doc, *second, 3, 14); !r) return r;
  // Threading comes before the story is looked up, so that dress_article works on the story the
  // two frames share.
  if (auto r = doc::thread_text_frames(doc, *first, *second); !r) return fail(doc_error(r.error()));
  auto article = frame_story(doc, *first);
  if (!article) return fail(article.error());
  dress_article(**article);

  auto quote = add_sample_text_frame(doc, spread, {844, 300, 1182, 420},
                                     "\u201cThe best layouts disappear. What remains is the story.\u201d",
                                     "Pull Quote");
  if (!quote) return fail(quote.error());
  doc::Item* frame = doc::item_by_id_mut(doc, *quote);
  if (!frame || !frame->content.text()) return error(fmt::format("no text frame {}", quote->value));
  frame->fill->swatch = "Paper Warm";
  // The quote lies inside the right-hand article frame (844 to 1182 within 666 to 1182, 300 to 420
  // within 54 to 708). Without the wrap the article would run through it; the offsets keep the
  // text 10 away on each side.
  frame->extras.mut().wrap->mode = doc::WrapMode::kBoundingBox;
  frame->extras.mut().wrap->offsets = doc::Insets{10, 10, 10, 10};
  doc::TextFrameOptions& options = frame->content.text()->options;
  options.inset = doc::Insets{14, 14, 14, 14};
  options.vertical_justification = doc::VerticalJustification::kCenter;
  options.first_baseline = doc::FirstBaseline::kAscent;

  auto bar = add_shape(doc, 1, doc::Shape::kRectangle, geom::make_rect_path({666, 720}, {1182, 726}), "Dusk Gradient");
  if (!bar) return fail(bar.error());
  return {};
}

doc::Cell table_cell(std::string_view text, std::string_view style) {
  doc::ParaFormat format;
  format.style = std::string(style);
  doc::Cell cell = doc::cell_with_text(text, format);
  cell.insets = doc::Insets{4, 6, 4, 6};
  for (doc::CellStroke& stroke : cell.strokes) {
    stroke.color = "Ink Plum";
    stroke.weight = 0.5;
    stroke.tint = 0.35f;
  }
  return cell;
}

doc::Table swatch_table(std::uint64_t id) {
  static constexpr std::string_view kCells[5][3] = {
      {"SWATCH", "BUILD", "USED FOR"},
      {"Ink Plum", "C62 M95 Y30 K25", "Backgrounds, heads"},
      {"Sunset", "M62 Y78", "Kickers, rules"},
      {"Cyan", "C100", "Charts, links"},
      {"Paper Warm", "M3 Y8", "Pull quotes"},
  };
  // Four body rows and one header row match the five rows of kCells, and the width of 258 is the
  // sum of the column widths set next: 74 + 90 + 94. A change to one of these has to be carried
  // into the others.
  doc::Table table = doc::new_table(id, 4, 3, 1, 0, 258);
  const double widths[3] = {74, 90, 94};
  for (std::size_t c = 0; c < 3 && c < table.columns.size(); ++c) table.columns[c].width = widths[c];
  for (std::size_t r = 0; r < 5; ++r)
    for (std::size_t c = 0; c < 3; ++c) {
      doc::Cell* cell = doc::table_cell(table, r, c);
      if (!cell) continue;
      *cell = table_cell(kCells[r][c], r == 0 ? "Table Head" : "Table Body");
      if (r == 0) cell->fill = "Ink Plum";
    }
  table.options.border.color = "Ink Plum";
  table.options.border.weight = 1;
  // The fills repeat in pairs: one row in Paper Warm, then one with none.
  doc::AltFills fills;
  fills.first = 1;
  fills.first_color = "Paper Warm";
  fills.first_tint = 1;
  fills.next = 1;
  fills.next_color = "[None]";
  fills.next_tint = 1;
  table.options.alt_rows = fills;
  return table;
}

// Fills the last page from top to bottom: a color block that runs into the bleed and ends at 396,
// half the page height, then four color chips with their names, then a paragraph with the swatch
// table behind it.
Status add_back_page(doc::Document& doc) {
  const SpreadRef spread = SpreadRef::doc(2);
  if (auto r = add_shape(doc, 2, doc::Shape::kRectangle, geom::make_rect_path({-9, -9}, {621, 396}), "Ink Plum"); !r)
    return fail(r.error());
  if (auto r = add_sample_text_frame(doc, spread, {42, 80, 400, 100}, "Coming next", "Kicker"); !r)
    return fail(r.error());
  auto title = add_sample_text_frame(doc, spread, {42, 110, 560, 330}, "Color, Ink & Paper", "Cover Title");
  if (!title) return fail(title.error());
  auto title_story = frame_story(doc, *title);
  if (!title_story) return fail(title_story.error());
  // Cover Title is 84 pt on 82. The overrides bring this one title to 64 on 64 and leave the
  // style, and with it the cover, as it is.
  change_char_runs(**title_story, 0, (*title_story)->text.size(), [](doc::CharRun& run) {
    run.format.mut().over.size = 64;
    run.format.mut().over.leading = doc::Leading::points(64);
  });

  // The third name is not one that add_swatches adds, so it counts on the swatches a new document
  // starts with. The same names serve below as the captions.
  static constexpr std::string_view kChips[4] = {"Ink Plum", "Sunset", "C=100 M=0 Y=0 K=0", "Paper Warm"};
  for (int j = 0; j < 4; ++j) {
    // A chip is 116 wide and the next starts 132 further on, which leaves a gap of 16: the last
    // one runs from 42 + 396 = 438 to 554. The caption loop repeats this sum and has to change
    // with it.
    double x = 42 + 132 * j;
    auto chip = add_shape(doc, 2, doc::Shape::kOval, geom::make_ellipse_path({x, 440}, {x + 116, 556}),
                          std::string(kChips[j]));
    if (!chip) return fail(chip.error());
    // Paper Warm is close to the white of the page, so its oval would hardly show without an
    // outline.
    if (j == 3) {
      doc::Item* item = doc::item_by_id_mut(doc, *chip);
      if (!item) return fail(doc_error(doc::DocError::no_such_item(*chip)));
      item->stroke = doc::default_black_stroke();
      item->stroke->weight = 0.5;
    }
  }
  for (int j = 0; j < 4; ++j) {
    double x = 42 + 132 * j;
    if (auto r = add_sample_text_frame(doc, spread, {x, 566, x + 116, 580}, std::string(kChips[j]), "Caption"); !r)
      return fail(r.error());
  }

  std::string_view body = doc::kSampleBodyText;
  auto last = add_sample_text_frame(doc, spread, {42, 610, 570, 730},
                                    std::string(body.substr(0, engine::first_paragraph_end(body))), "Body First");
  if (!last) return fail(last.error());
  if (auto r = set_columns(doc, *last, 2, std::nullopt); !r) return r;
  doc::Table table = swatch_table(next_id(doc));
  auto story = frame_story(doc, *last);
  if (!story) return fail(story.error());
  // The insertion point is the end of the text, so the table follows the paragraph and flows with
  // it through the frame's two columns.
  doc::insert_table_into_story(**story, (*story)->text.size(), std::move(table));
  return {};
}

// The page builders place their items by fixed numbers that fit this page size, bleed and page
// count. Changing a value here moves the page edges but not the items.
doc::NewDocumentOptions sample_options() {
  doc::NewDocumentOptions o;
  o.title = "Quarterly \u2014 Spring Issue";
  o.page_width = 612;
  o.page_height = 792;
  o.pages = 4;
  o.facing_pages = true;
  o.columns = 3;
  o.gutter = 14;
  o.margins = doc::Margins{54, 54, 54, 42};
  o.bleed = doc::PageInsets{9, 9, 9, 9};
  return o;
}

}  // namespace

// Paints a sky, a sun with a glow and three rows of hills as RGBA, four bytes a pixel, row by row
// from the top. The shapes scale with width and height, and variant shifts the sky colors and the
// phase of the ridges. The same arguments give the same picture, which is what lets sample_picture
// cache it.
std::vector<std::uint8_t> draw_sample_image(std::uint32_t width, std::uint32_t height, float variant) {
  const float w = static_cast<float>(width), h = static_cast<float>(height), v = variant;
  const float cx = 0.68f * w, cy = 0.42f * h, r = 0.16f * h, reach = 0.5f * h;
  const float phase = 4 * v, a0 = 0.32f + 0.1f * v, c0 = 0.1f + 0.2f * v;

  // The hills depend on the column only.
  std::vector<float> ridges(std::size_t{width} * 3);
  for (std::uint32_t x = 0; x < width; ++x) {
    float xs = static_cast<float>(x) / w;
    float s = 0.5f * std::sin(13 * xs + phase);
    ridges[x * 3 + 0] = 0.62f + 0.05f * (std::sin(5 * xs) + s);
    ridges[x * 3 + 1] = 0.72f + 0.07f * (std::sin(8 * xs + 1) + s);
    ridges[x * 3 + 2] = 0.84f + 0.04f * (std::sin(11 * xs + 2) + s);
  }
  static constexpr float kRidgeColors[3][3] = {{0.32f, 0.16f, 0.30f}, {0.20f, 0.10f, 0.22f}, {0.10f, 0.06f, 0.14f}};
  // The clamp is needed because sky and glow can add up to more than 1, and converting a float
  // outside the byte's range is undefined. Fractions are cut off: 0.5 gives 127.
  auto byte = [](float c) { return static_cast<std::uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f); };

  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  // Each pixel depends on its place only: bands of rows are drawn at once.
  constexpr std::uint32_t kBandRows = 64;
  // Rounded up so that a partial band is drawn too: 100 rows give 163 / 64 = 2 bands, and the
  // second stops at the height. No row belongs to two bands, so the threads write to pixels
  // without a lock.
  const std::size_t bands = (std::size_t{height} + kBandRows - 1) / kBandRows;
  run_on_threads(bands, [&](std::size_t band) {
    const auto y0 = static_cast<std::uint32_t>(band * kBandRows);
    for (std::uint32_t y = y0; y < std::min(height, y0 + kBandRows); ++y) {
      const float ty = static_cast<float>(y) / h;
      // The sky's blend is complete at 62 percent of the height, about where the first hills
      // begin, and stays constant below that.
      const float t = std::min(ty / 0.62f, 1.0f);
      const float sky_r = c0 + t * (0.95f - c0);
      const float sky_g = 0.12f + t * (0.33f + 0.2f * v);
      const float sky_b = a0 + t * (0.3f - a0);
      std::uint8_t* row = pixels.data() + std::size_t{y} * width * 4;
      for (std::uint32_t x = 0; x < width; ++x) {
        const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
        const float d = std::sqrt(dx * dx + dy * dy);
        float red, green, blue;
        if (d < r) {
          red = 1, green = 0.86f, blue = 0.55f;
        } else {
          // The glow is strongest at the sun's rim and fades with the square of the distance left:
          // g is 0.5 at the rim, 0.125 halfway through reach and 0 from its end on.
          float k = std::max(0.0f, 1 - (d - r) / reach);
          float g = 0.5f * k * k;
          red = sky_r + g, green = sky_g + 0.7f * g, blue = sky_b + 0.3f * g;
        }
        // Later ridges overwrite earlier ones, so the order sets the depth: at ty = 0.95 all three
        // tests hold and the last, darkest color remains. Running after the sun and sky, the loop
        // also lets the hills cover the sun.
        for (int i = 0; i < 3; ++i)
          if (ty > ridges[x * 3 + i]) red = kRidgeColors[i][0], green = kRidgeColors[i][1], blue = kRidgeColors[i][2];
        row[x * 4 + 0] = byte(red);
        row[x * 4 + 1] = byte(green);
        row[x * 4 + 2] = byte(blue);
        row[x * 4 + 3] = 255;
      }
    }
  });
  return pixels;
}

// Returns without waiting for the pictures. The futures can be dropped here because the cache
// holds its own copies; letting go of the last copy of an async future would block until its work
// is done.
void prepare_sample_pictures() {
  for (const SamplePicture& picture : kSamplePictures) sample_picture(picture);
}

Res<doc::AssetId> make_sample_image(doc::Document& doc, const std::string& name, std::uint32_t width,
                                    std::uint32_t height, float variant) {
  const doc::AssetId id = next_id(doc);
  // Waits until the picture is ready. Size and variant are the cache key and the name is not, so
  // they must equal an entry of kSamplePictures to share the work begun by
  // prepare_sample_pictures. On failure no asset is added, though the id is used up.
  std::optional<doc::AssetBytes> png = sample_picture({width, height, variant}).get();
  if (!png) return error(fmt::format("cannot encode the picture {}", name));
  doc::Asset asset;
  asset.id = id;
  asset.name = name;
  asset.mime = "image/png";
  asset.pixels = std::pair{width, height};
  asset.data = std::move(*png);
  doc.assets.insert_or_assign(id, doc::AssetRef(std::move(asset)));
  return id;
}

Res<ItemId> add_sample_graphic_frame(doc::Document& doc, std::size_t spread, const Box& rect, doc::AssetId asset,
                                     std::uint32_t pixel_width, std::uint32_t pixel_height) {
  doc::Item frame = doc::new_item(ItemId{next_id(doc)}, doc.layers.front().id, doc::Shape::kRectangle,
                                  geom::make_rect_path({rect.x0, rect.y0}, {rect.x1, rect.y1}));
  // Besides naming the style, the frame takes over its fill and stroke directly. If the style is
  // not in the document, or leaves one of them unset, the frame keeps what new_item gave it.
  frame.object_style = "[Basic Graphics Frame]";
  for (const doc::ObjectStyle& style : doc.styles->object)
    if (style.name == frame.object_style) {
      if (style.fill) frame.fill = *style.fill;
      if (style.stroke) frame.stroke = *style.stroke;
      break;
    }
  const double pw = pixel_width, ph = pixel_height;
  // The larger ratio makes the picture cover the whole frame, and the overhang is split evenly. A
  // 1000 by 1000 picture in the 630 by 810 cover frame gets s = 0.81 and is 810 wide, so it starts
  // at -9 + (630 - 810) / 2 = -99. Both pixel sizes are divisors and must not be zero.
  const double s = std::max(rect.width() / pw, rect.height() / ph);
  doc::Graphic graphic;
  graphic.asset = asset;
  graphic.size = doc::Size{pw, ph};
  graphic.xf = Transform{s, 0, 0, s, rect.x0 + (rect.width() - s * pw) / 2, rect.y0 + (rect.height() - s * ph) / 2};
  graphic.auto_fit = doc::Fitting::kFillProportionally;
  graphic.fit_align = 4;  // the centre
  frame.content.value = std::move(graphic);
  auto added = doc::add_item_to_spread(doc, SpreadRef::doc(spread), std::move(frame));
  if (!added) return fail(doc_error(added.error()));
  return *added;
}

// Creates the frame and its story on the first layer, with the whole text in the given paragraph
// style. Only the frame's id is returned; frame_story leads from it to the text.
Res<ItemId> add_sample_text_frame(doc::Document& doc, SpreadRef spread, const Box& rect, const std::string& text,
                                  const std::string& paragraph_style) {
  doc::ParaFormat format = doc::default_para_format();
  format.style = paragraph_style;
  auto made = doc::create_text_frame_with_story(doc, spread, {rect.x0, rect.y0}, {rect.x1, rect.y1},
                                                doc.layers.front().id, text, format);
  if (!made) return fail(doc_error(made.error()));
  return made->first;
}

Res<doc::Document> build_sample_document() {
  // Both pictures are made while the pages are built.
  prepare_sample_pictures();
  const doc::NewDocumentOptions options = sample_options();
  doc::Document doc = doc::new_document(options);
  doc.title = options.title;
  doc.footnote_options.para_style = "Footnote";
  add_swatches(doc);
  add_paragraph_styles(doc);
  // The builders below take layers.front() and parent spread 0 without a check of their own, so
  // this test has to come before the first of them.
  if (doc.layers.empty() || doc.parents.empty()) return error("the new document has no layer or parent spread");
  if (auto r = add_parent_items(doc, doc.layers.front().id); !r) return fail(r.error());
  if (auto r = doc::apply_parent_to_pages(doc, {0}, std::nullopt); !r) return fail(doc_error(r.error()));
  if (auto r = add_cover(doc); !r) return fail(r.error());
  if (auto r = add_feature_spread(doc); !r) return fail(r.error());
  if (auto r = add_back_page(doc); !r) return fail(r.error());
  return doc;
}

// Gives a document in any case: if a step of the build reports an error, the half-built sample is
// dropped, the reason is logged and a plain new document takes its place.
doc::Document new_sample_document() {
  auto built = build_sample_document();
  if (built) return std::move(*built);
  log::error(kLogTarget, "sample document: {}", built.error().message);
  doc::NewDocumentOptions plain;
  plain.title = "Untitled-1";
  return doc::new_document(plain);
}

}  // namespace qw::commands
