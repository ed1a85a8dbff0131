// The tool maker and the engine context that carries it.
#include "qw/commands/registry.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

// A registry tool without behaviour yet: it keeps its id and ignores input.
class InertTool final : public Tool {
 public:
  explicit InertTool(std::string_view id) : id_(id) {}
  std::string_view id() const override { return id_; }
  ToolOutcome on_pointer(const ToolContext&, const PointerEvent&) override { return {}; }

 private:
  std::string id_;
};

}  // namespace

std::shared_ptr<engine::Tool> make_tool(std::string_view id) {
  if (id == "selection") return make_selection_tool(false);
  if (id == "directSelection") return make_selection_tool(true);
  if (id == "type") return make_type_tool(false);
  if (id == "verticalType") return make_type_tool(true);
  if (id == "line" || id == "rectangleFrame" || id == "ellipseFrame" || id == "polygonFrame" || id == "rectangle" ||
      id == "ellipse" || id == "polygon")
    return make_frame_tool(std::string(id));
  if (id == "hand") return make_hand_tool();
  if (id == "zoom") return make_zoom_tool();
  if (id == "pen") return make_pen_tool();
  if (id == "placeGun") return make_place_gun();
  if (id == "contentCollector") return make_conveyor_tool(false);
  if (id == "contentPlacer") return make_conveyor_tool(true);
  if (id == "page") return make_page_tool();
  if (id == "addAnchor" || id == "deleteAnchor" || id == "convertDirection" || id == "scissors")
    return make_anchor_tool(id);
  if (id == "gap") return make_gap_tool();
  if (id == "typeOnPath") return make_type_on_path_tool();
  if (id == "gradientSwatch" || id == "gradientFeather") return make_gradient_tool(id == "gradientFeather");
  if (id == "pencil") return make_pencil_tool();
  if (id == "eyedropper") return make_eyedropper_tool();
  if (id == "smooth" || id == "erase") return make_smooth_erase_tool(id == "erase");
  if (id == "rotate" || id == "scale" || id == "shear") return make_transform_tool(std::string(id));
  if (auto info = engine::tool_info(id)) return std::make_shared<InertTool>(info->id);
  // An id outside the registry gets the working selection tool: an inert
  // stand-in answering "selection" would stay active when "selection" is
  // asked for next (the ids are equal), leaving the user with no tool.
  return make_selection_tool(false);
}

std::shared_ptr<const engine::EngineContext> tools_engine_context() {
  static const std::shared_ptr<const engine::EngineContext> context = [] {
    auto c = std::make_shared<engine::EngineContext>(*commands::process_engine_context());
    c->hooks.make_tool = [](std::string_view id) { return make_tool(id); };
    c->hooks.spread_layout = [](const doc::Document& d, bool parents) { return kept_or_new_placements(d, parents); };
    return c;
  }();
  return context;
}

engine::Engine make_engine() { return engine::create_engine(tools_engine_context()); }

}  // namespace qw::tools
