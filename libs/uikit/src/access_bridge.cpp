#include "qw/uikit/access_bridge.hpp"

#include <atk-bridge.h>
#include <atk/atk.h>
#include <atspi/atspi.h>
#include <dbus/dbus.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <thread>
#include <utility>

namespace qw::uikit {

namespace {

using Clock = std::chrono::steady_clock;

// How long after a client's last question the tree is still kept up to
// date for it when it listens for no event.
constexpr auto kAskedLately = std::chrono::seconds(20);

struct QwAccessible;

// One window's tree, where the window is on the screen and the pixels a
// point takes.
struct WindowTree {
  AccessTree tree;
  ImVec2 origin{0, 0};
  float scale = 1;
  bool operator==(const WindowTree& o) const {
    return tree == o.tree && origin.x == o.origin.x && origin.y == o.origin.y && scale == o.scale;
  }
};

}  // namespace

// What the interface thread and the bridge's thread share; everything else
// of the bridge lives on its thread. Windows are numbered from 0, the
// window that started the bridge.
struct AccessBridge::Shared {
  std::string name;

  std::mutex mutex;
  std::condition_variable published;
  std::map<int, std::function<void()>> wakes;  // what asks each window for a frame
  // Handed over, not yet applied; none for a window that went.
  std::map<int, std::optional<WindowTree>> pending;
  std::uint64_t generation = 0;  // trees handed over
  std::vector<std::pair<int, AccessRequest>> requests;
  int windows = 1;  // numbers given so far

  std::atomic<int> listeners{0};  // event listeners other clients registered
  std::atomic<Clock::rep> last_asked{0};
  std::atomic<bool> running{false};
  // The tree each window handed over last, as the interface thread keeps it.
  std::map<int, WindowTree> last;

