/*
 * Loads and saves the JSON records of a configuration folder, keeping as much of a partly
 * unreadable record as still decodes. Loading runs from read_whole_file through a per-record
 * reader built on read_tolerantly, and load_config_file turns the outcome into a value, warnings
 * and a kept copy of the file. Saving goes through save_config_file, which looks at the file
 * already there before replacing it. No state is held between calls.
 */
#include "qw/desktop/app/config_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <fmt/format.h>

#include "qw/base/json.hpp"
#include "qw/base/log.hpp"
#include "qw/desktop/app/gpu.hpp"
#include "qw/desktop/shell/ui_state_json.hpp"
#include "qw/engine/file_access.hpp"

namespace qw::desktop {
namespace {

constexpr std::string_view kTarget = "quirewright::profile";

// A key given twice makes prefs.json and gpu.json unreadable; ui.json takes
// its later value, as every other record of the program reads it.
bool repeated_keys_allowed(std::string_view name) { return name == kUiStateFileName; }

// Loading and saving must use the same flag for a given file: parse_ui_state passes true itself,
// while saving asks repeated_keys_allowed. If the two differed, a save could set aside a file that
// had just loaded.
Result<json::Value, std::string> parse_config_text(std::string_view bytes, bool repeated_keys = false) {
  auto value = json::parse_text(bytes, json::ParseOptions{.duplicate_keys_are_errors = !repeated_keys});
  if (!value) return fail(value.error().message());
  return std::move(*value);
}

// Reads the record; when that fails, reads it without each member that
// does not read on its own (of a list, without the elements that do not).
// A text that is not a record at all, or an array of values that does not
// read, is set aside whole.
template <class T>
ConfigRead<T> read_tolerantly(std::string_view bytes, const std::function<Res<T>(json::Value)>& decode,
                              const std::function<void(json::Value&, std::vector<std::string>&)>& repair,
                              bool repeated_keys = false) {
  ConfigRead<T> out;
  auto parsed = parse_config_text(bytes, repeated_keys);
  if (!parsed) {
    out.set_aside = true;
    out.why = std::move(parsed.error());
    return out;
  }
  json::Value value = std::move(*parsed);
  // Repair may fill `dropped` even when the decode after it succeeds, so a whole read can still
  // report losses.
  if (repair && value.is_object()) repair(value, out.dropped);
  auto whole = decode(value);
  if (whole) {
    out.value = std::move(*whole);
    return out;
  }
  json::Object* members = value.as_object();
  if (!members) {
    out.set_aside = true;
    out.why = std::move(whole.error().message);
    return out;
  }
  std::vector<std::string> bad;
  for (json::Member& m : members->members_for_move()) {
    // This relies on a decoder that accepts a record with the other members absent; a required
    // member would make every other one fail here.
    auto alone = decode(json::Value::object({{m.key, m.value}}));
    if (alone) continue;
    // A list keeps the elements that read.
    if (json::Array* list = m.value.as_array()) {
      json::Array kept;
      std::vector<std::string> why;
      for (std::size_t i = 0; i < list->size(); ++i) {
        // For `[1, "x", 3]` where numbers are expected, elements 0 and 2 go to `kept` and `why`
        // gains one entry, for index 1.
        auto one = decode(json::Value::object({{m.key, json::Value::array({(*list)[i]})}}));
        if (one)
          kept.push_back(std::move((*list)[i]));
        else
          why.push_back(fmt::format("`{}[{}]`: {}", m.key, i, one.error().message));
      }
      json::Value filtered(std::move(kept));
      // Elements that read singly may still fail together, so the shortened list is tried as a
      // whole before it replaces the member. If it fails, the member is dropped as a unit and
      // `why` is not reported.
      if (decode(json::Value::object({{m.key, filtered}}))) {
        m.value = std::move(filtered);
        out.dropped.insert(out.dropped.end(), why.begin(), why.end());
        continue;
      }
    }
    out.dropped.push_back(fmt::format("`{}`: {}", m.key, alone.error().message));
    bad.push_back(m.key);
  }
  // Erased only after the loop, which is still walking these members.
  for (const std::string& key : bad) members->erase(key);
  // Members that read alone can still clash, hence a last decode of what is left. If it fails,
  // `dropped` is cleared, because nothing of the record is used.
  auto rest = decode(std::move(value));
  if (!rest) {
    out.set_aside = true;
    out.why = std::move(rest.error().message);
    out.dropped.clear();
    return out;
  }
  out.value = std::move(*rest);
  return out;
}

// `missing` is kept apart from `failed`: a file that does not exist gives the defaults without a
// warning and is simply created on save, while one that cannot be read gives a warning on load and
// is set aside on save.
enum class FileRead { read, missing, failed };

// Appends to `bytes`, so callers pass an empty string; after a failure midway it may hold part of
// the file.
FileRead read_whole_file(const std::filesystem::path& path, std::string& bytes, std::string& error_text) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return FileRead::missing;
    error_text = std::strerror(errno);
    return FileRead::failed;
  }
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_text = std::strerror(errno);
      ::close(fd);
      return FileRead::failed;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return FileRead::read;
}

