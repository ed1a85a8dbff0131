// "preflight.run": each check on a small document, the thresholds and the
// counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/commands/output/preflight.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/images/png_encode.hpp"

namespace qw::commands {
namespace {

std::string compact(const json::Value& v) { return json::to_compact(v).value_or(""); }

struct Doc {
  doc::Document d;
  std::uint64_t next = 5000;
  Doc() {
    doc::NewDocumentOptions o;
    o.pages = 2;
    o.facing_pages = false;
    d = doc::new_document(o);
    d.swatches.clear();
  }
  doc::Item& add(std::size_t spread, doc::Item item) {
    auto& items = d.spreads.at(spread).mut().items;
    items.push_back(doc::ItemRef(std::move(item)));
    return items.back().mut();
  }
  doc::Item frame(Box b) {
    return doc::new_item(ItemId(++next), d.layers.front().id, doc::Shape::kRectangle,
                         geom::make_rect_path({b.x0, b.y0}, {b.x1, b.y1}));
  }
  // A text frame with a story of its own; the story.
  doc::Story& text(std::size_t spread, Box b, std::string_view text) {
    doc::Item it = frame(b);
    const std::uint64_t id = it.id.value, story = ++next;
    doc::TextFrame tf;
    tf.story = StoryId(story);
    tf.options = doc::default_text_frame_options();
    it.content.value = tf;
    add(spread, std::move(it));
    doc::Story s = doc::new_story_with_text(story, text, {});
    s.frames = {id};
    d.stories[StoryId(story)] = doc::StoryRef(std::move(s));
    return d.stories[StoryId(story)].mut();
  }
  // A further frame of `story` at `b`, after its last.
  void thread_on(std::size_t spread, Box b, doc::Story& story) {
    doc::Item it = frame(b);
    doc::TextFrame tf;
    tf.story = StoryId(story.id);
    tf.options = doc::default_text_frame_options();
    it.content.value = tf;
    story.frames.push_back(it.id.value);
    add(spread, std::move(it));
  }
  // A graphic frame at `b` showing an asset of `px` pixels (no asset when
  // `bytes` is absent).
  void image(std::size_t spread, Box b, std::pair<std::uint32_t, std::uint32_t> px,
             std::optional<std::vector<std::uint8_t>> bytes, std::optional<std::string> link = std::nullopt) {
    doc::Graphic g;
    g.asset = ++next;
    if (bytes) {
      doc::Asset a;
      a.id = g.asset;
      a.name = "photo.png";
      a.link = std::move(link);
      a.pixels = px;
      a.data = doc::AssetBytes(std::move(*bytes));
      d.assets[a.id] = doc::AssetRef(a);
    }
    g.size = {static_cast<double>(px.first), static_cast<double>(px.second)};
    g.xf = Transform{b.width() / px.first, 0, 0, b.height() / px.second, b.x0, b.y0};
    doc::Item it = frame(b);
    it.content.value = g;
    add(spread, std::move(it));
  }
};

// A picture that reads: one white pixel.
const std::vector<std::uint8_t> kPng =
    images::encode_rgba_png(std::vector<std::uint8_t>{255, 255, 255, 255}, 1, 1, images::PngEffort::kFast).value();

std::string preflight(Doc& doc, std::string_view params = "{}") {
  std::vector<engine::GroupBuilder> groups{preflight_commands};
  const engine::CommandTable table = engine::build_command_table(groups);
  engine::Engine engine = engine::create_engine(table);
  engine::add_document_slot(engine, engine::make_document_slot(std::move(doc.d), std::nullopt));
  auto r = engine::execute_command(engine, "preflight.run", json::parse(params).value());
  return r ? compact(*r) : r.error().display();
}

TEST(Preflight, ImageResolutionAgainstTheThreshold) {
  struct Case {
    const char* name;
    doc::Intent intent;
    double scale;
    const char* params;
    const char* want;
  };
  // 2400 × 1200 pixels over 8 × 4 inches: exactly 300 ppi.
  const Case cases[] = {
      {"exactly the threshold", doc::Intent::kPrint, 1.0, R"({"minPpi": 300})", R"({"errors":0,"issues":[],"warnings":0})"},
      {"scaled to 101 %", doc::Intent::kPrint, 1.01, R"({"minPpi": 300})",
       R"j({"errors":0,"issues":[{"item":5002,"kind":"lowResolution","message":"photo.png: effective 297 ppi (< 300)","page":0,"severity":"warning"}],"warnings":1})j"},
      {"threshold as text is refused", doc::Intent::kPrint, 1.01, R"({"minPpi": "300"})",
       "invalid parameters for `preflight.run`: `minPpi` must be a number"},
      {"web document", doc::Intent::kWeb, 10, R"({"minPpi": 300})", R"({"errors":0,"issues":[],"warnings":0})"},
  };
  for (const Case& c : cases) {
    Doc doc;
    doc.d.settings.intent = c.intent;
    doc.image(0, {36, 36, 36 + 576 * c.scale, 36 + 288 * c.scale}, {2400, 1200}, kPng);
    EXPECT_EQ(preflight(doc, c.params), c.want) << c.name;
  }
  // A PDF page or an SVG is never too coarse.
  for (std::string_view head :
       {"%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"}) {
    Doc doc;
    doc.image(0, {36, 36, 3000, 3000}, {10, 10}, std::vector<std::uint8_t>(head.begin(), head.end()));
    EXPECT_EQ(preflight(doc), R"({"errors":0,"issues":[],"warnings":0})") << head;
  }
}

TEST(Preflight, FramesLinksAndSwatches) {
  Doc doc;
  doc.text(1, {700, 50, 900, 200}, "");                               // empty text frame on page 2 (spread 2)
  doc.image(0, {36, 36, 100, 100}, {10, 10}, std::nullopt);            // asset gone
  doc.image(1, {650, 36, 700, 100}, {10, 10}, std::vector<std::uint8_t>{}, "/pictures/cover.tif");
  doc.d.swatches.push_back({"Screen Blue", {color::SwatchColor{color::Color::rgb(0, 0, 1)}}});
  doc.d.swatches.push_back({"Process Cyan", {color::SwatchColor{color::Color::cmyk(1, 0, 0, 0)}}});
  EXPECT_EQ(preflight(doc),
            R"({"errors":2,"issues":[)"
            R"({"item":5004,"kind":"missingLink","message":"Missing graphic","page":0,"severity":"error"},)"
            R"({"item":5001,"kind":"emptyText","message":"Empty text frame","page":1,"severity":"warning"},)"
            R"({"item":5006,"kind":"missingLink","message":"Missing link: /pictures/cover.tif","page":1,"severity":"error"},)"
            R"({"kind":"rgbColor","message":"RGB swatch in a print document: Screen Blue","severity":"warning"}],"warnings":2})");
}

// A placed picture that cannot be drawn is an error where the user looks,
// not a blank frame and a log line: bytes that read as no picture, an SVG
// refused before it is drawn (one declaring entities), one librsvg cannot
// read. Each asset is named once however many frames show it.
TEST(Preflight, APictureThatCannotBeDrawnIsSaid) {
  auto bytes = [](std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, "the picture cannot be read"},
      {bytes("<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'x'><!ENTITY b '&a;&a;'>]><svg "
             "xmlns='http://www.w3.org/2000/svg' width='10' height='10'><desc>&b;</desc></svg>"),
       "the drawing declares entities (<!ENTITY>), which are not read"},
      {bytes("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect"), "the picture cannot be read"},
  };
  for (const Case& c : cases) {
    Doc doc;
    doc.image(0, {36, 36, 100, 100}, {10, 10}, c.bytes);
    const std::string out = preflight(doc);
    EXPECT_NE(out.find(std::string(R"("kind":"missingLink","message":"Graphic cannot be drawn: photo.png: )") +
                       c.reason + "\""),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(R"("errors":1)"), std::string::npos) << out;
  }
}

// A GREP style whose pattern reaches the match limit lays its style over
// nothing: the paragraph shows as if it had none, which is said once.
TEST(Preflight, AGrepStyleThatGivesUpIsSaid) {
  Doc doc;
  doc::Story& story = doc.text(0, {36, 36, 500, 500}, std::string(40, 'a') + "!\n" + std::string(40, 'a') + "!");
  story.paras.resize(2);
  story.paras.edit_each([](doc::ParaFormat& p) { p.para.grep_styles = {doc::GrepStyle{"Bold", "(a+)+$"}}; });
  const std::string out = preflight(doc);
  const std::string note = "GREP style `Bold` gave up on pattern `(a+)+$`: ";
  const std::size_t at = out.find(R"("kind":"unsupportedTypography","message":")" + note);
  EXPECT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find(note, at + 60), std::string::npos) << out;
}

