#pragma once
// Placing text files: the file is read by the text import, its styles are
// merged into the document under a conflict rule and a style map, and the
// text goes to the insertion point, into a frame or into a new text frame;
// a story that fills a frame can stay linked to its file.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::textimport {
struct ImportedText;
}

namespace qw::commands {

// Grows a story onto new pages, each with a frame threaded after the last,
// until it fits or `limit` pages were added; the pages added, or an error
// under `command`. The text services lend it.
using StoryAutoflow = Result<std::uint64_t, engine::CommandError> (*)(doc::Document& document, StoryId story,
                                                                      std::uint64_t limit, std::string_view command);

// "file.place" for text files, in table order after the file rows; on its
// own it refuses `autoflow`.
std::vector<engine::CommandDescriptor> place_commands();
// "file.place" whose text placing autoflows with `autoflow`.
engine::CommandResult run_file_place(engine::Engine& engine, const engine::DeclaredView& params, StoryAutoflow autoflow);
// The "file.place" row running `run`, which passes its autoflow on.
engine::CommandDescriptor file_place_row(engine::CommandHandler run);

enum class StyleConflicts : std::uint8_t { kUseExisting, kRedefine, kAutoRename };

// An empty text counts as "useExisting"; else "unknown styleConflicts `…`
// (useExisting, redefine, autoRename)".
Result<StyleConflicts, std::string> parse_style_conflicts(std::string_view text);
std::string_view style_conflicts_name(StyleConflicts rule);

using StyleMap = std::map<std::string, std::string>;

// The entries of `map` whose target, byte for byte, names one of the
// document's paragraph or character styles; the keys are not looked at.
StyleMap keep_mappings_to_existing_styles(StyleMap map, const doc::Styles& styles);

// The rename map (imported name → document name) after applying it to the
// imported styles and text: styles named by `style_map` are dropped, the
// others and every paragraph and run reference are renamed; "autoRename"
// adds "{name}_wrd_{n}" for names the document already has.
StyleMap build_style_rename_map(const doc::Styles& styles, textimport::ImportedText& imported,
                                const StyleMap& style_map, StyleConflicts rule);

// Replaces the whole text of the story by the imported story; the first
// paragraph takes the imported first paragraph's format.
void fill_story_with_import(doc::Story& story, const doc::Story& imported);

// The file's modification time as a link records it, or none.
struct FileFingerprint {
  std::uint64_t size = 0;
  std::int64_t mtime = 0;
};

// The content hash a text-file link keeps of its file: the 64-bit FNV-1a
// hash of the bytes in 16 lowercase hexadecimal digits.
std::string file_content_hash(std::string_view bytes);

// `now` is seconds since 1970; a time 0 or 1 second before it is kept as 0.
doc::TextFileLink make_text_file_link(const std::string& path, std::string_view bytes,
                                      const std::optional<FileFingerprint>& fingerprint, const StyleMap& renames,
                                      StyleConflicts rule, bool remove_styles, const doc::Story& story,
                                      std::int64_t now);

// The text-file body of "file.place": `name` picks the reader, `path` is
// the file it came from (none for Base64 content).
engine::CommandResult place_text_file(engine::Engine& engine, const engine::DeclaredView& params, std::string_view name,
                                      std::string_view bytes, const std::optional<std::string>& path,
                                      const std::optional<FileFingerprint>& fingerprint,
                                      StoryAutoflow autoflow = nullptr);

// The last component of a path when it is a name, else the whole path
// (for a root, ".", ".." or a path ending in a separator).
std::string link_display_name(std::string_view path);

// The update of a linked story from its file's new bytes: imported again
// with the options its link stores, the whole text replaced and the link
// renewed (same path and options, new size, hash, time and story hash).
// Returns the import's warnings; the caller commits `document`.
Result<std::vector<std::string>, engine::CommandError> reimport_text_file_into_story(
    doc::Document& document, StoryId story, std::string_view bytes, const std::optional<FileFingerprint>& fingerprint);

}  // namespace qw::commands
