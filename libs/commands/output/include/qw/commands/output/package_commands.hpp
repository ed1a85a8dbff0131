#pragma once
// "file.package": everything needed to hand a document on, gathered into
// one folder through the safe output folders: the document with its placed
// files relinked to "Links", the font files that draw its text in
// "Document Fonts", an IDML copy, optionally a PDF, and "Instructions.txt".
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/output_folder.hpp"
#include "qw/fonts/font_face.hpp"

namespace qw::commands {

// The "file.package" row (it stands before "links.copyTo").
std::vector<engine::CommandDescriptor> package_commands();

engine::CommandResult cmd_file_package(engine::Engine& engine, const engine::DeclaredView& params);

// The folder joined with "{stem}.{extension}", refused when that is not a
// direct child of the folder.
Result<std::filesystem::path, engine::CommandError> package_file_path(const std::filesystem::path& folder,
                                                                      std::string_view stem,
                                                                      std::string_view extension);

// What a package run remembers of the font files it copied.
struct PackageFonts {
  std::filesystem::path folder;            // "Document Fonts", made on the first copy
  std::vector<std::string> copied_sources;  // font file paths already in the package
  std::vector<std::string> used_names;      // file names taken in the folder
};

// The face's file copied into the fonts folder (once per file); the report
// status: empty when it is in the package, else " — " and why not.
std::string copy_font_file(const engine::OutputRoot& root, const fonts::FontFace& face, PackageFonts& fonts,
                           std::vector<std::string>& files);

// The faces that glyph runs of the composition (and of its table cells
// and notes, down to 16 levels) were set in, each once, in the order met.
void collect_fallback_faces(const compose::ComposedStory& composition, int depth,
                            std::vector<compose::FaceRef>& faces);

}  // namespace qw::commands
