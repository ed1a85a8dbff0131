#pragma once
// The records behind widget_rects.hpp and accessible.hpp, shared by the two.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <imgui.h>

#include "qw/uikit/accessible.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::uikit {

class WidgetStore;

// An access group begun in a frame: its role and label, the toolkit window
// it was begun in and the group it was begun inside.
struct AccessGroup {
  AccessRole role = AccessRole::unknown;
  std::string label;
  ImGuiID layer = 0;
  std::string parent;
  int frame = 0;
};

// What a toolkit window was said to be in a frame.
struct AccessLayer {
  AccessRole role = AccessRole::unknown;
  std::string label;
  std::string owner;  // the widget whose menu it is
  std::string pane;   // the widget this window is (a scrolled body)
  std::string popup_id;  // the id a popup was opened under
  int frame = 0;
};

// A plain text drawn in a frame (see `record_text`).
struct PlainText {
  std::string text;
  ImVec2 min, max;
  ImGuiID layer = 0;
  std::uint64_t order = 0;  // among the widget records
  ImVec2 shown_min, shown_max;  // cut to the inside of its windows
  float cut = 0;                // where nothing scrolls (see `cut_where_nothing_scrolls`)
  ImGuiID root = 0;
  ImVec2 ink_min, ink_max;      // its letters as drawn, when its painter was given
  float ink_cut = 0;            // how far they pass what shows of them
  bool elided = false;          // drawn cut short with "…" (see elided_texts.hpp)
};

struct WidgetRects {
  std::map<std::string, WidgetRect, std::less<>> rects;
  // The frame whose records last swept out those not drawn lately: once a
  // frame is enough, as what stays or comes in that frame is recent.
  int rects_swept_frame = -1;
  // The toolkit windows marked as scroll areas, with the frame they were
  // marked in: a mark holds for that frame only.
  std::vector<std::pair<ImGuiID, int>> scroll_areas;
  std::uint64_t next_order = 1;
  std::map<std::string, AccessGroup, std::less<>> groups;
  std::vector<std::string> open_groups;
  std::map<ImGuiID, AccessLayer> layers;
  std::map<ImGuiID, std::pair<Access, int>> items;  // described by item, with the frame
  std::vector<std::pair<ImGuiID, AccessRequest>> requests;
  // The name each toolkit item was recorded under last, in the frame
  // given (this frame's are those of `item_names_frame`), and the names
  // recorded for two items this frame.
  struct ItemName {
    std::string name;
    int frame = -1;
  };
  static constexpr std::size_t kMostItemNames = 4096;
  std::unordered_map<ImGuiID, ItemName> item_names;
  int item_names_frame = -1;
  std::vector<NameClash> clashes;
  // The controls made with a name that has no words (see
  // `unnamed_controls`), in the frame given.
  std::vector<std::string> unnamed;
  int unnamed_frame = -1;
  // The plain texts of this frame and the last (`texts_frame` is the
  // frame the first list was drawn in), while they are kept.
  bool keep_texts = false;
  std::vector<PlainText> texts, last_texts;
  int texts_frame = -1;
  // The values fields showed in their frames this frame (see
  // `record_field_text`), kept as the plain texts are.
  std::vector<FieldText> field_texts;
  int field_texts_frame = -1;
  // Put before every name recorded while a `RecordedNamePrefix` lives.
  std::string name_prefix;
  // Whether the window reads from the right (see record_reading_direction).
  bool right_to_left = false;
  // The name of the widget recorded last, with its frame, which a
  // description is said of.
  std::string last_record;
  int last_record_frame = -1;
  // What painters said their controls show this frame (see drawn_states.hpp).
  std::map<std::string, std::uint16_t, std::less<>> drawn;
  int drawn_frame = -1;
};

// `access` with what the toolkit knows of its last item added: disabled,
// made to be typed into.
Access with_last_item_flags(const Access& access);

// How far a rectangle drawn now in the toolkit's current window passes a
// side of the innermost window (it or a window it stands in) whose inside
// it passes, where that window cannot be scrolled that way: what of a
// control is cut away, never to be seen, in points. 0 when it is whole or
// scrolls into view, and while the window measures itself unseen.
float cut_where_nothing_scrolls(ImVec2 min, ImVec2 max);
// The top-level toolkit window the current window stands in.
ImGuiID current_root_window();

WidgetRects& rects_of(WidgetStore& store);
const WidgetRects* find_rects(const WidgetStore& store);
// `name` as it is recorded now: after the prefix of the scopes open.
std::string recorded_name(const WidgetRects& all, std::string_view name);
// Drawn in this frame or the one before.
bool recent_frame(int frame);

// What a widget of `kind` is to assistive technology: its role and states.
Access access_of_kind(const WidgetKind& kind);

// `as`, named by what a person hears it as. A control made to be known
// (`as` names it) with a name that has no words is listed as unnamed.
RecordedAs heard_as(const RecordedAs& as, const AccessibleName& heard);

}  // namespace qw::uikit