  GMainLoop* loop = nullptr;
  std::thread thread;
};

namespace {

// The bridge's thread's own state. The toolkit's ATK hooks are plain
// functions, so there is one bridge in a process.
struct Published {
  std::shared_ptr<AccessBridge::Shared> shared;
  AtkObject* root = nullptr;
  // By node id; the nodes of windows after the first have ids beginning
  // with the window's mark (`window_mark`).
  std::map<std::string, QwAccessible*, std::less<>> objects;
  std::map<int, WindowTree> windows;  // as applied
  std::map<guint, guint> hooks;       // emission hook → signal
  bool applying = false;              // the tree is being brought up to date
};

Published* g_published = nullptr;

struct NodeData {
  AccessNode node;
  int window = 0;           // the window the node is in
  std::size_t id_from = 0;  // where the name the window knows it by begins in node.id
  unsigned kinds = 0;       // the interfaces of the object's type
  QwAccessible* parent = nullptr;
  std::vector<QwAccessible*> children;
  bool defunct = false;
  bool root = false;
  std::string text;  // the field's text for the text interface
};

struct QwAccessible {
  AtkObject parent_instance;
  NodeData* data;
};

struct QwAccessibleClass {
  AtkObjectClass parent_class;
};

constexpr unsigned kAction = 1, kValue = 2, kText = 4, kWindow = 8;

NodeData& data_of(gpointer object) { return *reinterpret_cast<QwAccessible*>(object)->data; }

// The node's name in its window (ui.inspect's), without the window's mark.
std::string own_id(const NodeData& d) { return d.node.id.substr(std::min(d.id_from, d.node.id.size())); }

// What the ids of a later window's nodes begin with, so that its "canvas"
// is not the first window's.
std::string window_mark(int window) { return window == 0 ? std::string() : "window" + std::to_string(window + 1) + "/"; }

gboolean apply_pending(gpointer);

// A client asked something. One that comes after a quiet while, when no
// tree was being handed over, would read the tree as it was then: the
// interface is asked for a frame, which is waited for a little.
void asked() {
  if (!g_published) return;
  AccessBridge::Shared& s = *g_published->shared;
  const Clock::time_point now = Clock::now();
  const Clock::time_point last{Clock::duration(s.last_asked.exchange(now.time_since_epoch().count()))};
  if (s.listeners.load() > 0 || now - last < kAskedLately || g_published->applying) return;
  std::function<void()> wake;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(s.mutex);
    if (auto first = s.wakes.find(0); first != s.wakes.end()) wake = first->second;
    generation = s.generation;
  }
  if (!wake) return;
  wake();
  {
    std::unique_lock lock(s.mutex);
    s.published.wait_for(lock, std::chrono::milliseconds(500), [&] { return s.generation != generation; });
  }
  apply_pending(nullptr);
}

void request(const NodeData& d, AccessAction action, double number = 0, std::string text = {}) {
  if (!g_published || d.defunct || d.root) return;
  AccessBridge::Shared& s = *g_published->shared;
  std::function<void()> wake;
  {
    std::lock_guard lock(s.mutex);
    s.requests.emplace_back(d.window, AccessRequest{own_id(d), action, number, std::move(text)});
    if (auto it = s.wakes.find(d.window); it != s.wakes.end()) wake = it->second;
  }
  if (wake) wake();
}

AtkRole atk_role(AccessRole role) {
  switch (role) {
    case AccessRole::window: return ATK_ROLE_FRAME;
    case AccessRole::menu_bar: return ATK_ROLE_MENU_BAR;
    case AccessRole::menu: return ATK_ROLE_MENU;
    case AccessRole::menu_item: return ATK_ROLE_MENU_ITEM;
    case AccessRole::button: return ATK_ROLE_PUSH_BUTTON;
    case AccessRole::toggle_button: return ATK_ROLE_TOGGLE_BUTTON;
    case AccessRole::check_box: return ATK_ROLE_CHECK_BOX;
    case AccessRole::radio: return ATK_ROLE_RADIO_BUTTON;
    case AccessRole::text_field: return ATK_ROLE_ENTRY;
    case AccessRole::spin_field: return ATK_ROLE_SPIN_BUTTON;
    case AccessRole::slider: return ATK_ROLE_SLIDER;
    case AccessRole::combo_box: return ATK_ROLE_COMBO_BOX;
    case AccessRole::list: return ATK_ROLE_LIST_BOX;
    case AccessRole::list_item: return ATK_ROLE_LIST_ITEM;
    case AccessRole::tree_item: return ATK_ROLE_TREE_ITEM;
    case AccessRole::tab: return ATK_ROLE_PAGE_TAB;
    case AccessRole::tab_list: return ATK_ROLE_PAGE_TAB_LIST;
    case AccessRole::dialog: return ATK_ROLE_DIALOG;
    case AccessRole::alert: return ATK_ROLE_ALERT;
    case AccessRole::canvas: return ATK_ROLE_CANVAS;
    case AccessRole::status_bar: return ATK_ROLE_STATUSBAR;
    case AccessRole::panel: return ATK_ROLE_PANEL;
    case AccessRole::label: return ATK_ROLE_LABEL;
    case AccessRole::separator: return ATK_ROLE_SEPARATOR;
    case AccessRole::popup_menu: return ATK_ROLE_POPUP_MENU;
    case AccessRole::unknown: break;
  }
  return ATK_ROLE_UNKNOWN;
}

// The interfaces a node's object needs beyond the accessible and the
// component.
unsigned kinds_of(const AccessNode& n) {
  unsigned kinds = 0;
  // By role, so that a widget keeps its object while it is disabled.
  if (access_role_takes_presses(n.role) || n.actions || n.range) kinds |= kAction;
  // Only a node with bounds on both sides: the bus's reader of the value
  // takes the range it is given without asking whether there is one (a
  // node without printed "atk_range_get_lower_limit: assertion 'range !=
  // NULL' failed" for each time it was read, and read as 0 to 0).
  if (n.range && std::isfinite(n.range->minimum) && std::isfinite(n.range->maximum)) kinds |= kValue;
  if (n.role == AccessRole::text_field || n.role == AccessRole::spin_field) kinds |= kText;
  if (n.role == AccessRole::window) kinds |= kWindow;
  return kinds;
}

// ---- The accessible ----

gpointer g_parent_class = nullptr;

const gchar* get_name(AtkObject* o) {
  asked();
  return data_of(o).node.name.c_str();
}

const gchar* get_description(AtkObject* o) {
  asked();
  return data_of(o).node.description.c_str();
}

AtkObject* get_parent(AtkObject* o) {
  asked();
  const NodeData& d = data_of(o);
  if (d.root) return nullptr;
  if (d.parent) return ATK_OBJECT(d.parent);
  return d.defunct || !g_published ? nullptr : g_published->root;
}

gint get_n_children(AtkObject* o) {
  asked();
  return static_cast<gint>(data_of(o).children.size());
}

AtkObject* ref_child(AtkObject* o, gint i) {
  asked();
  const NodeData& d = data_of(o);
  if (i < 0 || static_cast<std::size_t>(i) >= d.children.size()) return nullptr;
  return ATK_OBJECT(g_object_ref(d.children[static_cast<std::size_t>(i)]));
}

gint get_index_in_parent(AtkObject* o) {
  const NodeData& d = data_of(o);
  if (d.root) return -1;
  const std::vector<QwAccessible*>* siblings = nullptr;
  if (d.parent) siblings = &d.parent->data->children;
  else if (g_published && g_published->root) siblings = &data_of(g_published->root).children;
  if (!siblings) return -1;
  for (std::size_t i = 0; i < siblings->size(); ++i)
    if ((*siblings)[i] == reinterpret_cast<QwAccessible*>(o)) return static_cast<gint>(i);
  return -1;
}

AtkRole get_role(AtkObject* o) {
  const NodeData& d = data_of(o);
  if (d.root) return ATK_ROLE_APPLICATION;
  // A menu entry that can be ticked is a check menu item, its tick its state.
  if (d.node.role == AccessRole::menu_item && (d.node.states & access_state::checkable)) return ATK_ROLE_CHECK_MENU_ITEM;
  return atk_role(d.node.role);
}

void add_states(AtkStateSet* set, const NodeData& d) {
  if (d.defunct) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return;
  }
  if (d.root) return;
  const AccessNode& n = d.node;
  atk_state_set_add_state(set, ATK_STATE_VISIBLE);
  if (n.max.x > n.min.x && n.max.y > n.min.y) atk_state_set_add_state(set, ATK_STATE_SHOWING);
  if (!(n.states & access_state::disabled)) {
    atk_state_set_add_state(set, ATK_STATE_ENABLED);
    atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
  }
  if (n.role == AccessRole::window && (n.states & kAccessWindowActive)) atk_state_set_add_state(set, ATK_STATE_ACTIVE);
  if (n.role == AccessRole::dialog) atk_state_set_add_state(set, ATK_STATE_MODAL);
  static constexpr std::pair<std::uint16_t, AtkStateType> kStates[] = {
      {access_state::focused, ATK_STATE_FOCUSED},       {access_state::selected, ATK_STATE_SELECTED},
      {access_state::checked, ATK_STATE_CHECKED},       {access_state::expanded, ATK_STATE_EXPANDED},
      {access_state::mixed, ATK_STATE_INDETERMINATE},   {access_state::focusable, ATK_STATE_FOCUSABLE},
      {access_state::selectable, ATK_STATE_SELECTABLE}, {access_state::checkable, ATK_STATE_CHECKABLE},
      {access_state::expandable, ATK_STATE_EXPANDABLE}, {access_state::editable, ATK_STATE_EDITABLE},
      {access_state::horizontal, ATK_STATE_HORIZONTAL}, {access_state::vertical, ATK_STATE_VERTICAL},
  };
  for (auto [bit, state] : kStates)
    if (n.states & bit) atk_state_set_add_state(set, state);
  // A toggle that is on is pressed in, as a screen reader says it.
  if (n.role == AccessRole::toggle_button && (n.states & access_state::checked))
    atk_state_set_add_state(set, ATK_STATE_PRESSED);
  if (n.role == AccessRole::text_field || n.role == AccessRole::spin_field)
    atk_state_set_add_state(set, ATK_STATE_SINGLE_LINE);
}