TEST(Preflight, LinkedFileGoneIsMissing) {
  // The copy read at placing is still in the document; the file is not.
  const std::filesystem::path here = std::filesystem::temp_directory_path() / ("qw_preflight_link-" + std::to_string(::getpid()) + ".png");
  {
    std::ofstream out(here, std::ios::binary);
    out.write(reinterpret_cast<const char*>(kPng.data()), static_cast<std::streamsize>(kPng.size()));
  }
  struct Case {
    std::string link;
    const char* want;
  };
  const Case cases[] = {
      {here.string(), R"({"errors":0,"issues":[],"warnings":0})"},
      {"/nowhere/qw/gone.png",
       R"({"errors":1,"issues":[{"item":5002,"kind":"missingLink","message":"Missing link: /nowhere/qw/gone.png","page":0,"severity":"error"}],"warnings":0})"},
      // A folder where the file was is no file.
      {std::filesystem::temp_directory_path().string(), nullptr},
  };
  for (const Case& c : cases) {
    Doc doc;
    doc.image(0, {36, 36, 36 + 720, 36 + 720}, {3000, 3000}, kPng, c.link);
    const std::string got = preflight(doc);
    if (c.want)
      EXPECT_EQ(got, c.want) << c.link;
    else
      EXPECT_NE(got.find("\"kind\":\"missingLink\""), std::string::npos) << got;
  }
  std::filesystem::remove(here);
}

