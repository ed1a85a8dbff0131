// "preflight.run": each check on a small document, the thresholds and the
// counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "qw/base/utf8.hpp"
#include "qw/commands/output/preflight.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/geom/shapes.hpp"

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

const std::vector<std::uint8_t> kPng{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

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
  for (std::string_view head : {"%PDF-1.7\n", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"}) {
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

TEST(Preflight, LinkedFileGoneIsMissing) {
  // The copy read at placing is still in the document; the file is not.
  const std::filesystem::path here = std::filesystem::temp_directory_path() / "qw_preflight_link.png";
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
  doc::Item second = doc.frame({36, 36, 576, 700});
  doc::TextFrame tf;
  tf.story = StoryId(story.id);
  tf.options = doc::default_text_frame_options();
  second.content.value = tf;
  story.frames.push_back(second.id.value);
  doc.add(1, std::move(second));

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

}  // namespace
}  // namespace qw::commands