AtkStateSet* ref_state_set(AtkObject* o) {
  asked();
  AtkStateSet* set = ATK_OBJECT_CLASS(g_parent_class)->ref_state_set(o);
  add_states(set, data_of(o));
  return set;
}

AtkAttributeSet* get_attributes(AtkObject* o) {
  const NodeData& d = data_of(o);
  if (d.root) return nullptr;
  // The name control clients know the widget by (ui.inspect's).
  auto* id = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  id->name = g_strdup("id");
  id->value = g_strdup(own_id(d).c_str());
  return g_slist_prepend(nullptr, id);
}

// A field's label and the fields a label names, as the objects they are.
AtkRelationSet* ref_relation_set(AtkObject* o) {
  asked();
  AtkRelationSet* set = atk_relation_set_new();
  const NodeData& d = data_of(o);
  if (!g_published || d.defunct || d.root) return set;
  auto add = [&](AtkRelationType type, std::span<const std::string> ids) {
    std::vector<AtkObject*> targets;
    for (const std::string& id : ids)
      if (auto it = g_published->objects.find(id); it != g_published->objects.end())
        targets.push_back(ATK_OBJECT(it->second));
    if (targets.empty()) return;
    AtkRelation* relation = atk_relation_new(targets.data(), static_cast<gint>(targets.size()), type);
    atk_relation_set_add(set, relation);
    g_object_unref(relation);
  };
  if (!d.node.labelled_by.empty()) add(ATK_RELATION_LABELLED_BY, std::span(&d.node.labelled_by, 1));
  add(ATK_RELATION_LABEL_FOR, d.node.label_for);
  return set;
}

void finalize(GObject* o) {
  delete reinterpret_cast<QwAccessible*>(o)->data;
  G_OBJECT_CLASS(g_parent_class)->finalize(o);
}

void class_init(gpointer klass, gpointer) {
  g_parent_class = g_type_class_peek_parent(klass);
  auto* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = get_name;
  atk->get_description = get_description;
  atk->get_parent = get_parent;
  atk->get_n_children = get_n_children;
  atk->ref_child = ref_child;
  atk->get_index_in_parent = get_index_in_parent;
  atk->get_role = get_role;
  atk->ref_state_set = ref_state_set;
  atk->get_attributes = get_attributes;
  atk->ref_relation_set = ref_relation_set;
  G_OBJECT_CLASS(klass)->finalize = finalize;
}

void instance_init(GTypeInstance* instance, gpointer) { reinterpret_cast<QwAccessible*>(instance)->data = new NodeData; }

// ---- The component: where the node is ----

void get_extents(AtkComponent* c, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
  asked();
  const NodeData& d = data_of(c);
  const WindowTree* window = nullptr;
  if (g_published)
    if (auto it = g_published->windows.find(d.window); it != g_published->windows.end()) window = &it->second;
  const float scale = window ? window->scale : 1;
  ImVec2 at(d.node.min.x * scale, d.node.min.y * scale);
  if (coords == ATK_XY_SCREEN && window) {
    at.x += window->origin.x;
    at.y += window->origin.y;
  } else if (coords == ATK_XY_PARENT && d.parent) {
    at.x -= d.parent->data->node.min.x * scale;
    at.y -= d.parent->data->node.min.y * scale;
  }
  *x = static_cast<gint>(std::lround(at.x));
  *y = static_cast<gint>(std::lround(at.y));
  *w = static_cast<gint>(std::lround(std::max(0.0f, d.node.max.x - d.node.min.x) * scale));
  *h = static_cast<gint>(std::lround(std::max(0.0f, d.node.max.y - d.node.min.y) * scale));
}

gboolean grab_focus(AtkComponent* c) {
  const NodeData& d = data_of(c);
  // Whatever takes the focus, a label or a pane too (which list no action).
  if (!(d.node.states & access_state::focusable) || (d.node.states & access_state::disabled)) return FALSE;
  request(d, AccessAction::focus);
  return TRUE;
}

AtkLayer get_layer(AtkComponent* c) {
  const AccessRole role = data_of(c).node.role;
  return role == AccessRole::window || role == AccessRole::dialog ? ATK_LAYER_WINDOW
         : role == AccessRole::popup_menu                         ? ATK_LAYER_POPUP
                                                                  : ATK_LAYER_WIDGET;
}

void component_init(gpointer iface, gpointer) {
  auto* c = static_cast<AtkComponentIface*>(iface);
  c->get_extents = get_extents;
  c->grab_focus = grab_focus;
  c->get_layer = get_layer;
}

// ---- The action: press, focus, increment, decrement ----

// The node's actions in the order the interface lists them.
std::vector<AccessAction> actions_of(const AccessNode& n) {
  std::vector<AccessAction> out;
  const std::uint8_t a = n.actions;
  if (a & access_action::press) out.push_back(AccessAction::press);
  if (a & access_action::increment) out.push_back(AccessAction::increment);
  if (a & access_action::decrement) out.push_back(AccessAction::decrement);
  if (a & access_action::focus) out.push_back(AccessAction::focus);
  return out;
}
std::vector<AccessAction> actions_of(const NodeData& d) { return actions_of(d.node); }

const char* action_name(AccessAction a) {
  switch (a) {
    case AccessAction::press: return "press";
    case AccessAction::focus: return "focus";
    case AccessAction::increment: return "increment";
    case AccessAction::decrement: return "decrement";
    case AccessAction::set_value: return "set value";
  }
  return "";
}

