// The colour actions against the real engine: what the last colour and the
// last gradient resolve to, the gradient made on the side in front, the
// swap and default commands for objects and for text, and the proxy's
// front side.
#include <gtest/gtest.h>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/widgets/colour_actions.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {
namespace {

using json::Value;

// The colour ids answered as the program's action families answer them.
void answer_colour_actions(AppState& state) {
  // The lambda captures nothing and works on the state it is handed, so the same hook can serve
  // the fixture's state and the second, empty one built in a later test.
  state.services.try_interface_command = [](AppState& s, std::string_view id, const json::Value& params) {
    return run_colour_action(s, id, params);
  };
}

// Each test starts with a new document holding one graphic frame, already selected, so colour
// commands have a target. The helpers read the document through the engine's active slot and need
// one to be open.
class ColourActions : public ::testing::Test {
 protected:
  void SetUp() override {
    state = new_app_state(tools::make_engine(), {});
    answer_colour_actions(state);
    run("file.new", Value::empty_object());
    frame = id_of(run("frame.create", Value::object({{"rect", Value::array({10, 10, 110, 60})}, {"content", "graphic"}})));
    run("selection.set", Value::object({{"ids", Value::array({frame})}}));
    // Recording starts last, so the setup commands stay out of the lists that tests compare
    // exactly. commands() dereferences this record and needs it to exist.
    state.command_record.emplace();
  }
  // A failure is reported but does not stop the test; the caller then gets a default Value. Pass
  // must = false where failure is acceptable.
  Value run(std::string_view id, Value params, bool must = true) {
    auto r = run_command_from_gui(state, id, std::move(params));
    if (must) {
      EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error());
    }
    return r ? *r : Value();
  }
  // Accepts a number or a string with one leading character, so both 42 and "u42" give 42.
  // Anything else gives 0.
  static std::uint64_t id_of(const Value& created) {
    const Value& id = created["id"];
    if (auto n = id.get_f64()) return static_cast<std::uint64_t>(*n);
    if (auto s = id.get_string()) return std::stoull(std::string(s->substr(1)));
    return 0;
  }
  // Looks the frame up afresh on each call, so a check after a command sees the current document.
  // It reads the setup frame, whatever is selected.
  const doc::Item& item() {
    const doc::Document& d = *engine::active_slot(state.engine)->document;
    return **doc::item_by_id(d, ItemId{frame});
  }
  // The pointer refers into the document's own list, so don't keep it across commands that change
  // swatches. Null means no such name.
  const color::Swatch* swatch(std::string_view name) {
    for (const color::Swatch& s : engine::active_slot(state.engine)->document->swatches)
      if (s.name == name) return &s;
    return nullptr;
  }
  std::vector<std::string> commands() const {
    std::vector<std::string> ids;
    for (const CommandCallRecord& c : *state.command_record) ids.push_back(c.id);
    return ids;
  }

  AppState state;
  std::uint64_t frame = 0;
};

TEST_F(ColourActions, ApplyColorUsesTheRememberedSwatchWhileItExists) {
  run("swatch.create", Value::object({{"name", "Brand"}, {"color", "#3366cc"}}));
  run("object.fill", Value::object({{"swatch", "[None]"}}));
  state.transients.last_color = "Brand";
  run("color.applyColor", Value::empty_object());
  EXPECT_EQ(item().fill->swatch, "Brand");

  // Deleted: black instead.
  run("swatch.delete", Value::object({{"name", "Brand"}}), false);
  // Clearing the fill again means the black checked below has to come from the colour command, not
  // from what the deletion left behind.
  run("object.fill", Value::object({{"swatch", "[None]"}}));
  run("color.applyColor", Value::empty_object());
  EXPECT_EQ(item().fill->swatch, "[Black]");

  // The stroke in front takes it.
  run("color.toggleFillStroke", Value::empty_object());
  run("color.applyColor", Value::empty_object());
  EXPECT_EQ(item().stroke->swatch, "[Black]");
  run("color.applyNone", Value::empty_object());
  EXPECT_EQ(item().stroke->swatch, "[None]");
}

