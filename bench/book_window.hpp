#pragma once
// The one-story book opened in the desktop program as a designer opens it,
// for the benchmarks that work in it by the X server's input: the book
// saved in the program's start folder, the window's layout written to its
// settings, the program started with the book and drawn, its window sized,
// the Type tool chosen, the caret in the middle of the story and its page
// in view, and the window found on the display.
#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "qw/base/cores.hpp"
#include "qw/base/json.hpp"
#include "qw/cli/perf.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/desktop/app/config_files.hpp"
#include "qw/desktop/docking/model.hpp"
#include "qw/package/package.hpp"
#include "started_program.hpp"
// Xlib's names after the program's.
#include "x_input.hpp"

namespace qw::bench {

// The designer's book: 289 pages of 4700 bytes a page held in one story
// (1.36 M characters), about 300 pages once set.
inline constexpr std::uint64_t kDesignerBookPages = 289;
inline constexpr std::uint64_t kDesignerBookCharsPerPage = 4700;

struct BookWindow {
  std::uint64_t story = 0;
  std::size_t middle = 0;  // the caret's offset
  std::size_t length = 0;  // the story's bytes at the start
  std::size_t page = 1;    // the page the caret is on
  std::array<int, 4> canvas{};  // x, y, width, height in the window
  Window window = 0;
};

// The book of `pages` pages of `chars_per_page` bytes each opened in
// `program` with the dock laid out as `layout` and the window `width`
// wide (1440 × 900, or 1920 × 1080); none, with `error` saying why, when a
// step fails.
inline std::optional<BookWindow> open_book_window(StartedProgram& program, XConnection& display, std::uint64_t pages,
                                                  std::uint64_t chars_per_page, int width,
                                                  const desktop::docking::DockLayout& layout, std::string& error) {
  auto built = cli::build_one_story_book(pages, chars_per_page);
  if (!built) {
    error = built.error();
    return std::nullopt;
  }
  BookWindow book;
  const StoryId story = built->stories.begin()->first;
  book.story = story.value;
  book.length = built->stories.begin()->second->text.size();
  book.middle = book.length / 2;
  // The page the middle of the story is set on (the book's pages are
  // single, a spread each).
  const compose::CompositionCacheRef composed = cli::compose_all_stories_cold(*built, usable_cores());
  const std::optional<std::size_t> spread = cli::spread_holding(*built, *composed, story, book.middle);
  if (!spread) {
    error = "the middle of the book's story is on no page";
    return std::nullopt;
  }
  book.page = *spread + 1;
  auto bytes = package::save_document_package(*built);
  if (!bytes) {
    error = "the book does not save: " + package::fmt_package_error(bytes.error());
    return std::nullopt;
  }
  std::ofstream(program.folder() / "work/book.quirewright", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  desktop::UiState ui = desktop::default_ui_state();
  ui.docking = layout;
  if (!desktop::save_ui_state_file(program.folder() / "config", ui)) {
    error = "the window's layout could not be written";
    return std::nullopt;
  }
  if (!program.start({"book.quirewright"}, error) || !program.until_drawn(error)) return std::nullopt;
  const std::string said = program.said();
  if (said.find(program.backend() == "vulkan" ? " on Vulkan (" : " on Gl (") == std::string::npos) {
    error = fmt::format("the program does not draw with {}: {}", program.backend(), said.substr(0, 400));
    return std::nullopt;
  }
  const std::string caret =
      fmt::format(R"({{"story": {}, "anchor": {}, "focus": {}}})", book.story, book.middle, book.middle);
  const std::string page = fmt::format(R"({{"command": "view.goToPage", "params": {{"page": {}}}}})", book.page);
  const std::string size = width == 1920 ? R"({"width": 1920, "height": 1080})" : R"({"width": 1440, "height": 900})";
  if (!program.request({"--method", "ui.resize", size}) ||
      !program.request({"--method", "ui.tool.select", R"({"tool": "type"})"}) ||
      !program.request({"text.select", caret}) || !program.request({"--method", "ui.menu.invoke", page})) {
    error = "the caret could not be placed in the middle of the book";
    return std::nullopt;
  }
  if (!display) {
    error = "the display does not open";
    return std::nullopt;
  }
  std::optional<Window> window;
  for (int i = 0; i < 100 && !(window = display.window_of(program.pid())); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!window) {
    error = "the program's window is not on the display";
    return std::nullopt;
  }
  book.window = *window;
  const std::optional<json::Value> inspected = parsed_answer(program.request({"--method", "ui.inspect"}));
  const json::Value* rect = inspected ? inspected->find("canvasRect") : nullptr;
  if (!rect || !rect->is_array() || rect->as_array()->size() != 4) {
    error = "the program names no canvas";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < 4; ++i)
    book.canvas[i] = static_cast<int>((*rect->as_array())[i].get_f64().value_or(0));
  return book;
}

}  // namespace qw::bench