const gchar* get_keybinding(AtkAction*, gint) { return ""; }

gint get_n_actions(AtkAction* a) { return static_cast<gint>(actions_of(data_of(a)).size()); }

// The action's name a client calls it by, the same in every language.
const gchar* get_action_name(AtkAction* a, gint i) {
  const std::vector<AccessAction> all = actions_of(data_of(a));
  return i >= 0 && static_cast<std::size_t>(i) < all.size() ? action_name(all[static_cast<std::size_t>(i)]) : nullptr;
}

// The action's name as a person hears it, or what it does, in the
// window's language: the window's tree carries both.
const gchar* action_words(AtkAction* a, gint i, bool description) {
  const NodeData& d = data_of(a);
  const std::vector<AccessAction> all = actions_of(d);
  if (i < 0 || static_cast<std::size_t>(i) >= all.size()) return nullptr;
  const auto at = static_cast<std::size_t>(all[static_cast<std::size_t>(i)]);
  if (g_published)
    if (auto it = g_published->windows.find(d.window); it != g_published->windows.end() && at < kAccessActions) {
      const std::string& words = description ? it->second.tree.action_descriptions[at] : it->second.tree.action_titles[at];
      if (!words.empty()) return words.c_str();
    }
  return action_name(all[static_cast<std::size_t>(i)]);
}

const gchar* get_action_localized_name(AtkAction* a, gint i) { return action_words(a, i, false); }
const gchar* get_action_description(AtkAction* a, gint i) { return action_words(a, i, true); }

gboolean do_action(AtkAction* a, gint i) {
  const NodeData& d = data_of(a);
  const std::vector<AccessAction> all = actions_of(d);
  if (i < 0 || static_cast<std::size_t>(i) >= all.size()) return FALSE;
  // A greyed control lists what it would do and refuses to do it.
  if (d.node.states & access_state::disabled) return FALSE;
  request(d, all[static_cast<std::size_t>(i)]);
  return TRUE;
}

void action_init(gpointer iface, gpointer) {
  auto* a = static_cast<AtkActionIface*>(iface);
  a->get_n_actions = get_n_actions;
  a->get_name = get_action_name;
  a->get_description = get_action_description;
  a->get_localized_name = get_action_localized_name;
  a->get_keybinding = get_keybinding;
  a->do_action = do_action;
}

// ---- The value: a range's, or a number field's ----

double number_of(const NodeData& d) {
  if (d.node.range) return d.node.range->value;
  const char* text = d.node.value.c_str();
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  return end != text && std::isfinite(v) ? v : 0;
}

void get_value_and_text(AtkValue* v, gdouble* value, gchar** text) {
  asked();
  const NodeData& d = data_of(v);
  if (value) *value = number_of(d);
  if (text) *text = g_strdup(d.node.value.c_str());
}

// Only a node with both bounds offers its value (see `kinds_of`); for one
// whose bounds went since, ATK's "not defined", never the whole of the
// doubles (which told a reader the field took numbers from -1.8e308).
AtkRange* get_range(AtkValue* v) {
  const NodeData& d = data_of(v);
  if (!d.node.range || !std::isfinite(d.node.range->minimum) || !std::isfinite(d.node.range->maximum)) return nullptr;
  return atk_range_new(d.node.range->minimum, d.node.range->maximum, nullptr);
}

gdouble get_increment(AtkValue* v) {
  const NodeData& d = data_of(v);
  return d.node.range ? d.node.range->step : 1;
}

void set_value(AtkValue* v, gdouble value) {
  const NodeData& d = data_of(v);
  if (!(d.node.actions & access_action::set_value) || !std::isfinite(value)) return;
  // A field is given the number as it would be typed.
  gchar buffer[G_ASCII_DTOSTR_BUF_SIZE];
  g_ascii_formatd(buffer, sizeof buffer, "%.10g", value);
  request(d, AccessAction::set_value, value, buffer);
}

void value_init(gpointer iface, gpointer) {
  auto* v = static_cast<AtkValueIface*>(iface);
  v->get_value_and_text = get_value_and_text;
  v->get_range = get_range;
  v->get_increment = get_increment;
  v->set_value = set_value;
}

// ---- The text of a field, and setting it ----

gint character_count(const NodeData& d) { return static_cast<gint>(g_utf8_strlen(d.node.value.c_str(), -1)); }

gchar* get_text(AtkText* t, gint start, gint end) {
  asked();
  const NodeData& d = data_of(t);
  const gint count = character_count(d);
  if (end < 0 || end > count) end = count;
  start = std::clamp(start, 0, end);
  return g_utf8_substring(d.node.value.c_str(), start, end);
}

gint get_character_count(AtkText* t) { return character_count(data_of(t)); }

gint get_caret_offset(AtkText* t) {
  const NodeData& d = data_of(t);
  return d.node.states & access_state::focused ? character_count(d) : -1;
}

gunichar get_character_at_offset(AtkText* t, gint offset) {
  const NodeData& d = data_of(t);
  if (offset < 0 || offset >= character_count(d)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(d.node.value.c_str(), offset));
}

// A field holds one line: every unit of text at an offset is the whole.
gchar* get_string_at_offset(AtkText* t, gint, AtkTextGranularity, gint* start, gint* end) {
  const NodeData& d = data_of(t);
  *start = 0;
  *end = character_count(d);
  return g_strdup(d.node.value.c_str());
}

gint get_n_selections(AtkText*) { return 0; }

void text_init(gpointer iface, gpointer) {
  auto* t = static_cast<AtkTextIface*>(iface);
  t->get_text = get_text;
  t->get_character_count = get_character_count;
  t->get_caret_offset = get_caret_offset;
  t->get_character_at_offset = get_character_at_offset;
  t->get_string_at_offset = get_string_at_offset;
  t->get_n_selections = get_n_selections;
}

