#pragma once
// One input of the recovery fuzz target: the bytes as one entry a recovery
// folder holds, "NAME\nSIDE-RECORD\nPACKAGE": the files NAME.json (the side
// record) and NAME.quirewright (the package) in a folder of their own. The
// folder is listed and its entries reopened into the session folder of
// this process, as the desktop program does at its start; whatever the
// files hold, that gives rows, documents or an error, never a crash. The
// documents reopened are discarded again, so each input starts afresh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "qw/engine/engine.hpp"
#include "qw/engine/recovery.hpp"

namespace qw::engine::test {

struct RecoveryFuzzFolders {
  std::filesystem::path entries;
  std::string session;
};

// Made once a process: a folder for the entries and this process's run
// folder, the session folder the entries move into.
inline const RecoveryFuzzFolders& recovery_fuzz_folders() {
  static const RecoveryFuzzFolders folders = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "qw-recovery-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    const std::filesystem::path base(pattern);
    auto run = isolate_recovery_run((base / "runs").string());
    if (!run) std::abort();
    return RecoveryFuzzFolders{base / "entries", *run};
  }();
  return folders;
}

inline void write_fuzz_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void fuzz_recovery_one(const std::uint8_t* data, std::size_t size) {
  const RecoveryFuzzFolders& folders = recovery_fuzz_folders();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto field = [&] {
    const std::size_t feed = input.find('\n');
    std::string_view out = input.substr(0, feed);
    input.remove_prefix(feed == std::string_view::npos ? input.size() : feed + 1);
    return out;
  };
  std::string name(field());
  const std::string_view side = field();
  // The name stands for a file name: one that cannot be one becomes "7".
  if (name.empty() || name.size() > 200 || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
    name = "7";

  std::error_code ec;
  std::filesystem::remove_all(folders.entries, ec);
  std::filesystem::create_directory(folders.entries, ec);
  write_fuzz_file(folders.entries / (name + ".json"), side);
  write_fuzz_file(folders.entries / (name + ".quirewright"), input);

  const json::Value listing = recovery_listing(folders.entries.string());
  if (!listing.is_array()) std::abort();
  Engine engine = create_engine();
  engine.recovery_dir = folders.session;
  auto opened = open_recovery_entries(engine, folders.entries.string());
  if (!opened) {
    if (opened.error().display().empty()) std::abort();
    return;
  }
  for (std::size_t index : *opened)
    if (index >= engine.slots.size() || !engine.slots[index].modified()) std::abort();
  // Last first, so the indices of the others hold.
  for (std::size_t i = engine.slots.size(); i-- > 0;) discard_recovery_data(engine, i, std::nullopt);
}

}  // namespace qw::engine::test
