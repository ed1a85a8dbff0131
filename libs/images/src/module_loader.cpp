// Opening the program's own modules (see module_loader.hpp).
#include "module_loader.hpp"

#include <dlfcn.h>

#include <string>
#include <system_error>

#include "qw/base/log.hpp"

namespace qw::images::modules {

// Both tables begin with these two fields.
struct TableHead {
  std::uint32_t version = 0;
  std::uint32_t size = 0;
};

// Resolves location against the directory of the running executable: /opt/app/bin/tool with
// ../lib/m.so gives /opt/app/lib/m.so. The path is tidied as text only, so the file need not
// exist.
Res<std::filesystem::path> module_path(const ModuleKind& kind, const char* location) {
  if (!location) return error(fmt::format("this program has no {}", kind.label));
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.is_absolute())
    return error(fmt::format("the {} cannot be found: the program's own path is unknown ({})", kind.label,
                             ec ? ec.message() : exe.string()));
  return (exe.parent_path() / location).lexically_normal();
}

Res<const void*> open_module(const ModuleKind& kind, const std::filesystem::path& path,
                             bool (*complete)(const void* table)) {
  const auto refuse = [&](std::string_view why) {
    return error(fmt::format("the {} {} cannot be used: {}", kind.label, path.string(), why));
  };
  // An absolute path: dlopen then opens that file and searches nowhere.
  if (!path.is_absolute()) return refuse("its path is not absolute");
  // RTLD_NOW makes a missing symbol fail here rather than at a later call; RTLD_LOCAL keeps the
  // module's symbols from other libraries.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return refuse(why ? why : "it does not open");
  }
  using Entry = const void* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, kind.entry));
  const void* table = entry ? entry() : nullptr;
  const auto* head = static_cast<const TableHead*>(table);
  // Version and size are compared before complete runs, because it reads entries that a table of
  // another layout may not have. The text is built before dlclose, while head is still mapped.
  std::string fault;
  if (!entry)
    fault = fmt::format("it has no {}", kind.entry);
  else if (!table)
    fault = "it gives no table";
  else if (head->version != kind.version || head->size != kind.size)
    fault = fmt::format("it was built for table {} of {} bytes, this program needs table {} of {}", head->version,
                        head->size, kind.version, kind.size);
  else if (!complete(table))
    fault = "its table has empty entries";
  if (!fault.empty()) {
    dlclose(handle);
    return refuse(fault);
  }
  // Kept open for the rest of the process: the table points into it.
  return table;
}

Res<std::filesystem::path> ModuleSlot::path() const { return module_path(kind_, location_ ? location_() : nullptr); }

// A linked table is returned without the lock. Otherwise the module is tried once, and a failure
// is logged once and handed to every later caller.
Res<const void*> ModuleSlot::get() {
  if (const void* linked = linked_.load(std::memory_order_acquire)) return linked;
  std::lock_guard lock(mutex_);
  if (!tried_) {
    tried_ = true;
    auto where = path();
    opened_ = where ? open(*where) : Res<const void*>(std::unexpected(where.error()));
    if (!opened_) log::error("quirewright_render", "{}", opened_.error().message);
  }
  return opened_;
}

// Never opens the module: before the first get it is true only for a linked table.
bool ModuleSlot::loaded() {
  if (linked_.load(std::memory_order_acquire)) return true;
  std::lock_guard lock(mutex_);
  return tried_ && opened_.has_value();
}

}  // namespace qw::images::modules
