#include "qw/desktop/shell/dialog_state.hpp"

#include <atomic>

namespace qw::desktop {

namespace {

// Set once at start-up, read by every thread that builds a dialog.
std::atomic<DialogBuilder> g_builder{nullptr};

}  // namespace

DialogState new_dialog(std::string id, json::Value fields) {
  if (!fields.is_object()) fields = json::Value::empty_object();
  DialogState dialog{std::move(id), std::move(fields)};
  if (DialogBuilder builder = g_builder.load(std::memory_order_acquire)) builder(dialog);
  return dialog;
}

void set_dialog_builder(DialogBuilder builder) { g_builder.store(builder, std::memory_order_release); }

}  // namespace qw::desktop
