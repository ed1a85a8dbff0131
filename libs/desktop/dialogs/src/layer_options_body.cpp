// The body of Object Layer Options: one check box per layer of the placed
// PDF, bound to the layer's "visible" flag in the dialog's "layers" field.
#include <imgui.h>

#include "dialog_bodies.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

void show_layer_options_body(DialogFrame& frame) {
  json::Value layers = json::Value::empty_array();
  if (const json::Value* given = frame.dialog.fields.find("layers"); given && given->is_array()) layers = *given;
  if (layers.size() == 0) {
    if (frame.mirrored) dialog_label(frame, "This PDF has no layers.");
    else uikit::text(tr(frame.state, "This PDF has no layers."));
  }
  json::Value kept = json::Value::empty_array();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    json::Value layer = layers[i];
    const json::Value* name = layer.is_object() ? layer.find("name") : nullptr;
    // Layer names are the PDF's own, shown untranslated.
    const std::string label(name && name->as_string() ? utf8::trim_white_space(*name->as_string()) : "");
    const json::Value* visible = layer.is_object() ? layer.find("visible") : nullptr;
    bool on = !(visible && visible->is_bool()) || *visible->get_bool();
    ImGui::PushID(static_cast<int>(i));
    if (dialog_check_box(frame, "dialog_layer_" + std::to_string(i), label,
                         [&](const uikit::RecordedAs& as, const uikit::AccessibleName& heard, const std::string& id) {
                           return uikit::checkbox(as, heard, id.c_str(), &on);
                         }) &&
        layer.is_object())
      layer.set("visible", on);
    ImGui::PopID();
    kept.push(std::move(layer));
  }
  // Written back every frame, changed or not.
  frame.dialog.fields.set("layers", std::move(kept));
}

}  // namespace qw::desktop