void set_text_contents(AtkEditableText* t, const gchar* text) {
  const NodeData& d = data_of(t);
  if (!(d.node.actions & access_action::set_value) || !text) return;
  request(d, AccessAction::set_value, 0, text);
}

void editable_init(gpointer iface, gpointer) {
  static_cast<AtkEditableTextIface*>(iface)->set_text_contents = set_text_contents;
}

// The object type of each combination of interfaces, made when first
// needed. A window's says it is one (AtkWindow), whose signals tell
// clients that it was made, activated, deactivated or closed.
GType type_of(unsigned kinds) {
  static GType types[16] = {};
  if (types[kinds]) return types[kinds];
  static GType base = 0;
  if (!base) {
    const GTypeInfo info{sizeof(QwAccessibleClass), nullptr, nullptr, class_init, nullptr, nullptr,
                         sizeof(QwAccessible),      0,       instance_init, nullptr};
    base = g_type_register_static(ATK_TYPE_OBJECT, "QwAccessible", &info, GTypeFlags(0));
    const GInterfaceInfo component{component_init, nullptr, nullptr};
    g_type_add_interface_static(base, ATK_TYPE_COMPONENT, &component);
  }
  if (kinds == 0) return types[0] = base;
  const GTypeInfo info{sizeof(QwAccessibleClass), nullptr, nullptr, nullptr, nullptr, nullptr,
                       sizeof(QwAccessible),      0,       nullptr, nullptr};
  const std::string name = "QwAccessible" + std::to_string(kinds);
  GType type = g_type_register_static(base, name.c_str(), &info, GTypeFlags(0));
  if (kinds & kAction) {
    const GInterfaceInfo i{action_init, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_ACTION, &i);
  }
  if (kinds & kValue) {
    const GInterfaceInfo i{value_init, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_VALUE, &i);
  }
  if (kinds & kText) {
    const GInterfaceInfo i{text_init, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_TEXT, &i);
    const GInterfaceInfo e{editable_init, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_EDITABLE_TEXT, &e);
  }
  if (kinds & kWindow) {
    const GInterfaceInfo i{nullptr, nullptr, nullptr};
    g_type_add_interface_static(type, ATK_TYPE_WINDOW, &i);
  }
  return types[kinds] = type;
}

QwAccessible* make_object(unsigned kinds) {
  auto* o = static_cast<QwAccessible*>(g_object_new(type_of(kinds), nullptr));
  o->data->kinds = kinds;
  atk_object_initialize(ATK_OBJECT(o), nullptr);
  return o;
}

// ---- The toolkit's hooks, which the bridge finds the tree and its events through ----

AtkObject* util_get_root() { return g_published ? g_published->root : nullptr; }
const gchar* util_toolkit_name() { return "qw_uikit"; }
const gchar* util_toolkit_version() { return "1"; }

// The bridge listens to the objects' signals by names such as
// "Gtk:AtkObject:state-change" or "Gtk:AtkText:text-insert:detail": the
// toolkit, the type, the signal and its detail.
guint util_add_listener(GSignalEmissionHook listener, const gchar* event_type) {
  if (!g_published || !event_type) return 0;
  gchar** parts = g_strsplit(event_type, ":", 4);
  guint id = 0;
  if (parts[0] && parts[1] && parts[2]) {
    const GType type = g_type_from_name(parts[1]);
    if (type) {
      // A signal of an interface or a class is known once its type was set up.
      if (G_TYPE_IS_INTERFACE(type)) g_type_default_interface_unref(g_type_default_interface_ref(type));
      else if (G_TYPE_IS_CLASSED(type)) g_type_class_unref(g_type_class_ref(type));
      const guint signal = g_signal_lookup(parts[2], type);
      if (signal) {
        const GQuark detail = parts[3] ? g_quark_from_string(parts[3]) : 0;
        id = static_cast<guint>(g_signal_add_emission_hook(signal, detail, listener, nullptr, nullptr));
        if (id) g_published->hooks[id] = signal;
      }
    }
  }
  g_strfreev(parts);
  return id;
}

void util_remove_listener(guint id) {
  if (!g_published) return;
  if (auto it = g_published->hooks.find(id); it != g_published->hooks.end()) {
    g_signal_remove_emission_hook(it->second, id);
    g_published->hooks.erase(it);
  }
}

void install_util() {
  auto* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = util_get_root;
  util->get_toolkit_name = util_toolkit_name;
  util->get_toolkit_version = util_toolkit_version;
  util->add_global_event_listener = util_add_listener;
  util->remove_global_event_listener = util_remove_listener;
  // Referenced so that the bridge finds their signals by name.
  g_type_class_unref(g_type_class_ref(ATK_TYPE_OBJECT));
  for (GType t : {ATK_TYPE_COMPONENT, ATK_TYPE_ACTION, ATK_TYPE_VALUE, ATK_TYPE_TEXT, ATK_TYPE_EDITABLE_TEXT, ATK_TYPE_WINDOW})
    g_type_default_interface_unref(g_type_default_interface_ref(t));
}

// ---- The tree brought up to date, with its events ----

void notify_states(AtkObject* o, std::uint16_t before, std::uint16_t after) {
  static constexpr std::pair<std::uint16_t, AtkStateType> kStates[] = {
      {access_state::focused, ATK_STATE_FOCUSED},     {access_state::selected, ATK_STATE_SELECTED},
      {access_state::checked, ATK_STATE_CHECKED},     {access_state::expanded, ATK_STATE_EXPANDED},
      {access_state::mixed, ATK_STATE_INDETERMINATE}, {access_state::focusable, ATK_STATE_FOCUSABLE},
      {access_state::editable, ATK_STATE_EDITABLE},
  };
  for (auto [bit, state] : kStates)
    if ((before ^ after) & bit) atk_object_notify_state_change(o, state, (after & bit) != 0);
  if ((before ^ after) & access_state::disabled) {
    const gboolean enabled = !(after & access_state::disabled);
    atk_object_notify_state_change(o, ATK_STATE_ENABLED, enabled);
    atk_object_notify_state_change(o, ATK_STATE_SENSITIVE, enabled);
  }
}

