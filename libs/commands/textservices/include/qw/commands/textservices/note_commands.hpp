#pragma once
// Footnotes, endnotes and editorial notes: the three groups of the command
// table and the bodies their rows call. A note's reference is one marker
// character in its story's text; the n-th marker of a kind owns the n-th
// record of the story's list of that kind. Note ids are unique within
// their story, so every command names the story with the id.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/long_document.hpp"
#include "qw/doc/story.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// The rows of each group, in table order.
std::vector<engine::CommandDescriptor> footnote_commands();
std::vector<engine::CommandDescriptor> endnote_commands();
std::vector<engine::CommandDescriptor> note_commands();

// ---- footnotes ----

// Replaces the selected range by a reference to a new footnote holding
// `text` in the options' paragraph style; the caret moves to the end of
// the footnote's text. → {story, id}
engine::CommandResult apply_footnote_insert(engine::Engine& engine, std::string_view text);
engine::CommandResult apply_footnote_set_text(engine::Engine& engine, StoryId story, std::uint64_t id,
                                              std::string_view text);
// A caret inside the footnote's text goes back to where its reference was.
engine::CommandResult apply_footnote_delete(engine::Engine& engine, StoryId story, std::uint64_t id);
engine::CommandResult apply_footnote_options(engine::Engine& engine, doc::FootnoteOptions options);

// ---- endnotes ----

// The first endnote of a document makes the endnote story, in a frame on
// a new last page. → {story, id, frame}
engine::CommandResult apply_endnote_insert(engine::Engine& engine, StoryId story, std::size_t position,
                                           std::string_view text);
engine::CommandResult apply_endnote_edit(engine::Engine& engine, StoryId story, std::uint64_t id,
                                         std::string_view text);
engine::CommandResult apply_endnote_delete(engine::Engine& engine, StoryId story, std::uint64_t id);
engine::CommandResult apply_endnote_options(engine::Engine& engine, doc::EndnoteOptions options);

// ---- editorial notes ----

// The offset of the note's marker; none when the story has no note with the
// id or fewer markers than the note's place needs.
std::optional<std::size_t> editorial_note_position(const doc::Story& story, std::uint64_t id);

engine::CommandResult apply_note_new(engine::Engine& engine, StoryId story, std::size_t position,
                                     std::string_view text, std::string_view author);
engine::CommandResult apply_note_edit(engine::Engine& engine, StoryId story, std::uint64_t id,
                                      const std::optional<std::string>& text,
                                      const std::optional<std::string>& author);
engine::CommandResult apply_note_delete(engine::Engine& engine, StoryId story, std::uint64_t id);
engine::CommandResult apply_note_convert_to_text(engine::Engine& engine, StoryId story, std::uint64_t id);

}  // namespace qw::commands
