// Reading document.json's text with each spread read into its records on
// the thread that parsed it, and each story read ahead from its bytes,
// gives the document, or the error, that parsing the whole text and
// reading its tree gives, whatever the text holds.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "qw/base/json.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/document_json_split.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/anchored.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::doc {
namespace {

// Sixty spreads, every other one with picture frames, a text frame and a
// group of two frames, and the others empty (each too close behind the one
// before to be read ahead, so the spreads after them are read in turn), long
// enough to be parsed on threads.
const std::string& long_document_text() {
  static const std::string text = [] {
    NewDocumentOptions o;
    o.pages = 60;
    o.facing_pages = false;
    Document d = new_document(o);
    const LayerId layer = d.layers.front().id;
    for (std::size_t s = 0; s < d.spreads.size(); s += 2) {
      for (int k = 0; k < 24; ++k) {
        Item frame = new_item(ItemId(++d.next_id), layer, Shape::kRectangle,
                              geom::make_rect_path({36.0 + k, 40.0 + 30 * k}, {300.0 + k, 60.0 + 30 * k}));
        EXPECT_TRUE(add_item_to_spread(d, SpreadRef::doc(s), std::move(frame)));
      }
      EXPECT_TRUE(create_text_frame_with_story(d, SpreadRef::doc(s), {36, 500}, {300, 700}, layer,
                                               "Spread " + std::to_string(s), default_para_format()));
      Item group = new_item(ItemId(++d.next_id), layer, Shape::kGroup, {});
      Content::Group members;
      for (int k = 0; k < 2; ++k)
        members.items.push_back(ItemRef(new_item(ItemId(++d.next_id), layer, Shape::kOval,
                                                 geom::make_rect_path({400.0, 40.0 + 50 * k}, {440.0, 80.0 + 50 * k}))));
      group.content.value = std::move(members);
      EXPECT_TRUE(add_item_to_spread(d, SpreadRef::doc(s), std::move(group)));
    }
    return document_to_json_pretty(d).value();
  }();
  return text;
}

// The text with the n-th occurrence of `what` (from 0) replaced.
std::string replaced(std::string text, std::string_view what, std::size_t n, std::string_view with) {
  std::size_t at = text.find(what);
  for (; n > 0 && at != std::string::npos; --n) at = text.find(what, at + 1);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

// The text read apart gives what parsing it whole and reading its tree
// gives: the same document, or the same error.
void expect_the_whole_reading(const std::string& text, const char* what) {
  auto whole = [&]() -> Result<Document, DocumentTextError> {
    auto tree = json::parse(text);
    if (!tree) return std::unexpected(DocumentTextError{DocumentTextError::Kind::kSyntax, tree.error().message});
    return read_document_value(std::move(*tree), "document.json", text.size());
  }();
  auto apart = read_document_text(text, "document.json");
  ASSERT_EQ(whole.has_value(), apart.has_value()) << what << ": " << (whole ? apart : whole).error().message;
  if (whole) {
    EXPECT_TRUE(*whole == *apart) << what;
  } else {
    EXPECT_EQ(whole.error().kind, apart.error().kind) << what;
    EXPECT_EQ(whole.error().message, apart.error().message) << what;
  }
}

TEST(DocumentTextRead, SpreadsReadOnTheirThreadsGiveTheWholeReading) {
  const std::string& text = long_document_text();
  ASSERT_GE(text.size(), json::kThreadsFromBytes);
  const std::string first_spread = "\n    {\n      \"id\": ";
  const std::string options = "\"options\": {";
  const struct Case {
    std::string text;
    const char* what;
  } cases[] = {
      {text, "written layout"},
      // An old file's vertical text frame marks its story vertical.
      {replaced(text, options, 20, "\"options\": {\"vertical\": true, "), "a vertical frame in a spread"},
      {replaced(text, "\"allowShuffle\"", 33, "\"allowShuffle\" tru"), "a syntax fault in a spread"},
      {replaced(text, first_spread, 21, first_spread + "\"x\" + "), "a syntax fault at a spread's id"},
      {replaced(text, "\"allowShuffle\": true", 17, "\"allowShuffle\": 3"), "a spread read ahead that does not read"},
      {replaced(text, "\"allowShuffle\": true", 2, "\"allowShuffle\": 3"), "a spread read in turn that does not read"},
      {replaced(text, "\"allowShuffle\": true", 59, "\"allowShuffle\": 3"), "the last spread does not read"},
      {replaced(text, "\"nextId\": ", 0, "\"nextId\": -"), "a fault outside the spreads"},
      {replaced(text, "\n  \"parents\": [", 0, "\n  \"spreads\": [],\n  \"parents\": ["), "the spreads given twice"},
      {replaced(text, "\n  \"spreads\": [", 0, "\n  \"older\": ["), "the list under another name"},
      {replaced(text, "\n  \"spreads\": [", 0, "\n  \"spreads\": [\n  ],\n  \"x\": ["), "a list before the spreads"},
      {"[" + text + "]", "the document inside a list"},
      // What a spread read from its bytes could read otherwise than its
      // tree: the spread is left to the tree.
      {replaced(text, "\"hidden\": false", 40, "\"hidden\": true, \"hidden\": false"), "a story before the others"},
      {replaced(text, "\"locked\": false", 41, "\"locked\": false, \"hidden\": 7"), "a key twice, the later not read"},
      {replaced(text, "\"opacity\": 1.0", 42, "\"opacity\": 1"), "an integer for a float"},
      {replaced(text, "\"opacity\": 1.0", 43, "\"opacity\": 3.4028235e38"), "the largest float"},
      {replaced(text, "\"opacity\": 1.0", 44, "\"opacity\": 3.5e38"), "a float past the largest"},
      {replaced(text, "\"blend\": \"Normal\"", 45, "\"blend\": \"Normal\", \"later\": [{\"a\": [1, null]}]"),
       "a member of a later version"},
      {replaced(text, "\"content\": {", 46, "\"content\": {\"later\": 1, "), "content whose type is not first"},
      {replaced(text, "\"content\": {", 47, "\"content\": {\"type\": \"graphic\", "), "content typed twice"},
      {replaced(text, options, 22, "\"options\": {\"vert\\u0069cal\": true, "), "a vertical frame's key escaped"},
      {replaced(text, "\"hidden\": false", 48, "\"hidden\": false, \"n\xff\": 1"), "a key that is not UTF-8"},
      {replaced(text, "\"hidden\": false", 49, "\"hidden\": false, \"deep\": " + std::string(130, '[') +
                                                    std::string(130, ']')),
       "nesting past the reader's bound"},
      {replaced(text, "\"shape\": \"oval\"", 3, "\"shape\": \"oval\", \"id\": 9"), "a grouped item's id twice"},
      {text.substr(0, text.size() / 2), "a text cut short"},
  };
  for (const Case& c : cases) expect_the_whole_reading(c.text, c.what);
  // The written document reads back; the vertical frame's story is marked.
  auto written = read_document_text(cases[0].text, "document.json");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->spreads.size(), 60u);
  auto vertical = read_document_text(cases[1].text, "document.json");
  ASSERT_TRUE(vertical);
  int marked = 0;
  for (const auto& [id, story] : vertical->stories) marked += story->vertical;
  EXPECT_EQ(marked, 1);
  std::size_t groups = 0;
  for (const SpreadHandle& spread : written->spreads)
    for (const ItemRef& item : spread->items) groups += item->is_group() && item->content.group()->items.size() == 2;
  EXPECT_EQ(groups, 30u);
}

}  // namespace
}  // namespace qw::doc