// Ids are names and unique: each node's index by its id.
using NodeIndex = std::map<std::string, std::size_t, std::less<>>;

// The objects that go, taken out of `p.objects`: gone from `tree`, or to be
// made again with other interfaces or another role.
std::vector<QwAccessible*> take_gone(Published& p, const AccessTree& tree, const NodeIndex& wanted) {
  std::vector<QwAccessible*> dead;
  for (auto it = p.objects.begin(); it != p.objects.end();) {
    auto w = wanted.find(it->first);
    const bool keep = w != wanted.end() && kinds_of(tree.nodes[w->second]) == it->second->data->kinds &&
                      tree.nodes[w->second].role == it->second->data->node.role;
    if (keep) {
      ++it;
      continue;
    }
    dead.push_back(it->second);
    it = p.objects.erase(it);
  }
  return dead;
}

// The parent that stays says it lost the child, then the object is dead
// to clients.
void retire_gone(Published& p, const std::vector<QwAccessible*>& dead) {
  for (QwAccessible* o : dead) {
    QwAccessible* parent = o->data->parent;
    AtkObject* announce = !parent                                   ? p.root
                          : p.objects.contains(parent->data->node.id) ? ATK_OBJECT(parent)
                                                                      : nullptr;
    if (announce) {
      std::vector<QwAccessible*>& siblings = data_of(announce).children;
      for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == o) {
          siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(i));
          g_signal_emit_by_name(announce, "children-changed::remove", static_cast<guint>(i), o);
          break;
        }
    }
  }
  for (QwAccessible* o : dead) {
    if (o->data->node.role == AccessRole::window) g_signal_emit_by_name(o, "destroy");
    o->data->defunct = true;
    o->data->parent = nullptr;
    o->data->children.clear();
    atk_object_notify_state_change(ATK_OBJECT(o), ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(o);
  }
}

// The object of every node, made or kept, with what a kept one was.
struct Placed {
  std::vector<QwAccessible*> objects;  // none for a node whose id an earlier one has
  std::vector<AccessNode> before;      // a kept object's node as it was
  std::vector<bool> is_new;
};

Placed make_or_keep(Published& p, const AccessTree& tree, const NodeIndex& wanted) {
  Placed out{std::vector<QwAccessible*>(tree.nodes.size(), nullptr), std::vector<AccessNode>(tree.nodes.size()),
             std::vector<bool>(tree.nodes.size(), false)};
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    if (wanted.at(tree.nodes[i].id) != i) continue;
    auto it = p.objects.find(tree.nodes[i].id);
    if (it == p.objects.end()) {
      QwAccessible* o = make_object(kinds_of(tree.nodes[i]));
      it = p.objects.emplace(tree.nodes[i].id, o).first;
      out.is_new[i] = true;
    } else {
      out.before[i] = it->second->data->node;
    }
    out.objects[i] = it->second;
  }
  return out;
}

// The children every object and the root had before they were placed.
struct ChildrenBefore {
  std::map<QwAccessible*, std::vector<QwAccessible*>> of;
  std::vector<QwAccessible*> root;
};

// Every object given its new parent, children and data from `tree`.
ChildrenBefore place(Published& p, AccessTree& tree, const std::vector<QwAccessible*>& objects,
                     const std::vector<int>& window_of, const std::vector<std::size_t>& id_from) {
  ChildrenBefore was;
  for (QwAccessible* o : objects)
    if (o) was.of[o] = std::move(o->data->children);
  was.root = data_of(p.root).children;
  data_of(p.root).children.clear();
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    QwAccessible* o = objects[i];
    if (!o) continue;
    const int parent = tree.nodes[i].parent;
    QwAccessible* up = parent >= 0 ? objects[static_cast<std::size_t>(parent)] : nullptr;
    o->data->parent = up;
    if (up) up->data->children.push_back(o);
    else if (parent < 0) data_of(p.root).children.push_back(o);
    o->data->node = std::move(tree.nodes[i]);
    o->data->window = window_of[i];
    o->data->id_from = id_from[i];
  }
  return was;
}

void announce_added(AtkObject* parent, const std::vector<QwAccessible*>& was, const std::vector<QwAccessible*>& now) {
  for (std::size_t i = 0; i < now.size(); ++i)
    if (std::find(was.begin(), was.end(), now[i]) == was.end())
      g_signal_emit_by_name(parent, "children-changed::add", static_cast<guint>(i), now[i]);
}

// The children each parent gained, and those it lost to another parent.
void announce_children(Published& p, const std::vector<QwAccessible*>& objects, ChildrenBefore& children) {
  announce_added(p.root, children.root, data_of(p.root).children);
  for (QwAccessible* o : objects) {
    if (!o) continue;
    std::vector<QwAccessible*>& was = children.of[o];
    // Children that moved to another parent were taken from this one.
    for (std::size_t i = was.size(); i-- > 0;)
      if (std::find(o->data->children.begin(), o->data->children.end(), was[i]) == o->data->children.end())
        g_signal_emit_by_name(o, "children-changed::remove", static_cast<guint>(i), was[i]);
    announce_added(ATK_OBJECT(o), was, o->data->children);
  }
}