TEST(Preflight, TextChecks) {
  Doc doc;
  // Overset: far more text than the frame holds.
  std::string long_text;
  for (int i = 0; i < 200; ++i) long_text += "Overset words run on. ";
  doc.text(0, {36, 36, 136, 60}, long_text);
  // Unsupported typography: one note for two paragraphs, none for "Nothing".
  doc::Story& cjk = doc.text(0, {36, 300, 500, 500}, "a\nb\nc");
  cjk.paras.resize(3);
  cjk.paras.edit(0).para.mojikumi = "W";
  cjk.paras.edit(1).para.mojikumi = "W";
  cjk.paras.edit(2).para.mojikumi = "Nothing";
  cjk.paras.edit(2).para.kinsoku_type = "PushInFirst";
  // A family nobody has installed, named twice.
  doc::Story& fonts = doc.text(0, {36, 520, 500, 700}, "x\ny");
  fonts.paras.resize(2);
  fonts.paras.edit(0).chars.font_family = "Qw Nowhere Sans";
  fonts.paras.edit(1).chars.font_family = "Qw Nowhere Sans";
  // Arabic justification is noted once for right-to-left paragraphs only.
  doc::Story& arabic = doc.text(1, {700, 36, 1100, 300}, "\u0633\u0644\u0627\u0645\n\u0643\u062A\u0627\u0628\nLatin");
  arabic.paras.resize(3);
  arabic.paras.edit_each([](doc::ParaFormat& p) { p.para.arabic_justification = "Naskh"; });
  // A composite font is checked through its components.
  doc::CompositeFont mix;
  mix.name = "Qw Mix";
  mix.entries = {{"Base", "", "Source Serif 4"}, {"Kana", "\u3042", "Qw Nowhere Mincho"}};
  doc.d.styles.mut().composite_fonts.push_back(mix);
  doc::Story& mixed = doc.text(0, {36, 720, 500, 760}, "z");
  mixed.paras.edit(0).chars.font_family = "CompositeFont/Qw Mix";
  const std::string out = preflight(doc);
  EXPECT_NE(out.find(R"("item":5001,"kind":"overset","message":"Overset text: )"), std::string::npos) << out;
  EXPECT_NE(out.find(R"("message":"Missing font: Qw Nowhere Sans")"), std::string::npos) << out;
  EXPECT_EQ(out.find("Missing font: Qw Nowhere Sans", out.find("Missing font: Qw Nowhere Sans") + 1), std::string::npos);
  EXPECT_NE(out.find(R"("message":"Missing font: Qw Nowhere Mincho")"), std::string::npos) << out;
  EXPECT_EQ(out.find("Missing font: Qw Mix"), std::string::npos);
  EXPECT_EQ(out.find("Missing font: Source Serif 4"), std::string::npos);
  EXPECT_NE(out.find(R"("Kinsoku priority `PushInFirst` is preserved, but push-in/push-out priority is not applied")"),
            std::string::npos);
  const std::size_t moji = out.find("Mojikumi `W` is preserved, but its spacing table is not applied");
  EXPECT_NE(moji, std::string::npos);
  EXPECT_EQ(out.find("Mojikumi `W`", moji + 1), std::string::npos);
  EXPECT_EQ(out.find("Mojikumi `Nothing`"), std::string::npos);
  const std::size_t naskh = out.find("Arabic justification policy `Naskh` is preserved");
  EXPECT_NE(naskh, std::string::npos);
  EXPECT_EQ(out.find("Arabic justification policy", naskh + 1), std::string::npos);
  // Kinsoku sorts before Mojikumi: the notes come in byte order.
  EXPECT_LT(out.find("Kinsoku"), moji);
}

TEST(Preflight, MissingGlyphsListTwentyCharactersAndCountTheRest) {
  // 25 distinct characters no installed font draws (supplementary private
  // use), each twice, and a space and a line feed, which are never reported.
  Doc doc;
  std::string text;
  for (int round = 0; round < 2; ++round)
    for (char32_t c = 0x100000; c < 0x100019; ++c) utf8::append(text, c);
  text += " \n";
  doc.text(0, {36, 36, 576, 700}, text);
  const std::string out = preflight(doc);
  const std::size_t at = out.find(R"("kind":"missingGlyphs","message":"Missing glyphs in )");
  ASSERT_NE(at, std::string::npos) << out;
  std::string first20;
  for (char32_t c = 0x100000; c < 0x100014; ++c) {
    if (!first20.empty()) first20 += ' ';
    utf8::append(first20, c);
  }
  const std::size_t end = out.find("\"", at + 48);
  const std::string message = out.substr(at + 37, end - at - 37);
  EXPECT_TRUE(message.ends_with(": " + first20 + " and 5 more")) << message;
  EXPECT_EQ(out.find("missingGlyphs", at + 20), std::string::npos) << "one issue per face";
}

// After a keystroke the check reads the lines the composition took over
// from the last one through what it found there: the issues are those a
// check of the edited document from nothing finds.
TEST(Preflight, AfterAnEditTheMissingGlyphsAreThoseOfTheWholeText) {
  Doc doc;
  std::string text;
  for (int i = 0; i < 120; ++i) text += "A line of plain words that fills the first frame. ";
  text += "\n";
  for (char32_t c = 0x100000; c < 0x100006; ++c) utf8::append(text, c);
  doc::Story& story = doc.text(0, {36, 36, 576, 200}, text);
  doc.thread_on(1, {36, 36, 576, 700}, story);

  std::vector<engine::GroupBuilder> groups{preflight_commands};
  const engine::CommandTable table = engine::build_command_table(groups);
  engine::Engine engine = engine::create_engine(table);
  engine.composition_cache = compose::make_composition_cache();
  engine::add_document_slot(engine, engine::make_document_slot(doc.d, std::nullopt));
  const std::string first = compact(engine::execute_command(engine, "preflight.run", json::Value::empty_object()).value());
  EXPECT_NE(first.find("missingGlyphs"), std::string::npos) << first;

  // A letter typed at the start, then a private-use character there too.
  for (const std::string typed : {"x", "\U000F0010"}) {
    engine::DocumentSlot& slot = engine.slots.front();
    doc::Document edited = *slot.document;
    doc::Story& s = edited.stories[StoryId(story.id)].mut();
    s.text.insert(0, typed);
    s.chars.front().len += typed.size();
    ++s.rev;
    slot.document = std::make_shared<const doc::Document>(edited);
    const std::string again = compact(engine::execute_command(engine, "preflight.run", json::Value::empty_object()).value());
    Doc fresh;
    fresh.d = edited;
    EXPECT_EQ(again, preflight(fresh)) << typed;
  }
}

// The live count checks each new state with a memo of what it found in
// the paragraphs before: after random edits (typing, line feeds, letters
// written right to left, deletions, paragraph formats and character runs
// changed, a style edited), a check with the memo that saw every state
// finds what a check from nothing finds.
TEST(Preflight, WithAMemoAfterRandomEditsTheIssuesAreThoseOfACheckFromNothing) {
  const unsigned seed = 20261229;
  std::mt19937 random(seed);
  auto below = [&](std::size_t n) { return n ? static_cast<std::size_t>(random() % n) : 0; };
  Doc doc;
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += i % 7 == 3 ? "\u0633\u0644\u0627\u0645 words\n" : i % 5 == 1 ? "\n" : "plain words of a line\n";
  text += "end";
  doc::Story& story = doc.text(0, {36, 36, 576, 300}, text);
  doc.thread_on(1, {36, 36, 576, 700}, story);
  story.paras.resize(doc::count_line_feeds(story.text) + 1);
  doc::ParagraphStyle body;
  body.name = "Body";
  doc.d.styles.mut().paragraph.push_back(body);
  doc::CompositeFont mix;
  mix.name = "Qw Mix";
  mix.entries = {{"Base", "", "Source Serif 4"}, {"Kana", "\u3042", "Qw Nowhere Mincho"}};
  doc.d.styles.mut().composite_fonts.push_back(mix);
  doc.text(0, {36, 720, 500, 760}, "another story\nof two paragraphs");
  const StoryId id(story.id);

  static const char* const kTyped[] = {"x", " ", "word ", "\n", "\u0627", "\u05D0\u05D1", "\u3042", "\n\n"};
  static const char* const kMojikumi[] = {"", "W", "Nothing", "None"};
  static const char* const kKinsoku[] = {"", "PushInFirst"};
  static const char* const kJustification[] = {"", "Naskh", "DefaultJustification"};
  static const char* const kFamilies[] = {"Source Serif 4", "Qw Nowhere Sans", "Qw Absent Mono", "CompositeFont/Qw Mix"};
  static const char* const kForms[] = {"", "Final", "Swashed"};
  static const doc::DiacriticPosition kDiacritics[] = {doc::DiacriticPosition::kDefault,
                                                       doc::DiacriticPosition::kLoose, doc::DiacriticPosition::kTight};

  std::vector<engine::GroupBuilder> groups{preflight_commands};
  const engine::CommandTable table = engine::build_command_table(groups);
  engine::Engine engine = engine::create_engine(table);
  engine::add_document_slot(engine, engine::make_document_slot(doc.d, std::nullopt));
  PreflightMemo memo;
  auto text_json = [](const std::vector<doc::PreflightIssue>& issues) {
    return compact(doc::preflight_result_to_value(issues));
  };
  for (int step = 0; step < 400; ++step) {
    doc::Document edited = *engine.slots.front().document;
    doc::Story& s = edited.stories[id].mut();
    auto boundary = [&](std::size_t at) { return utf8::clamp_forward(s.text, std::min(at, s.text.size())); };
    // A third of the edits near the start, where the families are first met.
    const std::size_t at = boundary(below(below(3) ? s.text.size() + 1 : 100));
    const char* what = "";
    switch (below(17)) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4: {
        what = "typed";
        doc::insert_text_at(s, at, kTyped[below(std::size(kTyped))]);
        break;
      }
      case 5:
      case 6: {
        what = "deleted";
        doc::delete_story_range(s, at, boundary(at + 1 + below(30)));
        break;
      }
      case 7:
      case 8: {
        what = "paragraph format";
        doc::ParaFormat& p = s.paras.edit(below(s.paras.size()));
        p.para.mojikumi = kMojikumi[below(std::size(kMojikumi))];
        p.para.kinsoku_type = kKinsoku[below(std::size(kKinsoku))];
        p.para.arabic_justification = kJustification[below(std::size(kJustification))];
        p.style = below(2) ? "Body" : p.style;
        break;
      }
      case 9:
      case 10:
      case 11:
      case 12:
      case 13:
      case 14: {
        what = "character format";
        const std::size_t end = boundary(at + 1 + below(60));
        if (end <= at) break;
        doc::split_char_run_at(s, at);
        doc::split_char_run_at(s, end);
        doc::CharFormat format;
        format.over.font_family = std::string(kFamilies[below(std::size(kFamilies))]);
        format.over.diacritic_position = kDiacritics[below(std::size(kDiacritics))];
        format.over.positional_form = std::string(kForms[below(std::size(kForms))]);
        const Shared<doc::CharFormat> record(format);
        std::uint64_t run_at = 0;
        for (std::size_t r = 0; r < s.chars.size(); ++r) {
          const std::uint64_t len = std::as_const(s.chars)[r].len;
          if (run_at >= at && run_at + len <= end) s.chars[r].format = record;
          run_at += len;
        }
        break;
      }
      case 15: {
        // Now and then every format goes, so that notes and families do too.
        what = "formats cleared";
        if (below(4)) break;
        s.paras.edit_each([](doc::ParaFormat& p) { p = doc::ParaFormat{}; });
        s.chars = {doc::CharRun{s.text.size(), Shared<doc::CharFormat>(doc::CharFormat{})}};
        break;
      }
      default: {
        what = "style";
        doc::ParagraphStyle& style = edited.styles.mut().paragraph.back();
        style.chars.font_family = std::string(kFamilies[below(std::size(kFamilies))]);
        style.para.mojikumi = kMojikumi[below(std::size(kMojikumi))];
        break;
      }
    }
    doc::bump_rev(s);
    ASSERT_TRUE(doc::validate_story(s)) << "seed " << seed << " step " << step << " " << what;
    engine.slots.front().document = std::make_shared<const doc::Document>(edited);
    const std::string with_memo = text_json(run_preflight_checks(engine, 150, &memo));
    engine::Engine fresh = engine::create_engine(table);
    engine::add_document_slot(fresh, engine::make_document_slot(edited, std::nullopt));
    ASSERT_EQ(with_memo, text_json(run_preflight_checks(fresh, 150))) << "seed " << seed << " step " << step << " " << what;
  }
}

