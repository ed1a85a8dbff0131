#pragma once
// The 13 font files compiled into the program, in load order, and the
// process-wide database's reading of them as they are needed.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "qw/fonts/font_database.hpp"

namespace qw::fonts {

const std::vector<std::span<const std::uint8_t>>& builtin_font_files();

// The family each compiled-in file holds, by index: the name its faces are
// found by (their WWS family is the same, where they name one).
std::string_view builtin_font_family(std::size_t file);

// The process-wide database reads a compiled-in file when a family it holds
// is first asked for, or when its whole list of faces is read: a run that
// sets no text in the compiled-in families reads none of them, where each
// read touched its file's pages. The faces stand first in the database's
// list, in file order, as when every file is read at its start. Other
// databases read every file when they are built; for them these do nothing.
void read_compiled_in_family(const FontDatabase& db, std::string_view family);
void read_every_compiled_in_file(const FontDatabase& db);
// The database's faces with those of the compiled-in family `family` read:
// for a search by family or WWS family alone, since the faces of other
// compiled-in families may not be in it yet.
std::shared_ptr<const std::vector<FontFaceRef>> loaded_faces_with_family(const FontDatabase& db,
                                                                         std::string_view family);
// The process-wide database, its compiled-in files not read yet.
FontDatabase* make_process_font_database();

}  // namespace qw::fonts