// The name stays in the file's own folder, so a rename to it does not cross file systems.
std::filesystem::path set_aside_path(const std::filesystem::path& file) {
  return file.parent_path() / (file.filename().string() + std::string(kSetAsideSuffix));
}

// Writes the text over the file, first setting aside a file that no longer
// reads as JSON, so that nothing of it is lost.
Status save_config_file(const std::filesystem::path& folder, std::string_view name, std::string_view text) {
  std::error_code e;
  std::filesystem::create_directories(folder, e);
  const std::filesystem::path file = folder / name;
  std::string bytes, why;
  FileRead got = read_whole_file(file, bytes, why);
  // Only syntax is judged: valid JSON with members the decoder rejects does not count as damaged
  // and is overwritten. Neither does a missing file.
  bool damaged =
      got == FileRead::failed || (got == FileRead::read && !parse_config_text(bytes, repeated_keys_allowed(name)));
  // When the damaged file cannot be moved, the save ends here and leaves it in place.
  if (damaged && ::rename(file.c_str(), set_aside_path(file).c_str()) != 0)
    return error(fmt::format("{} was not written: the file there does not read and could not be kept as {} ({})",
                             file.string(), set_aside_path(file).filename().string(), std::strerror(errno)));
  if (auto written = engine::write_file_atomically(file, text); !written)
    return error(fmt::format("{}: {}", file.string(), written.error()));
  return {};
}

}  // namespace

// The value starts as the defaults and is replaced only when `read` did not set the file aside.
// `from_file` is true even if some members were dropped.
template <class T>
ConfigLoad<T> load_config_file(const std::filesystem::path& folder, std::string_view name, T defaults,
                               const std::function<ConfigRead<T>(std::string_view)>& read,
                               std::string_view log_target) {
  ConfigLoad<T> out{std::move(defaults), false, {}};
  const std::filesystem::path file = folder / name;
  const std::string aside = set_aside_path(file).filename().string();
  std::string bytes, why;
  FileRead got = read_whole_file(file, bytes, why);
  if (got == FileRead::missing) return out;
  if (got == FileRead::failed) {
    out.warnings.push_back(fmt::format("{}: {}; the defaults are used", name, why));
  } else {
    ConfigRead<T> r = read(bytes);
    if (r.set_aside) {
      // Moved, not copied, so the next load finds no file and takes the defaults without repeating
      // the warning.
      std::string kept = ::rename(file.c_str(), set_aside_path(file).c_str()) == 0
                             ? fmt::format("it is kept as {}", aside)
                             : fmt::format("it could not be kept as {} ({})", aside, std::strerror(errno));
      out.warnings.push_back(fmt::format("{} does not read ({}); {} and the defaults are used", name, r.why, kept));
    } else {
      out.value = std::move(r.value);
      out.from_file = true;
      if (!r.dropped.empty()) {
        // Here the original keeps its name and a copy is made, since the rest of it still loads.
        // Until a save replaces the file, each load makes the copy and the warnings again.
        auto copied = engine::write_file_atomically(set_aside_path(file), bytes);
        std::string kept = copied ? fmt::format("the file as it was is kept as {}", aside)
                                  : fmt::format("the file as it was could not be kept as {} ({})", aside,
                                                copied.error());
        for (const std::string& d : r.dropped)
          out.warnings.push_back(fmt::format("{}: dropped {}; the rest loads, {}", name, d, kept));
      }
    }
  }
  for (const std::string& w : out.warnings) log::warn(log_target, "{}", w);
  return out;
}

