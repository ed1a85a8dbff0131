#pragma once
// The plain text the interface hands the system clipboard for a copy of
// page items, so that another program pasting gets their text.
#include <string>

#include "qw/engine/engine.hpp"

namespace qw::desktop {

// The text of the stories the engine clipboard's items show, each once, in
// the order of the items (groups descended into), joined by line feeds;
// U+FFFC when they hold no text.
std::string engine_clipboard_text(const engine::Engine& engine);

}  // namespace qw::desktop