// What changed in a kept object's name, role, value and states.
void announce_node_change(QwAccessible* o, const AccessNode& before) {
  const AccessNode& now = o->data->node;
  if (before.name != now.name) g_object_notify(G_OBJECT(o), "accessible-name");
  if (before.description != now.description) g_object_notify(G_OBJECT(o), "accessible-description");
  // A client keeps the role it read; a widget that says what it is only
  // once it is drawn whole (a row first made as a plain button) has to
  // tell it.
  if (before.role != now.role) g_object_notify(G_OBJECT(o), "accessible-role");
  if (before.value != now.value || before.range != now.range) {
    g_object_notify(G_OBJECT(o), "accessible-value");
    if (o->data->kinds & kText) {
      g_signal_emit_by_name(o, "text-remove", 0, static_cast<gint>(g_utf8_strlen(before.value.c_str(), -1)),
                            before.value.c_str());
      g_signal_emit_by_name(o, "text-insert", 0, static_cast<gint>(g_utf8_strlen(now.value.c_str(), -1)),
                            now.value.c_str());
    }
  }
  if (before.states != now.states) notify_states(ATK_OBJECT(o), before.states, now.states);
}

// Windows made, then those that lost the keyboard focus, then the one
// that took it.
void announce_windows(const Placed& placed) {
  std::vector<QwAccessible*> activated, deactivated;
  for (std::size_t i = 0; i < placed.objects.size(); ++i) {
    QwAccessible* o = placed.objects[i];
    if (!o || o->data->node.role != AccessRole::window) continue;
    const bool active = o->data->node.states & kAccessWindowActive;
    const bool was = !placed.is_new[i] && (placed.before[i].states & kAccessWindowActive);
    if (placed.is_new[i]) g_signal_emit_by_name(o, "create");
    if (active && !was) activated.push_back(o);
    if (!active && was) deactivated.push_back(o);
  }
  for (QwAccessible* o : deactivated) {
    atk_object_notify_state_change(ATK_OBJECT(o), ATK_STATE_ACTIVE, FALSE);
    g_signal_emit_by_name(o, "deactivate");
  }
  for (QwAccessible* o : activated) {
    atk_object_notify_state_change(ATK_OBJECT(o), ATK_STATE_ACTIVE, TRUE);
    g_signal_emit_by_name(o, "activate");
  }
}

// Brings the objects up to date with `tree`, the windows' trees one after
// another; `window_of[i]` is the window node i is in and `id_from[i]` where
// its own name begins in its id.
void apply(Published& p, AccessTree tree, const std::vector<int>& window_of, const std::vector<std::size_t>& id_from) {
  // A clash of ids (a group named as a widget) keeps the first.
  NodeIndex wanted;
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) wanted.emplace(tree.nodes[i].id, i);
  retire_gone(p, take_gone(p, tree, wanted));
  // Made or kept, then given their new place and data; what changed is
  // told to the clients that listen.
  const Placed placed = make_or_keep(p, tree, wanted);
  ChildrenBefore children = place(p, tree, placed.objects, window_of, id_from);
  announce_children(p, placed.objects, children);
  for (std::size_t i = 0; i < placed.objects.size(); ++i)
    if (placed.objects[i] && !placed.is_new[i]) announce_node_change(placed.objects[i], placed.before[i]);
  announce_windows(placed);
}

gboolean apply_pending(gpointer) {
  if (!g_published) return G_SOURCE_REMOVE;
  AccessBridge::Shared& s = *g_published->shared;
  std::map<int, std::optional<WindowTree>> pending;
  {
    std::lock_guard lock(s.mutex);
    pending = std::exchange(s.pending, {});
  }
  if (pending.empty()) return G_SOURCE_REMOVE;
  std::map<int, WindowTree>& windows = g_published->windows;
  for (auto& [window, tree] : pending)
    if (tree) windows[window] = std::move(*tree);
    else windows.erase(window);
  // The windows' trees one after another, each window a child of the
  // application.
  AccessTree all;
  std::vector<int> window_of;
  std::vector<std::size_t> id_from;
  for (const auto& [window, part] : windows) {
    const int offset = static_cast<int>(all.nodes.size());
    const std::string mark = window_mark(window);
    for (AccessNode n : part.tree.nodes) {
      n.id = mark + n.id;
      if (!n.labelled_by.empty()) n.labelled_by = mark + n.labelled_by;
      for (std::string& named : n.label_for) named = mark + named;
      if (n.parent >= 0) n.parent += offset;
      all.nodes.push_back(std::move(n));
      window_of.push_back(window);
      id_from.push_back(mark.size());
    }
  }
  g_published->applying = true;
  apply(*g_published, std::move(all), window_of, id_from);
  g_published->applying = false;
  return G_SOURCE_REMOVE;
}

// ---- Who listens: the event listeners other clients registered ----

DBusConnection* g_bus = nullptr;

void count_listeners() {
  if (!g_bus || !g_published) return;
  DBusMessage* call = dbus_message_new_method_call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                                   "org.a11y.atspi.Registry", "GetRegisteredEvents");
  if (!call) return;
  DBusError error;
  dbus_error_init(&error);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(g_bus, call, 2000, &error);
  dbus_message_unref(call);
  if (!reply) {
    dbus_error_free(&error);
    return;
  }
  int count = 0;
  const char* self = dbus_bus_get_unique_name(g_bus);
  DBusMessageIter top, entries;
  if (dbus_message_iter_init(reply, &top) && dbus_message_iter_get_arg_type(&top) == DBUS_TYPE_ARRAY) {
    dbus_message_iter_recurse(&top, &entries);
    while (dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_STRUCT) {
      DBusMessageIter entry;
      dbus_message_iter_recurse(&entries, &entry);
      const char* owner = nullptr;
      if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(&entry, &owner);
      if (owner && (!self || std::string_view(owner) != self)) ++count;
      dbus_message_iter_next(&entries);
    }
  }
  dbus_message_unref(reply);
  g_published->shared->listeners.store(count);
}

gboolean count_listeners_later(gpointer) {
  count_listeners();
  return G_SOURCE_REMOVE;
}