TEST_F(ColourActions, ANewGradientOnTheStrokeLeavesTheFill) {
  run("object.fill", Value::object({{"swatch", "[Black]"}}));
  state.transients.stroke_front = true;
  Value made = run("color.applyGradient", Value::empty_object());
  const std::string name(made["swatch"].get_string().value_or(""));
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(item().stroke->swatch, name);
  EXPECT_EQ(item().fill->swatch, "[Black]");
  EXPECT_EQ(state.transients.last_gradient, name);
  // One command: nothing can fail half way with the fill replaced.
  EXPECT_EQ(commands(), (std::vector<std::string>{"object.fill", "object.gradient", "color.applyGradient"}));

  // With a gradient in the document, the remembered one is applied again.
  state.transients.stroke_front = false;
  run("color.applyGradient", Value::empty_object());
  EXPECT_EQ(item().fill->swatch, name);
}

TEST_F(ColourActions, GradientChoiceAndItsErrors) {
  // A remembered name that is now a plain colour: the first gradient of the list.
  run("color.applyGradient", Value::empty_object());
  // Copied by value, because the fill is cleared and refilled before the name is compared again.
  const std::string first = item().fill->swatch;
  ASSERT_NE(swatch(first), nullptr);
  run("swatch.create", Value::object({{"name", "Plain"}, {"color", "#ff0000"}}));
  // "Plain" exists in the document, so finding the name is not enough: the remembered swatch must
  // also be a gradient.
  state.transients.last_gradient = "Plain";
  run("object.fill", Value::object({{"swatch", "[None]"}}));
  run("color.applyGradient", Value::empty_object());
  EXPECT_EQ(item().fill->swatch, first);

  // No document.
  AppState empty = new_app_state(tools::make_engine(), {});  // nothing open
  answer_colour_actions(empty);
  EXPECT_EQ(run_command_from_gui(empty, "color.applyGradient", Value::empty_object()).error(), "no document");
}

TEST_F(ColourActions, TextFramesWithFormattingOnText) {
  const std::uint64_t text_frame =
      id_of(run("frame.create", Value::object({{"rect", Value::array({200, 10, 300, 60})},
                                               {"content", "text"},
                                               {"text", "Hello"}})));
  run("selection.set", Value::object({{"ids", Value::array({text_frame})}}));
  EXPECT_EQ(*set_formatting_affects_text(state, Value::object({{"on", true}})), Value::object({{"on", true}}));
  // Drops the frame creation and selection from the record, so the positions below count from the
  // first colour command.
  state.command_record->clear();
  // Called directly because failure is expected here; run() would report it as a test failure.
  auto r = run_command_from_gui(state, "color.applyGradient", Value::empty_object());
  EXPECT_EQ(r.error(), "no gradient to apply yet: make one in the Gradient panel");
  run("color.defaultFillStroke", Value::empty_object());
  run("color.swapFillStroke", Value::empty_object());
  // A command issued by an action is recorded before the action itself, so type.char precedes
  // color.defaultFillStroke. The failed gradient call is recorded too, with nothing before it.
  const std::vector<std::string> expected{"color.applyGradient", "type.char", "color.defaultFillStroke",
                                          "type.swapFillStroke", "color.swapFillStroke"};
  EXPECT_EQ(commands(), expected);
  // Entry 1 is the type.char sent by the default command. Text gets a black fill and no stroke,
  // the reverse of the object default tested below.
  EXPECT_EQ((*state.command_record)[1].params,
            Value::object({{"fill", "[Black]"}, {"fillTint", 1.0}, {"stroke", "[None]"}, {"strokeTint", 1.0}}));
  // With no "on" parameter the setting flips, here from true to false.
  EXPECT_EQ(*set_formatting_affects_text(state, Value::empty_object()), Value::object({{"on", false}}));
}

TEST_F(ColourActions, ObjectsSwapAndDefaultAndTheFrontToggles) {
  run("object.fill", Value::object({{"swatch", "[Black]"}}));
  run("color.swapFillStroke", Value::empty_object());
  EXPECT_EQ(item().stroke->swatch, "[Black]");
  EXPECT_EQ(item().fill->swatch, "[None]");
  // After the swap the fill is [None], so it is set to black again to give the default command
  // something to clear.
  run("object.fill", Value::object({{"swatch", "[Black]"}}));
  run("color.defaultFillStroke", Value::empty_object());
  EXPECT_EQ(item().fill->swatch, "[None]");
  EXPECT_EQ(item().stroke->swatch, "[Black]");
  // The toggle returns the new state: the fill starts in front, so the first call gives true and
  // the second restores false.
  EXPECT_EQ(run("color.toggleFillStroke", Value::empty_object()), Value::object({{"strokeFront", true}}));
  EXPECT_EQ(run("color.toggleFillStroke", Value::empty_object()), Value::object({{"strokeFront", false}}));
}

}  // namespace
}  // namespace qw::desktop
