/*
 * Carries out the interface's file actions: file dialogs for opening, placing and saving, dropped
 * files, PDF import, and the requests that commands leave for the interface. ask_for_file stores
 * one pending choice with a ticket; the dialog's answer lands in an inbox behind a mutex, and
 * take_file_choices matches it by ticket and runs the stored follow-up. An answer that comes after
 * ask_for_file has returned waits until drain_file_choices is called. Documents are remembered by
 * uid, so that an answer is followed in the document it was asked in.
 */
#include "qw/desktop/shell/file_actions.hpp"

#include <cmath>

#include "qw/base/ascii.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/doc/spread.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/images/pdf.hpp"

namespace qw::desktop {

namespace {

std::optional<std::uint64_t> active_uid(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  return slot ? std::optional(slot->uid) : std::nullopt;
}

// Turns a remembered uid into the slot's present position, which may have changed since the uid
// was stored.
std::optional<std::size_t> index_of_uid(const AppState& state, std::uint64_t uid) {
  for (std::size_t i = 0; i < state.engine.slots.size(); ++i)
    if (state.engine.slots[i].uid == uid) return i;
  return std::nullopt;
}

bool find_change_open(const AppState& state) { return state.dialog && state.dialog->id == "findChange"; }

// The page count of a PDF to be placed, when it has two or more; a file
// that cannot be read or counted counts as one page.
std::optional<std::uint32_t> pages_to_choose(AppState& state, std::string_view path) {
  // Without a reader hook the pages cannot be counted, and the file is placed without asking for a
  // page.
  if (!state.hooks.read_file_bytes) return std::nullopt;
  auto bytes = state.hooks.read_file_bytes(path);
  if (!bytes) return std::nullopt;
  std::optional<std::uint32_t> pages = images::count_pdf_pages(images::Bytes(bytes->data(), bytes->size()));
  if (!pages || *pages < 2) return std::nullopt;
  return pages;
}

// The 1-based absolute number of the page under a point of a document
// spread: the pages of the spreads before it, then the page of this one
// that holds x (its first when none does).
std::uint64_t absolute_page_number(const doc::Document& d, std::size_t spread, double x) {
  // With spreads of 1, 2 and 2 pages, a point on the second page of spread index 2 gives 3 + 2 =
  // 5. The left edge of a page belongs to it and the right edge does not, so a shared edge counts
  // for the page on the right.
  std::uint64_t before = 0;
  for (std::size_t i = 0; i < spread && i < d.spreads.size(); ++i) before += d.spreads[i]->pages.size();
  std::uint64_t within = 1;
  if (spread < d.spreads.size()) {
    const auto& pages = d.spreads[spread]->pages;
    for (std::size_t p = 0; p < pages.size(); ++p)
      if (x >= pages[p].x && x < pages[p].x + pages[p].width) {
        within = p + 1;
        break;
      }
  }
  return before + within;
}

}  // namespace

void after_command_update(AppState& state) {
  // The list is emptied before any request is handled, so a request added by a handler goes into
  // the fresh list and does not disturb this loop.
  std::vector<engine::InterfaceRequest> requests = std::move(state.engine.interface_requests);
  state.engine.interface_requests.clear();
  for (json::Value& request : requests) {
    // Compared with the state after the request: a dialog request that replaces Find/Change resets
    // the find state below, while one that opens Find/Change leaves it alone.
    const bool find_change_before = find_change_open(state);
    const std::string_view kind = request["kind"].get_string().value_or("");
    json::Value params = request.find("params") ? request["params"] : json::Value();
    if (kind == "dialog") {
      state.dialog = new_dialog(state, std::string(request["id"].get_string().value_or("")),
                                params.is_object() ? std::move(params) : json::Value::empty_object());
    } else if (kind == "view") {
      if (state.services.apply_view_request) state.services.apply_view_request(state, params);
    } else if (kind == "pick") {
      // A dialog that cannot open, or a file it cannot take, says why on the status line.
      (void)request_file_dialog(state, request["purpose"].get_string().value_or(""));
    } else if (kind == "notice") {
      // What a command did beside what was asked (a binding it removed).
      if (std::optional<std::string_view> text = request["text"].get_string()) state.last_command_error = std::string(*text);
    }
    if (find_change_before && !find_change_open(state)) state.engine.find_state.reset();
  }
  // Every active document has a view; its key is the main window's.
  if (std::optional<std::uint64_t> uid = active_uid(state)) state.views.try_emplace(ViewKey{*uid, 0, false});
}

namespace {

// The file action's failure, said in the status line too.
CommandOutcome say_why_not(AppState& state, std::string message) {
  state.last_command_error = message;
  return fail(std::move(message));
}

// The chosen answer's follow-up, in the document it was asked in.
CommandOutcome follow_choice(AppState& state, PendingFileChoice choice, const std::string& path) {
  // A choice asked with no document open has no origin and runs in whatever is active now.
  // Otherwise the origin is brought back first, and if that fails the follow-up does not run.
  if (choice.origin && active_uid(state) != choice.origin)
    if (CommandOutcome back = activate_origin_document(state, choice.origin); !back)
      return say_why_not(state, choice.action + ": " + back.error());
  CommandOutcome done = choice.then(state, path);
  if (!done) return say_why_not(state, choice.action + ": " + done.error());
  return done;
}

// The answers come; the one to the open question is followed, and its
// outcome given for `ticket`.
std::optional<CommandOutcome> take_file_choices(AppState& state, std::uint64_t ticket) {
  if (!state.hooks.file_inbox) return std::nullopt;
  std::vector<FileChoiceAnswer> answers;
  {
    // The lock covers only the swap. A follow-up may ask for another file, and a chooser that
    // answers at once locks this same mutex from its callback.
    std::lock_guard lock(state.hooks.file_inbox->mutex);
    answers.swap(state.hooks.file_inbox->choices);
  }
  std::optional<CommandOutcome> outcome;
  for (FileChoiceAnswer& answer : answers) {
    // An answer whose ticket is not that of the open question is dropped, so a late one cannot
    // trigger another question's follow-up.
    if (!state.file_choice || state.file_choice->ticket != answer.ticket) continue;
    // The choice is taken out and cleared before its follow-up runs; otherwise a follow-up asking
    // for another file would be refused because a dialog is already open.
    PendingFileChoice choice = std::move(*state.file_choice);
    state.file_choice.reset();
    if (!answer.path && choice.cancelled) choice.cancelled(state);
    // A cancelled dialog is a success with an empty result, not an error, and leaves the status
    // line alone.
    CommandOutcome done = answer.path ? follow_choice(state, std::move(choice), *answer.path) : CommandOutcome(json::Value());
    if (answer.ticket == ticket) outcome = std::move(done);
  }
  return outcome;
}

// The refusals come before any state changes, so a refused call leaves an open question untouched.
// `then` runs only for a chosen path, and `cancelled` only when the answer has none.
CommandOutcome ask_for_file(AppState& state, std::string_view action, FileChooserRequest request, FileChosen then,
                            FileCancelled cancelled = {}) {
  const std::string name(action);
  if (state.in_control_request)
    return say_why_not(state, name + ": a control request opens no file dialog; give the file's \"path\"");
  if (!state.hooks.file_chooser)
    return say_why_not(state, name + ": this run has no file dialogs (QUIREWRIGHT_NO_FILE_CHOOSER=1), so no file was chosen");
  if (state.file_choice) return say_why_not(state, name + ": a file dialog is already open; answer it first");
  if (!state.hooks.file_inbox) state.hooks.file_inbox = std::make_shared<FileInbox>();
  // Incremented before use, so the first ticket is 1 and 0 stays free for drain_file_choices.
  const std::uint64_t ticket = ++state.file_choice_tickets;
  // Stored before the chooser is called, because the chooser may answer within that call and
  // take_file_choices needs a pending choice to match.
  state.file_choice = PendingFileChoice{ticket, name, active_uid(state), std::move(then), std::move(cancelled)};
  // The callback touches only the inbox, under its lock, and not the state, so the answer may come
  // from another thread. Its shared pointer keeps the inbox alive until then.
  state.hooks.file_chooser(std::move(request), [inbox = state.hooks.file_inbox, ticket](std::optional<std::string> path) {
    std::lock_guard lock(inbox->mutex);
    inbox->choices.push_back(FileChoiceAnswer{ticket, std::move(path)});
  });
  // A dialog that answered at once is followed now.
  if (std::optional<CommandOutcome> outcome = take_file_choices(state, ticket)) return std::move(*outcome);
  // An empty success here means that the question is still open; the later outcome does not reach
  // this caller.
  return json::Value();
}

// The chosen file opened, or placed (a PDF of several pages asks for its
// page first).
CommandOutcome open_or_place_chosen(AppState& state, std::string_view kind, const std::string& path) {
  // Any kind other than "place", an empty one included, opens the file.
  if (kind == "place") {
    if (ends_with_ignoring_ascii_case(path, ".pdf"))
      if (std::optional<std::uint32_t> pages = pages_to_choose(state, path)) {
        // The active document is noted in the dialog's parameters as the target, or null when
        // there is none. The file is not placed at this point.
        std::optional<std::uint64_t> target = active_uid(state);
        state.dialog = new_dialog(state, "pdfImport", json::Value::object({{"path", path},
                                                                    {"page", "1"},
                                                                    {"pages", *pages},
                                                                    {"target", target ? json::Value(*target)
                                                                                      : json::Value()}}));
        return json::Value();
      }
    return place_file(state, json::Value::object({{"path", path}}));
  }
  return run_file_command(state, "file.open", json::Value::object({{"path", path}}));
}

}  // namespace

CommandOutcome choose_file_to_open(AppState& state, std::string_view action, std::string_view purpose, FileChosen then,
                                   FileCancelled cancelled) {
  return ask_for_file(state, action, FileChooserRequest{false, std::string(purpose), {}}, std::move(then),
                      std::move(cancelled));
}

CommandOutcome choose_file_to_save(AppState& state, std::string_view action, std::string_view suggested,
                                   FileChosen then) {
  return ask_for_file(state, action, FileChooserRequest{true, {}, std::string(suggested)}, std::move(then));
}

// With no question open the inbox is not read; an answer left there carries an old ticket and is
// skipped at the next reading.
void drain_file_choices(AppState& state) {
  // Ticket 0 is never given: every outcome has reached the status line.
  if (state.file_choice) take_file_choices(state, 0);
}

// The kind is copied into the follow-up as a string, since the view passed in may no longer be
// valid when the answer comes.
CommandOutcome request_file_dialog(AppState& state, std::string_view kind) {
  return choose_file_to_open(state, kind == "place" ? "Place" : "Open", kind,
                             [kind = std::string(kind)](AppState& s, const std::string& path) {
                               return open_or_place_chosen(s, kind, path);
                             });
}

// Parameters that are not an object go through unchanged, leaving the command to judge them.
CommandOutcome place_file(AppState& state, json::Value params) {
  if (params.is_object()) params.set("loadCursor", true);
  return run_file_command(state, "file.place", std::move(params));
}

bool is_document_path(std::string_view path) {
  for (std::string_view suffix : {".quirewright", ".idml", ".indd", ".indt"})
    if (ends_with_ignoring_ascii_case(path, suffix)) return true;
  return false;
}

CommandOutcome open_dropped_path(AppState& state, std::string_view path, std::optional<ScreenPoint> drop) {
  const std::string p(path);
  // The order sorts out dropped files: swatch files are loaded, document files are opened, and
  // whatever is left is placed. "A.IDML" counts as a document because case is ignored.
  if (ends_with_ignoring_ascii_case(path, ".ase"))
    return run_command_from_gui(state, "swatch.load", json::Value::object({{"path", p}}));
  if (is_document_path(path)) return run_file_command(state, "file.open", json::Value::object({{"path", p}}));
  json::Value params = json::Value::object({{"path", p}});
  // Without a spread under the pointer the command gets the path alone.
  if (auto at = spread_point_at_pointer(state, drop)) {
    const doc::SpreadRef ref = at->first;
    const bool parent = ref.kind == doc::SpreadRef::Kind::kParent;
    params.set("spread", json::Value::object({{"index", ref.index}, {"kind", parent ? "parent" : "doc"}}));
    // JSON has no NaN or infinity, so a coordinate that is not finite is sent as null.
    params.set("x", json::finite_or_null(at->second.x));
    params.set("y", json::finite_or_null(at->second.y));
    // The page number counts through the document's own spreads, so a drop on a parent spread
    // sends none.
    if (const engine::DocumentSlot* slot = engine::active_slot(state.engine); slot && !parent)
      params.set("page", absolute_page_number(*slot->document, ref.index, at->second.x));
  }
  return run_file_command(state, "file.place", std::move(params));
}

CommandOutcome select_tool(AppState& state, std::string_view tool) {
  return run_command_from_gui(state, "tool.select", json::Value::object({{"tool", std::string(tool)}}));
}

// A missing origin and one whose document has closed end the same way: the message goes to the
// status line and is returned as the error.
CommandOutcome activate_origin_document(AppState& state, std::optional<std::uint64_t> origin) {
  if (origin)
    if (std::optional<std::size_t> index = index_of_uid(state, *origin))
      return run_command_from_gui(state, "file.activate", json::Value::object({{"index", *index}}));
  std::string message = "Import cancelled: the originating document has closed";
  state.last_command_error = message;
  return fail(std::move(message));
}

CommandOutcome confirm_pdf_import(AppState& state, std::uint32_t page, std::string crop) {
  // The pending file is taken out before anything can fail, so confirming twice does not import it
  // twice, and after a failed activation it has to be chosen again.
  std::optional<FileRequest> pending = std::move(state.pending_pdf_import);
  state.pending_pdf_import.reset();
  if (!pending) return fail(std::string("PDF import cancelled: no pending file"));
  // The import goes to the document it was started in, even if another has become active since; if
  // that one has closed, nothing is placed.
  if (CommandOutcome activated = activate_origin_document(state, pending->origin); !activated) return activated;
  json::Value params = json::Value::object({{"name", pending->name},
                                            {"base64", engine::encode_base64(pending->bytes)},
                                            {"pdfPage", page},
                                            {"pdfCrop", std::move(crop)}});
  // Both ways run file.place, but place_file also sets "loadCursor".
  if (pending->action == "place") return place_file(state, std::move(params));
  return run_file_command(state, "file.place", std::move(params));
}

}  // namespace qw::desktop
