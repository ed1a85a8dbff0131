/*
 * Checks editing helpers by calling them directly, with no command run around them: arrowhead
 * parameters read from JSON, the choice between endpoint pairs, word correction and the making of
 * a text frame. The first three work on plain values. The frame test keeps one document through
 * three calls, so its order matters: the two refused calls come before the one that adds an item.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "doc_fixture.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/paint_json.hpp"
#include "qw/engine/edit_routines.hpp"

namespace qw::engine {
namespace {

// An arrowhead parameter is read by the record codec (read_record_param):
// a name of the twelve kinds, or the object form {"name": null}.
TEST(EditRoutines, ArrowheadNames) {
  auto read_arrowhead = [](const json::Value& v) { return json::read_from_value<doc::Arrowhead>(json::Value(v)); };
  EXPECT_EQ(read_arrowhead(json::Value("barbed")).value(), doc::Arrowhead::kBarbed);
  EXPECT_EQ(read_arrowhead(json::Value::object({{"bar", nullptr}})).value(), doc::Arrowhead::kBar);
  auto upper = read_arrowhead(json::Value("Bar"));
  ASSERT_FALSE(upper);
  EXPECT_NE(upper.error().message.find("unknown variant `Bar`"), std::string::npos);
  EXPECT_NE(upper.error().message.find("squareSolid"), std::string::npos);
  // Null, a bool, a number and an array are refused alike, even though the array holds a valid
  // name.
  for (const json::Value& v : {json::Value(), json::Value(true), json::Value(3), json::Value::array({"bar"})}) {
    auto r = read_arrowhead(v);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("expected string or map"), std::string::npos) << r.error().message;
  }
}

TEST(EditRoutines, ClosestEndpointPair) {
  EXPECT_FALSE(closest_endpoint_pair({}));
  // Both pairs lie 5 apart, so the differing flags tell which of two equals was returned.
  std::vector<EndpointCandidate> tie = {{{0, 0}, {3, 4}, true, false}, {{0, 0}, {4, 3}, false, true}};
  EXPECT_TRUE(closest_endpoint_pair(tie)->reverse_first);
  // The first pair has a NaN distance and both flags set, the second a distance of 10 and neither.
  // A false flag thus means NaN did not win by coming first.
  std::vector<EndpointCandidate> nan_first = {{{NAN, 0}, {0, 0}, true, true}, {{0, 0}, {10, 0}, false, false}};
  EXPECT_FALSE(closest_endpoint_pair(nan_first)->reverse_first);
}

TEST(EditRoutines, AutocorrectKeepsTypedCapital) {
  Prefs p = make_default_prefs();
  EXPECT_EQ(autocorrect_word(p, "teh"), std::optional<std::string>("the"));
  EXPECT_EQ(autocorrect_word(p, "Teh"), std::optional<std::string>("The"));
  // Only the first capital survives: "TEH" becomes "The", not "THE".
  EXPECT_EQ(autocorrect_word(p, "TEH"), std::optional<std::string>("The"));
  EXPECT_EQ(autocorrect_word(p, "alot"), std::optional<std::string>("a lot"));
  EXPECT_FALSE(autocorrect_word(p, "the"));
  // One letter may grow into two, as the German sharp s has "SS" for its capital.
  EXPECT_EQ(capitalize_first_letter(U'\u00DF', "x"), "SSx");
  EXPECT_EQ(capitalize_first_letter(U'a', "bc"), "Abc");
}

TEST(EditRoutines, ThreadFrameNeedsAnUnlockedVisibleLayer) {
  doc::Document d = doc::new_document({});
  std::uint64_t layer = d.layers.front().id.value;
  auto no_rect = create_thread_frame(d, layer, std::nullopt, doc::SpreadRef::doc(0));
  ASSERT_FALSE(no_rect);
  EXPECT_EQ(no_rect.error().display(), "invalid parameters for `text.thread`: give two of from, to and rect");

  d.layers.front().visible = false;
  // Counted before the refused call, to show that a refusal adds no item.
  std::size_t before = d.spreads[0]->items.size();
  auto hidden = create_thread_frame(d, layer, Box{0, 0, 100, 100}, doc::SpreadRef::doc(0));
  ASSERT_FALSE(hidden);
  EXPECT_EQ(hidden.error().display(), "invalid parameters for `text.thread`: the active layer is locked or hidden");
  EXPECT_EQ(d.spreads[0]->items.size(), before);

  d.layers.front().visible = true;
  auto made = create_thread_frame(d, layer, Box{0, 0, 100, 100}, doc::SpreadRef::doc(0));
  ASSERT_TRUE(made) << made.error().display();
  EXPECT_EQ(d.spreads[0]->items.size(), before + 1);
}

}  // namespace
}  // namespace qw::engine