TEST(Preflight, OversetCountsCharactersNotBytes) {
  Doc doc;
  std::string text;
  for (int i = 0; i < 300; ++i) text += "été ";
  doc.text(0, {36, 36, 136, 50}, text);
  const std::string out = preflight(doc);
  const std::size_t at = out.find("Overset text: ");
  ASSERT_NE(at, std::string::npos) << out;
  const std::uint64_t n = std::stoull(out.substr(at + 14));
  EXPECT_LE(n, 1200u);  // characters; the bytes would number up to 2100
  EXPECT_GT(n, 1000u);
}

// An overset story is reported on the page its last frame stands on,
// through the groups holding the frame: the right-hand page of a spread
// where the group moves the frame there.
TEST(Preflight, OversetTextIsOnThePageOfTheStorysLastFrame) {
  struct Case {
    const char* name;
    std::size_t spread;
    bool grouped;
    double group_dx;
    std::uint64_t page;
  };
  const Case cases[] = {
      {"first page", 0, false, 0, 0},
      {"left page of the second spread", 1, false, 0, 1},
      {"in a group on the left page", 1, true, 0, 1},
      {"in a group moved onto the right page", 1, true, 700, 2},
  };
  for (const Case& c : cases) {
    Doc doc;
    doc::NewDocumentOptions o;
    o.pages = 3;
    o.facing_pages = true;
    doc.d = doc::new_document(o);
    doc.d.swatches.clear();
    doc.text(c.spread, {100, 36, 200, 50}, std::string(2000, 'x'));
    const ItemId frame{doc.next - 1};
    if (c.grouped) {
      auto& items = doc.d.spreads.at(c.spread).mut().items;
      doc::ItemRef child = items.back();
      items.pop_back();
      doc::Item group = doc.frame({100, 36, 200, 50});
      group.shape = doc::Shape::kGroup;
      group.xf.e = c.group_dx;
      group.content.value = doc::Content::Group{{child}};
      doc.add(c.spread, std::move(group));
    }
    const std::string out = preflight(doc);
    EXPECT_NE(out.find(fmt::format(R"("item":{},"kind":"overset")", frame.value)), std::string::npos)
        << c.name << ": " << out;
    EXPECT_NE(out.find(fmt::format(R"("page":{},"severity":"error")", c.page)), std::string::npos)
        << c.name << ": " << out;
  }
}

}  // namespace
}  // namespace qw::commands