DBusHandlerResult registry_signal(DBusConnection*, DBusMessage* message, void*) {
  if (dbus_message_is_signal(message, "org.a11y.atspi.Registry", "EventListenerRegistered") ||
      dbus_message_is_signal(message, "org.a11y.atspi.Registry", "EventListenerDeregistered"))
    g_idle_add(count_listeners_later, nullptr);
  return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

void run(std::shared_ptr<AccessBridge::Shared> shared, std::promise<bool>* started) {
  GMainContext* context = g_main_context_default();
  g_main_context_push_thread_default(context);
  Published published;
  published.shared = shared;
  g_published = &published;
  install_util();
  published.root = ATK_OBJECT(make_object(0));
  data_of(published.root).root = true;
  data_of(published.root).node.name = shared->name;
  atk_object_set_role(published.root, ATK_ROLE_APPLICATION);
  // What the bridge reads of the root while it registers is no client's
  // question, and the interface waits for it meanwhile.
  published.applying = true;
  const int registered = atk_bridge_adaptor_init(nullptr, nullptr);
  published.applying = false;
  shared->last_asked = 0;
  if (registered != 0) {
    g_published = nullptr;
    g_object_unref(published.root);
    g_main_context_pop_thread_default(context);
    started->set_value(false);
    return;
  }
  g_bus = atspi_get_a11y_bus();
  if (g_bus) {
    dbus_bus_add_match(g_bus, "type='signal',interface='org.a11y.atspi.Registry',member='EventListenerRegistered'",
                       nullptr);
    dbus_bus_add_match(g_bus, "type='signal',interface='org.a11y.atspi.Registry',member='EventListenerDeregistered'",
                       nullptr);
    dbus_connection_add_filter(g_bus, registry_signal, nullptr, nullptr);
    count_listeners();
  }
  shared->loop = g_main_loop_new(context, FALSE);
  shared->running = true;
  started->set_value(true);
  g_main_loop_run(shared->loop);
  if (g_bus) dbus_connection_remove_filter(g_bus, registry_signal, nullptr);
  atk_bridge_adaptor_cleanup();
  for (auto& [id, o] : published.objects) {
    o->data->defunct = true;
    g_object_unref(o);
  }
  published.objects.clear();
  g_published = nullptr;
  g_main_loop_unref(shared->loop);
  g_main_context_pop_thread_default(context);
}

// The bridge that runs, which later windows join (interface thread).
std::weak_ptr<AccessBridge::Shared> g_running;

}  // namespace

AccessBridge::AccessBridge(std::shared_ptr<Shared> shared, int window, bool owner)
    : shared_(std::move(shared)), window_(window), owner_(owner) {}

std::unique_ptr<AccessBridge> AccessBridge::start(std::string name, std::function<void()> wake) {
  const char* off = std::getenv("NO_AT_BRIDGE");
  if (off && std::string_view(off) == "1") return nullptr;
  // Without a session bus in the environment the bus library would start
  // one of its own, or look for one on the display: there is no
  // accessibility bus to speak of.
  auto named = [](const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v;
  };
  if (!named("DBUS_SESSION_BUS_ADDRESS") && !named("AT_SPI_BUS_ADDRESS")) return nullptr;
  // The toolkit's ATK hooks serve one tree a process: another window is
  // one more part of it.
  if (std::shared_ptr<Shared> running = g_running.lock()) {
    int window = 0;
    {
      std::lock_guard lock(running->mutex);
      window = running->windows++;
      running->wakes[window] = std::move(wake);
    }
    return std::unique_ptr<AccessBridge>(new AccessBridge(std::move(running), window, false));
  }
  auto shared = std::make_shared<Shared>();
  shared->name = std::move(name);
  shared->wakes[0] = std::move(wake);
  std::promise<bool> started;
  std::future<bool> ok = started.get_future();
  shared->thread = std::thread(run, shared, &started);
  if (!ok.get()) {
    shared->thread.join();
    return nullptr;
  }
  g_running = shared;
  return std::unique_ptr<AccessBridge>(new AccessBridge(std::move(shared), 0, true));
}

AccessBridge::~AccessBridge() {
  if (!owner_) {
    // The window leaves the application: its nodes go, the window first
    // told closed.
    {
      std::lock_guard lock(shared_->mutex);
      shared_->wakes.erase(window_);
      std::erase_if(shared_->requests, [&](const std::pair<int, AccessRequest>& r) { return r.first == window_; });
      shared_->pending[window_] = std::nullopt;
      ++shared_->generation;
    }
    shared_->last.erase(window_);
    g_idle_add(apply_pending, nullptr);
    return;
  }
  {
    std::lock_guard lock(shared_->mutex);
    shared_->wakes.clear();
  }
  g_main_loop_quit(shared_->loop);
  shared_->thread.join();
  g_running.reset();
}

bool AccessBridge::wanted() const {
  if (shared_->listeners.load(std::memory_order_relaxed) > 0) return true;
  const Clock::time_point asked{Clock::duration(shared_->last_asked.load(std::memory_order_relaxed))};
  return Clock::now() - asked < kAskedLately;
}

void AccessBridge::publish(AccessTree tree, ImVec2 origin, float scale) {
  Shared& s = *shared_;
  WindowTree part{std::move(tree), origin, scale};
  if (auto last = s.last.find(window_); last != s.last.end() && last->second == part) return;
  s.last[window_] = part;
  std::lock_guard lock(s.mutex);
  ++s.generation;
  s.pending[window_] = std::move(part);
  g_idle_add(apply_pending, nullptr);
  s.published.notify_all();
}

std::vector<AccessRequest> AccessBridge::take_requests() {
  std::lock_guard lock(shared_->mutex);
  std::vector<AccessRequest> mine;
  std::erase_if(shared_->requests, [&](std::pair<int, AccessRequest>& r) {
    if (r.first != window_) return false;
    mine.push_back(std::move(r.second));
    return true;
  });
  return mine;
}

}  // namespace qw::uikit
