#pragma once
// The dialogs of the interface: the registry of dialog kinds (each with its
// defaults, title, pre-fill, body and commit), opening, setting, confirming
// and cancelling the open dialog, and the window that draws it each frame.
//
// A dialog is a `DialogState` (shell/dialog_state.hpp): a kind and a JSON
// map of fields. Menus, panels, tools, the follow-up of a command and
// control requests all open one the same way, and OK runs the kind's commit
// through the interface's command path, so a control client fills and
// confirms a dialog exactly as a person does.
//
// Kinds are matched exactly first; a kind registered as a prefix ("cmd:")
// takes every other kind that begins with it.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/dialog_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// What the button row asked for in a frame.
enum class DialogAction : std::uint8_t { none, ok, cancel };

// One frame of the open dialog: the body edits `dialog`, a copy that the
// window stores back after drawing.
struct DialogFrame {
  AppState& state;
  uikit::Window& window;
  DialogState& dialog;
  float width = 640;  // the content width in points
  // Set by a body whose widget takes Enter this frame (a multi-line box, a
  // key recorder): Enter then does not press OK.
  bool enter_taken = false;
  // Set for every body while the interface reads right to left: its grids,
  // lines, labels, check boxes, headings and section list then stand from
  // the right edge (see dialog_editors.hpp).
  bool mirrored = false;
  // What the body's pane is called to assistive technology where it is
  // more than the dialog's content (the section a paged dialog shows).
  std::string body_label;
};

using DialogBody = std::function<void(DialogFrame&)>;
// OK of a dialog already taken out of the application state; the result of
// its main command (null when it runs none) or the error text.
using DialogCommit = std::function<CommandOutcome(AppState&, DialogState)>;
// Fills, from the document, the fields an opener reads that the dialog does
// not hold yet; fields already there are never replaced.
using DialogPrefill = std::function<void(AppState&, DialogState&)>;
using DialogTitle = std::function<std::string(const AppState&, const DialogState&)>;
// The sections of a paged dialog, each its id (the `section` field's value)
// and its label.
using DialogSections = std::span<const std::pair<std::string_view, std::string_view>>;

struct DialogKind {
  std::string kind;     // "newDocument", or a prefix such as "cmd:"
  bool prefix = false;  // matched after every exact kind
  // Each member is added when the dialog does not hold its key.
  json::Value defaults = json::Value::empty_object();
  // Kept forms of the fields, after the defaults ("frameSize" writes its
  // numbers as picas …).
  std::function<void(DialogState&)> normalise;
  std::string title = "Dialog";  // English; translated when drawn
  DialogTitle title_of;          // when the title depends on the dialog
  DialogPrefill prefill;
  // True while the body takes every key itself (a shortcut being
  // recorded): Escape and Enter then neither cancel nor confirm.
  std::function<bool(const DialogState&)> takes_keys;
  DialogBody body;
  DialogCommit commit;
  // The OK button's label and the extra buttons of the row.
  std::string ok_label = "  OK  ";
  bool cancel_button = true;
  bool dont_save_button = false;
  float width = 640;  // the target content width
  // For a dialog that edits one thing, the parameters that say which, one
  // of which it must be opened with (a style's `name`, or `new`), and
  // what they open it on, in words ("the style `name` names, or …").
  std::vector<std::string> opened_on;
  std::string opened_on_what;
  // Fields the dialog reads when given, though it holds none of them as
  // it opens (Find/Change's `story`, the one story to search; a style's
  // `basedOn`, held once a person picks one), each with a value of the type
  // it takes (null: any): a request that sets one is told nothing of a
  // field the dialog does not have.
  json::Value read_when_given = json::Value::empty_object();
  // The prefixes of fields the dialog reads when given, one for each of its
  // sections of attributes ("p." for a paragraph style's, "c." for its
  // characters'): an attribute is held under it only once it is set.
  std::vector<std::string> read_prefixes;
  // A paged dialog's sections as it shows them with these fields
  // (Preferences lists the document's with a document open): a `section`
  // that is none of them is refused by name, where the dialog opened on a
  // page it does not have and showed nothing.
  std::function<DialogSections(const json::Value& fields)> sections;
  // A field the dialog reads in a form of its own (the table of contents'
  // rows): why a value given for it from outside does not read, where the
  // dialog would read it as nothing and drop what it held.
  std::function<std::optional<std::string>(std::string_view key, const json::Value& value)> field_refusal;
};

// Whether a dialog of `kind` reads `field` though it holds none of that
// name as it opens: one it is opened on, one of its `read_when_given`, or
// under one of its `read_prefixes`.
bool reads_when_given(const DialogKind& kind, std::string_view field);

// A kind with its title, commit, body and pre-fill.
DialogKind make_dialog_kind(std::string kind, std::string title, DialogCommit commit, DialogBody body = {},
                            DialogPrefill prefill = {});

