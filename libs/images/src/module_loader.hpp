#pragma once
// Opening a module of the program's own (the picture module, the PDF
// object module) at one absolute place: the running program's folder joined
// with the location its build wrote into it. The library search path and the
// working folder play no part, so no outside input chooses what is loaded.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "qw/base/result.hpp"

namespace qw::images::modules {

// What a module must be: `label` names it in errors ("the picture module"),
// `entry` is the one function it exports, which returns its table; the
// table starts with its version and its size, which must be `version` and
// `size`.
struct ModuleKind {
  std::string_view label;
  const char* entry = nullptr;
  std::uint32_t version = 0;
  std::uint32_t size = 0;
};

// The program's folder joined with `location` (relative); an error naming
// the module when the program has no location for it or its own path is
// unknown.
Res<std::filesystem::path> module_path(const ModuleKind& kind, const char* location);

// Opens the module at `path` (absolute) and returns its table once the entry,
// the version, the size and `complete(table)` are right; otherwise the module
// is closed again and the error gives the path and why.
Res<const void*> open_module(const ModuleKind& kind, const std::filesystem::path& path,
                             bool (*complete)(const void* table));

// A table from `open_module` or `ModuleSlot::get` as its own type.
template <class Table>
Res<const Table*> typed(Res<const void*> table) {
  if (!table) return std::unexpected(table.error());
  return static_cast<const Table*>(*table);
}

// One module of the process: opened at the first `get()`, once, from any
// thread; a failure is logged once and returned to every caller. A program
// that links the implementation in registers its table with `use_linked`.
class ModuleSlot {
 public:
  using Location = const char* (*)();
  ModuleSlot(ModuleKind kind, Location location, bool (*complete)(const void* table))
      : kind_(kind), location_(location), complete_(complete) {}

  Res<const void*> get();
  bool loaded();
  Res<std::filesystem::path> path() const;
  Res<const void*> open(const std::filesystem::path& path) const { return open_module(kind_, path, complete_); }
  void use_linked(const void* table) { linked_.store(table, std::memory_order_release); }

 private:
  ModuleKind kind_;
  Location location_;
  bool (*complete_)(const void*);
  std::mutex mutex_;
  bool tried_ = false;
  std::atomic<const void*> linked_{nullptr};
  Res<const void*> opened_ = error("the module was not opened");
};

}  // namespace qw::images::modules