// The template's body is in this source file, so a further record type needs its own instantiation
// here or its callers will not link.
template ConfigLoad<engine::Prefs> load_config_file(const std::filesystem::path&, std::string_view, engine::Prefs,
                                                    const std::function<ConfigRead<engine::Prefs>(std::string_view)>&,
                                                    std::string_view);
template ConfigLoad<UiState> load_config_file(const std::filesystem::path&, std::string_view, UiState,
                                              const std::function<ConfigRead<UiState>(std::string_view)>&,
                                              std::string_view);
template ConfigLoad<GpuState> load_config_file(const std::filesystem::path&, std::string_view, GpuState,
                                               const std::function<ConfigRead<GpuState>(std::string_view)>&,
                                               std::string_view);

std::string serialize_prefs(const engine::Prefs& prefs) { return engine::prefs_to_json_text(prefs); }

ConfigRead<engine::Prefs> load_prefs_json(std::string_view bytes) {
  auto deserialize_prefs = [](json::Value v) { return engine::prefs_from_value(v); };
  ConfigRead<engine::Prefs> r = read_tolerantly<engine::Prefs>(bytes, deserialize_prefs, nullptr);
  // A set-aside read carries no decoded value, so the defaults are filled in for callers that use
  // this function directly.
  if (r.set_aside) r.value = engine::make_default_prefs();
  return r;
}

ConfigRead<UiState> parse_ui_state(std::string_view bytes) {
  auto decode = [](json::Value v) { return ui_state_from_repaired_json(std::move(v)); };
  auto repair = [](json::Value& state, std::vector<std::string>& dropped) {
    std::vector<std::string> why;
    drop_unreadable_docking_state(state, &why);
    for (std::string& w : why) {
      // Quotes the part before the first `: `, to match the entries read_tolerantly makes: in
      // `dock: bad id` the colon is at 4, so the name is `dock` and the reason starts at 6.
      std::size_t colon = w.find(": ");
      dropped.push_back(fmt::format("`{}`: {}", w.substr(0, colon), w.substr(colon + 2)));
    }
  };
  ConfigRead<UiState> r = read_tolerantly<UiState>(bytes, decode, repair, /*repeated_keys=*/true);
  if (r.set_aside) r.value = default_ui_state();
  return r;
}

ConfigLoad<engine::Prefs> load_prefs_file(const std::filesystem::path& folder) {
  return load_config_file<engine::Prefs>(folder, kPrefsFileName, engine::make_default_prefs(), load_prefs_json,
                                         kTarget);
}

ConfigLoad<UiState> load_ui_state_file(const std::filesystem::path& folder) {
  return load_config_file<UiState>(folder, kUiStateFileName, default_ui_state(), parse_ui_state, kTarget);
}

Status save_prefs_file(const std::filesystem::path& folder, const engine::Prefs& prefs) {
  return save_config_file(folder, kPrefsFileName, serialize_prefs(prefs));
}

Status save_ui_state_file(const std::filesystem::path& folder, const UiState& state) {
  std::string text;
  // A serialization failure is only logged and the save goes on; the returned status tells of the
  // file alone.
  if (auto written = serialize_ui_state(state, &text); !written)
    log::warn(kTarget, "{}: {}; written as null", kUiStateFileName, written.error().message);
  return save_config_file(folder, kUiStateFileName, text);
}

}  // namespace qw::desktop
