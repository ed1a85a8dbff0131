// QR codes: the payload of each kind, the code's place and size, filling
// a frame, re-encoding a code, and the refused calls.
#include "qw/doc/bounds.hpp"
#include "qw/geom/qr.hpp"
#include "special_test_support.hpp"

namespace qw::commands {
namespace {

using testing::box_text;
using testing::expect_refused_unchanged;
using testing::Fixture;
using testing::id_of;
using testing::special_context;

TEST(QrCode, PayloadByType) {
  struct Case {
    const char* params;
    const char* payload;
  };
  // The rows pin these rules: without a type the content is taken as a link; outer spaces are
  // trimmed from links and numbers; a backslash goes before each backslash, semicolon, comma and
  // colon in the email and contact fields. An email writes all its fields even when empty, while a
  // contact leaves out blank ones and has a fixed field order, whatever the order of the
  // parameters.
  const Case cases[] = {
      {R"({"content":"  https://example.org  "})", "https://example.org"},
      {R"({"type":"text","content":"hello world"})", "hello world"},
      {R"({"type":"sms","number":" 123 ","message":"hi"})", "SMSTO:123:hi"},
      {R"({"type":"sms","number":"123"})", "SMSTO:123:"},
      {R"({"type":"email","to":"a;b"})", "MATMSG:TO:a\\;b;SUB:;BODY:;;"},
      {R"({"type":"email","to":"x@y.z","subject":"a:b","body":"c\\d,e"})",
       "MATMSG:TO:x@y.z;SUB:a\\:b;BODY:c\\\\d\\,e;;"},
      {R"({"type":"vcard","name":"Doe, Jane","phone":"1","org":""})", "MECARD:N:Doe\\, Jane;TEL:1;;"},
      {R"({"type":"vcard","name":"Doe","org":"   "})", "MECARD:N:Doe;;"},
      {R"({"type":"vcard","name":"A","url":"u","email":"e","phone":"p","org":"o"})",
       "MECARD:N:A;ORG:o;TEL:p;EMAIL:e;URL:u;;"},
  };
  for (const Case& c : cases) {
    Fixture f(special_context());
    auto params = json::parse(c.params).value();
    // The rectangle is added here so that the rows hold only what shapes the payload.
    params.as_object()->set("rect", json::Value::array({0, 0, 100, 100}));
    const std::string out = f.run("object.qrCode", json::to_compact(params).value());
    auto v = json::parse(out);
    ASSERT_TRUE(v) << c.params << " " << out;
    // The answer returns the encoded payload, not the parameters it was built from.
    EXPECT_EQ(std::string((*v)["content"].get_string().value_or("")), c.payload) << c.params;
    EXPECT_EQ(f.item(id_of(out)).extras->alt_text, std::string("QR code: ") + c.payload) << c.params;
  }
  // A link or a text needs its content; a code of nothing is not made.
  for (const char* params : {R"({"rect":[0,0,100,100]})", R"({"type":"text","content":null,"rect":[0,0,100,100]})"}) {
    // A null content counts as a missing one, just like a call without the key.
    Fixture f(special_context());
    testing::expect_refused_unchanged(f, "object.qrCode", params,
                                      "invalid parameters for `object.qrCode`: missing `content`");
  }
}

TEST(QrCode, NewCodeIsASquareCentredInTheRectangle) {
  Fixture f(special_context());
  // An older object, there to show that the new code is placed on top of the stack.
  const ItemId below = f.rect({300, 300, 310, 310});
  const std::string out = f.run("object.qrCode", R"({"content":"hello","rect":[0,0,100,40]})");
  const ItemId code = id_of(out);
  EXPECT_EQ(out, fmt::format(R"({{"content":"hello","id":{}}})", code.value));
  const auto& items = f.doc().spreads.front()->items;
  EXPECT_EQ(items.back()->id, code);
  EXPECT_EQ(items.front()->id, below);
  const doc::Item& item = f.item(code);
  EXPECT_EQ(item.shape, doc::Shape::kPath);
  EXPECT_EQ(item.fill->swatch, "[Black]");
  // The number of modules along one side, taken from the encoder so that the test doesn't depend
  // on which symbol size it picks.
  const int n = geom::encode_qr_symbol("hello")->size;
  // The square has the shorter side, 40, and leaves two empty modules on each side, hence n + 4.
  // With n = 21 a module is 40 / 25 = 1.6 wide.
  const double m = 40.0 / (n + 4);
  // Finder patterns fill three corners of a QR symbol, so the box of the dark modules spans all n
  // of them. The square runs from x = 30 to 70, centred in 100; with n = 21 the box runs from 33.2
  // to 66.8.
  const Box b = doc::path_box(item.path);
  EXPECT_NEAR(b.x0, 30 + 2 * m, 1e-9);
  EXPECT_NEAR(b.y0, 2 * m, 1e-9);
  EXPECT_NEAR(b.x1, 70 - 2 * m, 1e-9);
  EXPECT_NEAR(b.y1, 40 - 2 * m, 1e-9);
  EXPECT_EQ(f.selection(), std::vector<std::uint64_t>{code.value});

  // A rectangle given corner to corner the other way is the same square.
  const ItemId flipped = id_of(f.run("object.qrCode", R"({"content":"hello","rect":[100,40,0,0]})"));
  EXPECT_EQ(box_text(doc::path_box(f.item(flipped).path)), box_text(b));
}

TEST(QrCode, FillsAFrameAndReencodesACode) {
  Fixture f(special_context());
  const ItemId frame = f.rect({10, 10, 110, 110});
  f.run("selection.set", fmt::format(R"({{"ids":[{}]}})", frame.value));
  f.slot().selection.items = {frame.value};
  // The id in the answer is that of the frame, not of the code placed inside it.
  EXPECT_EQ(f.run("object.qrCode", R"({"content":"one"})"), fmt::format(R"({{"content":"one","id":{}}})", frame.value));
  const auto* group = f.item(frame).content.group();
  ASSERT_TRUE(group);
  ASSERT_EQ(group->items.size(), 1u);
  EXPECT_EQ(group->items[0]->extras->alt_text, "QR code: one");
  // The frame now holds a code, which is replaced and not joined by a second one.
  f.run("object.qrCode", R"({"content":"two"})");
  ASSERT_EQ(f.item(frame).content.group()->items.size(), 1u);
  EXPECT_EQ(f.item(frame).content.group()->items[0]->extras->alt_text, "QR code: two");

  // The given rectangle wins over the frame that is still selected. The new code is then the
  // selection, which the call without rect below relies on.
  const ItemId code = id_of(f.run("object.qrCode", R"({"content":"first","rect":[200,200,300,300]})"));
  // A shift that no fresh code would have, so a re-encoding that made a new item or reset the
  // transform would show.
  f.edit([&](doc::Document& d) { doc::item_by_id_mut(d, code)->xf = Transform{1, 0, 0, 1, 5, 7}; });
  // Measured in the code's own coordinates, so the shift plays no part in comparing the boxes.
  const Box before = doc::path_box(f.item(code).path);
  EXPECT_EQ(f.run("object.qrCode", R"({"content":"second"})"), fmt::format(R"({{"content":"second","id":{}}})", code.value));
  const doc::Item& again = f.item(code);
  EXPECT_EQ(again.extras->alt_text, "QR code: second");
  EXPECT_EQ(again.xf, (Transform{1, 0, 0, 1, 5, 7}));
  const Box after = doc::path_box(again.path);
  EXPECT_NEAR(after.center().x, before.center().x, 1e-9);
  EXPECT_NEAR(after.center().y, before.center().y, 1e-9);
  // Same module count: the code keeps its size.
  EXPECT_NEAR(after.width(), before.width(), 1e-9);
}

// A frame's pasted content is replaced as a deletion takes it: a text frame
// inside leaves its story (which goes with its only frame), where the story
// named a frame the document no longer held and the saved file did not
// open. A flex container's children are its layout: it is refused.
TEST(QrCode, PastedContentGoesAsADeletionTakesIt) {
  Fixture f(special_context());
  const ItemId frame = f.rect({10, 10, 110, 110});
  const ItemId text = f.rect({20, 20, 60, 60}, "text");
  // Read now, because the frame is to be gone when the story is looked for.
  const StoryId story = f.item(text).content.text()->story;
  f.edit([&](doc::Document& d) {
    std::vector<doc::ItemRef>& items = d.spreads[0].mut().items;
    const auto at = std::ranges::find_if(items, [&](const doc::ItemRef& i) { return i->id == text; });
    // The reference is copied before the erase, which makes the iterator invalid.
    doc::ItemRef moved = *at;
    items.erase(at);
    doc::item_by_id_mut(d, frame)->content.value = doc::Content::Group{{std::move(moved)}};
  });
  f.slot().selection.items = {frame.value};
  EXPECT_EQ(f.run("object.qrCode", R"({"content":"x"})"), fmt::format(R"({{"content":"x","id":{}}})", frame.value));
  // Both the nested text frame and its story must be gone, since no other frame showed that story.
  EXPECT_FALSE(doc::item_by_id(f.doc(), text));
  EXPECT_FALSE(doc::story_by_id(f.doc(), story));
  // Each frame listed by a remaining story must still exist in the document.
  for (const auto& [id, s] : f.doc().stories)
    for (std::uint64_t listed : s->frames) EXPECT_TRUE(doc::item_by_id(f.doc(), ItemId{listed})) << listed;

  const ItemId container = f.rect({200, 200, 300, 300});
  f.edit([&](doc::Document& d) {
    doc::Item* c = doc::item_by_id_mut(d, container);
    c->content.value = doc::Content::Group{};
    // The group has no children, so only the flex layout tells this frame from one that may be
    // filled.
    c->extras.mut().flex = doc::FlexLayout{};
  });
  f.slot().selection.items = {container.value};
  expect_refused_unchanged(f, "object.qrCode", R"({"content":"x"})",
                           "invalid parameters for `object.qrCode`: select an empty frame, a QR code, or give `rect`");
}

TEST(QrCode, RefusedCalls) {
  Fixture f(special_context());
  const std::string p = "invalid parameters for `object.qrCode`: ";
  const std::string rect = R"("rect":[0,0,100,100])";
  expect_refused_unchanged(f, "object.qrCode", "{" + rect + R"(,"type":7,"content":"x"})", p + "`type` must be a string");
  // Type names are case-sensitive. No rectangle is given either, so the type is judged before the
  // place.
  expect_refused_unchanged(f, "object.qrCode", R"({"type":"URL","content":"x"})",
                           p + "unknown type `URL` (url, text, sms, email, vcard)");
  // Spaces alone are trimmed to nothing, which has its own message, apart from that for a missing
  // content.
  expect_refused_unchanged(f, "object.qrCode", "{" + rect + R"(,"content":"   "})", p + "nothing to encode");
  expect_refused_unchanged(f, "object.qrCode", "{" + rect + R"(,"content":"x","color":"Nope"})",
                           p + "`color`: no swatch `Nope`");
  // The largest QR symbol holds 2953 bytes, so 5000 can't fit at any size.
  expect_refused_unchanged(f, "object.qrCode", "{" + rect + R"(,"content":")" + std::string(5000, 'x') + "\"}",
                           p + "too much content for a QR code");
  // With a height of 0 the square would have no side to divide into modules.
  expect_refused_unchanged(f, "object.qrCode", R"({"content":"x","rect":[0,0,100,0]})",
                           p + "`rect` must have a width and a height");
  // Nothing has been made in this document yet, so there is no selected frame to fall back on.
  expect_refused_unchanged(f, "object.qrCode", R"({"content":"x"})", p + "give `rect` or select a frame");
  const ItemId text = f.rect({0, 0, 50, 50}, "text");
  f.slot().selection.items = {text.value};
  expect_refused_unchanged(f, "object.qrCode", R"({"content":"x"})",
                           p + "select an empty frame, a QR code, or give `rect`");
  // The selection can name an id that the document doesn't hold, and the command has to answer for
  // it.
  f.slot().selection.items = {4242};
  expect_refused_unchanged(f, "object.qrCode", R"({"content":"x"})", p + "no such object");

  // A colour that is not a string is refused by name.
  expect_refused_unchanged(f, "object.qrCode", "{" + rect + R"(,"content":"x","color":3})", p + "`color` must be a string");
}

}  // namespace
}  // namespace qw::commands