// Adds a kind to the state's kinds, replacing one registered under the
// same text (and form), built-in or not. Interface thread only, before or
// between frames.
void register_dialog_kind(AppState& state, DialogKind kind);
// The kind's entry in the state: an exact kind first, then the longest
// prefix; none for a kind nobody registered. Every state has the built-in
// kinds; what a state registered is found in that state only.
const DialogKind* find_dialog_kind(const AppState& state, std::string_view kind);
// The fields a dialog of `kind` holds as it opens with none given.
json::Value fresh_dialog_fields(AppState& state, const std::string& kind);
// Why a request from outside may not open `kind` with `given`: it gives
// none of the parameters the dialog is opened on (see `opened_on`),
// said by their names and those it was given. Nothing when it may.
std::optional<std::string> dialog_opening_refusal(const AppState& state, std::string_view kind,
                                                  const json::Value& given);
// Every kind's text in the state, exact ones in byte order, then prefixes.
std::vector<std::string> dialog_kind_names(const AppState& state);

// Makes `new_dialog` give each kind of the state its defaults; the frame's
// dialog slot then draws the open dialog. Called once at start-up (again
// is harmless).
void install_dialogs(AppState& state);

// A dialog of `kind` as it opens with the given fields: those, then for
// kinds with a pre-fill what the document says for the fields not given,
// then the kind's defaults. Nothing is opened.
DialogState built_dialog(AppState& state, std::string kind, json::Value given);
// Opens a dialog of `kind` with the given fields (replacing any open one),
// its defaults and, for kinds with a pre-fill, what the document says for
// the fields not given. A find/change dialog replaced discards the search
// progress; a preview of the dialog replaced is withdrawn.
void open_dialog(AppState& state, std::string kind, json::Value given);

// Stores a field of a dialog; true when the change invalidates a find and
// change search in progress (the scope or object mode of a "findChange"
// dialog changed), which the caller then discards.
bool set_dialog_field(DialogState& dialog, std::string key, json::Value value);
// Why `value` cannot go into a field that takes what `like` is (the field's
// value in a new dialog of its kind): a number field takes a number or text
// that reads as a number or a length, a check box true or false, a text
// field text or a number, a list a list and a map a map; null clears any.
// None when it can.
std::optional<std::string> dialog_field_refusal(const json::Value& like, std::string_view key, const json::Value& value);
// The same on the open dialog, discarding the search progress when asked:
// "no dialog open" without one. A value of another type than the field
// takes (`dialog_field_refusal`, against a new dialog of the kind, what
// the field holds when a new one has no such field, or the form the kind
// reads it in when given) is refused, and the field keeps its value.
Result<void, std::string> set_open_dialog_field(AppState& state, std::string key, json::Value value);
// Why a control request may not put `value` under `key` of `dialog` (the
// open dialog, or for a dialog about to open with it, the dialog as it
// opens with the other fields given, `built_dialog`): the dialog has no such field — none it holds, none
// a new dialog of its kind holds, none it is opened on or reads when given,
// said with the fields it holds — or the value is of another type than the
// field takes (`dialog_field_refusal`). A dialog that holds no field as it
// opens reads what it is given without a word on its name, and a field of its own
// bookkeeping ("_…") is not named. Opening with a field and setting it ask
// this one question, so they take and refuse alike, in the same words.
std::optional<std::string> requested_field_refusal(AppState& state, const DialogState& dialog, std::string_view key,
                                                   const json::Value& value);

// {"id": kind, "fields": the map}.
Result<json::Value, std::string> serialize_dialog_state(const DialogState& dialog);

// OK: takes the open dialog and runs its kind's commit ("no dialog open",
// "unknown dialog <kind>").
CommandOutcome commit_dialog(AppState& state);
// Cancel: drops the open dialog, withdraws its live preview and any pending
// PDF import.
void cancel_dialog(AppState& state);
// After a failed OK: the committed dialog is open again with "status" set,
// in place of any dialog opened meanwhile.
void reopen_dialog_with_status(AppState& state, DialogState dialog, std::string status);
// The same, giving the text as the commit's error.
CommandOutcome reopen_with_error(AppState& state, DialogState dialog, std::string message);

// The dialog's window title, translated into the interface language.
std::string dialog_title(const AppState& state, const DialogState& dialog);

// The open dialog drawn as a modal window, once a frame; OK and Cancel act
// after the window is drawn.
void show_dialog_window(AppState& state, uikit::Window& window);
// A field of the open dialog was given a value from outside (a control
// request): the next frame ends any typing in the dialog's fields, so the
// field typed into shows the value given instead of writing its own text
// back over it.
void dialog_fields_set_from_outside(uikit::Window& window);

// The most a dialog's body may take of a screen `screen_height` tall: the
// room inside the window's padding and stroke, less 16, the title's
// `used_height`, the button row and the space around it; at least 1.
float dialog_body_height_limit(float screen_height, float padding, float stroke, float used_height,
                               float button_row_height, float item_spacing);

}  // namespace qw::desktop
