#pragma once
// The persisted state of the desktop interface (ui.json): view toggles,
// screen mode, menu customisation, scripts, colour and proofing choices, the
// last PDF export settings, the panel arrangement and saved workspaces,
// units, snapping and a few window flags. A default-constructed record is
// the fresh state; the reader takes every key a file leaves out from it.
//
// The docking layout and the places of hidden panels are kept as the
// docking model's records (dock_records.hpp), read from the file once by
// their one reader (dock_records_json.hpp) and written back by its writer.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/color/proof.hpp"
#include "qw/color/settings.hpp"
#include "qw/desktop/shell/dock_records.hpp"
#include "qw/geom/units.hpp"

namespace qw::desktop {

enum class Brightness : std::uint8_t { Dark, MediumDark, MediumLight, Light, HighContrast };
enum class ScreenMode : std::uint8_t { normal, preview, bleed, slug, presentation };
enum class DisplayQuality : std::uint8_t { fast, typical, high };

// A position in interface points.
using UiPoint = std::array<float, 2>;
// A floating panel and where it floats.
using FloatingPanel = std::pair<std::string, UiPoint>;
// A command script held by the interface: its title and its text.
using UiScript = std::pair<std::string, std::string>;

// The PDF export dialog's choices, carried from one export to the next.
struct PdfExportSettings {
  std::string preset = "Desktop Printing";
  std::string standard = "none";
  bool compress_images = false;
  std::string flatten;
  bool spreads = false;
  bool bleed = true;
  bool marks_crop = false;
  bool marks_bleed = false;
  bool marks_page_info = false;
  std::string marks_weight = "0.25";  // as entered
  std::string marks_offset = "6";
  bool tagged = true;
  bool operator==(const PdfExportSettings&) const = default;
};

// The scales the whole interface can be drawn at; a file asking for
// another has that key refused.
inline constexpr float kMinUiScale = 0.5f;
inline constexpr float kMaxUiScale = 3.0f;

// The layout part of the interface state under a name.
struct SavedWorkspace {
  std::string name;
  bool control_bar = false;
  bool task_bar = true;
  std::optional<UiPoint> task_bar_pin;
  bool tools_double_column = false;
  std::string dock_tab = "properties";
  bool dock_expanded = true;
  std::optional<std::string> open_panel;
  std::vector<FloatingPanel> floating;
  std::optional<docking::DockLayout> docking;                 // none: the columns of panels
  std::map<docking::PanelId, docking::Location> docking_hidden;  // closed panels' places
  std::optional<std::vector<std::vector<std::string>>> icon_groups;
  bool operator==(const SavedWorkspace&) const = default;
};

// The two sample scripts every fresh state offers.
std::vector<UiScript> sample_scripts();

struct UiState {
  Brightness brightness = Brightness::MediumLight;
  ScreenMode screen_mode = ScreenMode::preview;
  bool frame_edges = true;
  bool rulers = true;
  bool guides = true;
  bool baseline_grid = false;
  bool document_grid = false;
  bool text_threads = false;
  bool hidden_characters = false;
  bool tagged_frames = false;
  std::vector<std::string> hidden_menu_items;  // "Menu/Label"
  bool show_full_menus = false;
  std::vector<UiScript> scripts = sample_scripts();
  bool tag_markers = false;
  // 0 panels shown; 1 every panel hidden; 2 all but the tools panel (more counts as 2).
  std::uint8_t hidden_panels = 0;
  std::optional<color::ColorSettings> color_settings;  // none: never chosen here
  bool proof_colors = false;
  color::ProofSetup proof_setup;
  bool dynamic_spelling = false;
  float story_editor_size = 14.0f;
  std::string language;   // "" for the built-in texts
  std::string flattener;  // "", "high", "medium" or "low"
  PdfExportSettings pdf_export;
  DisplayQuality display_quality = DisplayQuality::high;
  float ui_scale = 1.0f;  // kMinUiScale to kMaxUiScale
  bool rich_black = true;
  bool overprint_preview = false;
  std::map<std::string, std::string> shortcuts;  // command or action id -> shortcut, "" for none
  bool control_bar = false;
  bool tools_double_column = false;
  std::string dock_tab = "properties";
  std::optional<std::string> open_panel;
  std::vector<FloatingPanel> floating;
  std::optional<docking::DockLayout> docking;                 // none: the columns of panels
  std::map<docking::PanelId, docking::Location> docking_hidden;  // closed panels' places
  bool dock_expanded = true;
  std::optional<std::vector<std::vector<std::string>>> icon_groups;
  geom::Unit units = geom::Unit::kPicas;
  std::string workspace = "Essentials";
  std::vector<SavedWorkspace> custom_workspaces;
  std::uint8_t ref_point = 0;  // 0 to 8 (more counts as 8)
  std::string align_to = "selection";
  std::uint8_t text_style_tab = 0;  // 0 paragraph styles, 1 character styles
  bool guides_locked = false;
  bool smart_guides = true;
  bool snap_to_guides = true;
  bool snap_to_document_grid = false;
  bool align_edges = true;
  bool align_centers = true;
  bool smart_dimensions = true;
  bool smart_spacing = true;
  double snap_zone = 4.0;  // screen pixels
  bool formatting_affects_text = false;
  bool task_bar = true;
  std::optional<UiPoint> task_bar_pin;  // from the canvas's top-left corner; none: follows the selection
  bool about_open = false;
  bool omvex_reduce_motion = false;
  std::vector<std::string> pending_urls;
  bool operator==(const UiState&) const = default;
};

// The fresh state (the default-constructed record).
UiState default_ui_state();

}  // namespace qw::desktop
