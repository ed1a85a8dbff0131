#pragma once
// Preflight's checks of each paragraph of a story (typography the system
// keeps but does not apply, the font families the characters are set in),
// kept paragraph by paragraph so that a check after an edit reads again
// only the paragraphs the edit changed.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "qw/commands/output/preflight.hpp"
#include "qw/doc/document.hpp"

namespace qw::commands {

// What the checks find in one paragraph, each finding once.
struct ParagraphFindings {
  std::uint64_t bytes = 0;  // its text and the line feed after it (none after the last)
  std::vector<std::string> notes;
  std::vector<std::string> families;  // in the order met
};

// What the checks found in one version of a story.
struct StoryParagraphs {
  // The version read and the styles it was read under, held so that no
  // edit can change them in place while the findings stand for them.
  std::shared_ptr<const doc::Story> story;
  std::shared_ptr<const doc::Styles> styles;
  // One a paragraph when the text holds as many paragraphs as the story
  // has formats; else only as many as both.
  std::vector<ParagraphFindings> paragraphs;
  bool whole = false;
  std::map<std::string, std::size_t> notes;  // each note with the count of paragraphs giving it
  std::vector<std::string> families;         // of all paragraphs, each once in the order first met
  std::uint64_t checked = 0;                 // the memo's check that last read the story
};

// Why a placed graphic's bytes cannot be drawn (none when they can), kept
// with the bytes it was found for.
struct GraphicFinding {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  std::optional<std::string> undrawable;
  std::uint64_t checked = 0;
};

struct PreflightMemo::Stories {
  std::unordered_map<std::uint64_t, StoryParagraphs> stories;
  // By the address of the bytes each holds.
  std::unordered_map<const void*, GraphicFinding> graphics;
  std::uint64_t checks = 0;
};

// Brings `findings` to `story` of `document`: when they are those of an
// earlier version of it read under the same styles, the paragraphs before
// and after what changed keep theirs and only the rest are read; else every
// paragraph is read. The findings are those of a reading from nothing.
void check_story_paragraphs(const doc::Document& document, const doc::StoryRef& story, StoryParagraphs& findings);

}  // namespace qw::commands
