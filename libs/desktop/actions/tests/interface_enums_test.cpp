// The interface's enumerations as ui.json and the docking records write
// and read them, and the repair of stored docking entries before a state
// file is read.
#include <gtest/gtest.h>

#include "qw/base/json_codec.hpp"
#include "qw/desktop/shell/dock_records_json.hpp"
#include "qw/desktop/shell/ui_state_json.hpp"
#include "qw/geom/units.hpp"

namespace qw::desktop {
namespace {

// The result is unwrapped without a check, so pass only well-formed JSON; the values under test
// may be wrong, their syntax may not.
json::Value parse(std::string_view text) { return json::parse(text).value(); }

TEST(InterfaceEnums, UnitsAndThemesReadByExactName) {
  // A unit reads from its bare name or from an object whose single key is the name with a null
  // value. A payload, a second key, another letter case or a number is refused.
  const std::pair<const char*, std::optional<geom::Unit>> units[] = {
      {R"("points")", geom::Unit::kPoints},   {R"({"points": null})", geom::Unit::kPoints},
      {R"({"q": null})", geom::Unit::kQ}, {R"("Points")", std::nullopt},
      {R"({"points": 1})", std::nullopt},      {R"({"points": null, "picas": null})", std::nullopt},
      {"3", std::nullopt},
  };
  for (const auto& [text, unit] : units) {
    // The unit is read as part of a whole state, so one unreadable unit fails the entire read;
    // line by line that becomes nullopt, the same as the expected value.
    auto read = read_ui_state(std::string(R"({"units": )") + text + "}");
    EXPECT_EQ(read ? std::optional(read->units) : std::nullopt, unit) << text;
  }
  // These pin positions in the name table: a name inserted before either one shifts it.
  EXPECT_EQ(geom::kUnitNames[9], "q");
  EXPECT_EQ(geom::kUnitNames[10], "ha");
  EXPECT_TRUE(json::read_from_value<Brightness>(parse(R"("HighContrast")")));
  EXPECT_FALSE(json::read_from_value<Brightness>(parse(R"("highContrast")")));
}

// The size is spliced in as raw JSON, so a string needs its own quotes. The rest of the layout is
// well formed, which leaves the size as the only reason for a refusal.
json::Value layout_with_size(std::string_view size) {
  return parse(std::string(R"({"root": {"Split": {"axis": "Horizontal", "size": )") + std::string(size) +
               R"(, "first": {"Tabs": {"panels": ["pages"], "active": 0}}, "second": {"Tabs": {"panels": ["layers"], "active": 0}}}}, "floating": []})");
}

TEST(InterfaceEnums, SplitSizesCarryTheirNumber) {
  EXPECT_TRUE(docking::layout_from_value(layout_with_size(R"({"Ratio": 0.5})")));
  EXPECT_TRUE(docking::layout_from_value(layout_with_size(R"({"FixedFirst": 240})")));
  EXPECT_FALSE(docking::layout_from_value(layout_with_size(R"("Ratio")")));
  EXPECT_FALSE(docking::layout_from_value(layout_with_size(R"({"Ratio": "0.5"})")));
}

TEST(InterfaceEnums, BrokenDockingEntriesAreDroppedAlone) {
  // Sound and broken entries sit side by side: "root": 5 and "links": 7 must go, while "rulers"
  // and "pages" must survive them.
  json::Value state = parse(R"({"rulers": false, "docking": {"root": 5, "floating": []},
      "dockingHidden": {"pages": {"floating": null, "anchor": null, "placement": {"Tab": {"before": null}},
                                  "size": null, "stack": null, "sibling": []}, "links": 7}})");
  docking::repair_stored_docking_entries(state);
  EXPECT_FALSE(state.find("docking"));
  EXPECT_EQ(state["rulers"], json::Value(false));
  ASSERT_TRUE(state["dockingHidden"].is_object());
  EXPECT_TRUE(state["dockingHidden"].find("pages"));
  EXPECT_FALSE(state["dockingHidden"].find("links"));
  for (const char* hidden : {"null", "[]"}) {
    json::Value v = parse(std::string(R"({"dockingHidden": )") + hidden + "}");
    docking::repair_stored_docking_entries(v);
    EXPECT_FALSE(v.find("dockingHidden")) << hidden;
  }
  // A null docking is a readable value, not a broken one, so repair leaves the key in place.
  json::Value kept = parse(R"({"docking": null})");
  docking::repair_stored_docking_entries(kept);
  EXPECT_EQ(kept, parse(R"({"docking": null})"));
  // A file whose workspaces hold a broken layout still reads, that layout gone.
  auto read = read_ui_state(R"({"customWorkspaces": [{"name": "A", "docking": {"root": "x"}}, {"name": "B"}],
                                "rulers": false})");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_FALSE(read->rulers);
  ASSERT_EQ(read->custom_workspaces.size(), 2u);
  EXPECT_FALSE(read->custom_workspaces[0].docking);
}

}  // namespace
}  // namespace qw::desktop
