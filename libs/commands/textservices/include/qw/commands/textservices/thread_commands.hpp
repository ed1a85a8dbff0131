#pragma once
// Text threads: joining frames into a story's thread, breaking it and
// taking a frame out; autoflow, which threads a story into frames on new
// pages until its text fits; and the engine's smart text reflow of the
// primary story built on it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// The most pages one "text.thread" (or placing text) adds by autoflow, and
// the most the smart text reflow adds after one command.
inline constexpr std::uint64_t kAutoflowPageLimit = 2000;
inline constexpr std::uint64_t kReflowPageLimit = 500;

// The rows of the group, in table order.
std::vector<engine::CommandDescriptor> thread_commands();

struct OversetState {
  bool overset = false;
  std::size_t overset_start = 0;  // where the text that does not fit begins
  std::size_t laid_out = 0;       // bytes of text in frames
  std::size_t filled_frames = 0;  // frames holding text
  bool operator==(const OversetState&) const = default;
};
OversetState story_overset_state(const doc::Document& document, StoryId story);

// Adds pages after the page of the story's last frame, each with a frame
// on its margin box threaded after the last one, until the text fits;
// errors are invalid parameters of `command`. Returns the pages added. The
// document keeps what was added before a failure; callers drop it or not.
Result<std::uint64_t, engine::CommandError> autoflow_story(doc::Document& document, StoryId story,
                                                           std::uint64_t limit, std::string_view command);

// The engine's hook after an editing command: the primary story grows onto
// new pages while it is overset, or gives back the last pages whose frames
// the command emptied. A frame that was empty already before the command
// is on a page of the user's and stays. The document from before the
// command is the top step of the undo list, which the engine records
// before it runs this hook; a command that changed nothing records no step,
// and the top step is then the one the last reflow already gave pages
// back against.
std::optional<engine::ReflowOutcome> smart_text_reflow(engine::Engine& engine, engine::DocumentSlot& slot);

}  // namespace qw::commands