namespace qw::doc {
namespace {

// One page whose frame shows a story of four thousand anchored text frames,
// each showing a caption story of its own, in the stored layout (a member
// a line, compact within): long enough to be parsed on threads, its stories
// read from their bytes.
const std::string& anchored_document_text() {
  static const std::string text = [] {
    Document d = new_document({});
    const LayerId layer = d.layers.front().id;
    auto made = create_text_frame_with_story(d, SpreadRef::doc(0), {36, 36}, {576, 756}, layer, "Figures ",
                                             default_para_format());
    EXPECT_TRUE(made);
    Story& main = d.stories.at(made->second).mut();
    for (int i = 0; i < 4000; ++i) {
      const StoryId caption{++d.next_id};
      Item frame = new_item(ItemId(++d.next_id), layer, Shape::kRectangle,
                            geom::make_rect_path({0, 0}, {100.0 + i % 7, 20}));
      frame.content.value = TextFrame{caption, {}};
      Story c = new_story(caption.value);
      insert_text_at(c, 0, "Caption " + std::to_string(i));
      c.frames.push_back(frame.id.value);
      d.stories.insert_or_assign(caption, StoryRef(std::move(c)));
      insert_anchored_object(main, main.text.size(), AnchoredObject{std::move(frame), {}});
    }
    json::Writer w(json::Style::outline);
    json::write(w, d);
    return std::move(w).finish().value();
  }();
  return text;
}

// The stories read from their bytes give the document, or the error, of
// the whole reading: the story of the anchored frames and the captions
// after it, whatever they hold.
TEST(DocumentTextRead, StoriesReadFromTheirBytesGiveTheWholeReading) {
  const std::string& text = anchored_document_text();
  ASSERT_GE(text.size(), json::kThreadsFromBytes);
  const std::string caption = "\"text\":\"Caption ";
  const struct Case {
    std::string text;
    const char* what;
  } cases[] = {
      {text, "written layout"},
      {replaced(text, caption, 3000, "\"text\":7,\"x\":\"Caption "), "a caption that does not read"},
      {replaced(text, "\"shape\":\"rectangle\"", 2500, "\"shape\":\"rectangle\",\"shape\":3"),
       "an anchored frame that does not read"},
      {replaced(text, caption, 2000, "\"text\" \"Caption "), "a syntax fault in a caption"},
      {replaced(text, "\"options\":{", 1500, "\"options\":{\"vertical\":true,"),
       "an old file's vertical anchored frame"},
      {replaced(text, "\n    \"", 3500, "\n    \"0"), "a story's key with a leading zero"},
      {replaced(text, "\n    \"", 3600, "\n    \"9"), "a story under another key"},
      {replaced(text, "\n  \"stories\": {", 0, "\n  \"stories\": {\n    \"5\": {\"id\":5},"), "a story before the others"},
      {replaced(text, "\n  \"styles\"", 0, "\n  \"stories\": {},\n  \"styles\""), "the stories given twice"},
      {text.substr(0, text.size() * 3 / 4), "a text cut short in the captions"},
  };
  for (const Case& c : cases) expect_the_whole_reading(c.text, c.what);
  auto written = read_document_text(cases[0].text, "document.json");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->stories.size(), 4001u);
  auto vertical = read_document_text(cases[4].text, "document.json");
  ASSERT_TRUE(vertical);
  int marked = 0;
  for (const auto& [id, story] : vertical->stories) marked += story->vertical;
  EXPECT_EQ(marked, 1);
}

}  // namespace
}  // namespace qw::doc
