// Opening the librsvg/poppler module at first use (see vector_module.hpp).
#include "qw/images/vector_module.hpp"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <system_error>

#include "qw/base/log.hpp"

// The module's place relative to the program's folder, defined by the
// source the build adds to each program that may open it; absent in the
// others, which then have no module to open.
extern "C" [[gnu::weak]] const char* qw_vector_module_location();

namespace qw::images {
namespace {

struct State {
  std::mutex mutex;
  bool tried = false;
  std::atomic<const VectorModule*> linked{nullptr};
  Res<const VectorModule*> opened = error("the picture module was not opened");
};

State& state() {
  static State s;
  return s;
}

bool table_complete(const VectorModule& t) {
  return t.svg_open && t.svg_close && t.svg_size_in_pixels && t.svg_view_box_size && t.svg_logical_size &&
         t.svg_render && t.pdf_open && t.pdf_close && t.pdf_page_count && t.pdf_page_size && t.pdf_render_page;
}

}  // namespace

Res<std::filesystem::path> vector_module_path() {
  if (!qw_vector_module_location) return error("this program has no picture module");
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.is_absolute())
    return error(fmt::format("the picture module cannot be found: the program's own path is unknown ({})",
                             ec ? ec.message() : exe.string()));
  return (exe.parent_path() / qw_vector_module_location()).lexically_normal();
}

Res<const VectorModule*> open_vector_module(const std::filesystem::path& path) {
  const auto refuse = [&](std::string_view why) {
    return error(fmt::format("the picture module {} cannot be used: {}", path.string(), why));
  };
  // An absolute path: dlopen then opens that file and searches nowhere.
  if (!path.is_absolute()) return refuse("its path is not absolute");
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return refuse(why ? why : "it does not open");
  }
  using Entry = const VectorModule* (*)();
  auto entry = reinterpret_cast<Entry>(dlsym(handle, kVectorModuleEntry));
  const VectorModule* table = entry ? entry() : nullptr;
  std::string fault;
  if (!entry)
    fault = fmt::format("it has no {}", kVectorModuleEntry);
  else if (!table)
    fault = "it gives no table";
  else if (table->version != kVectorModuleVersion || table->size != sizeof(VectorModule))
    fault = fmt::format("it was built for table {} of {} bytes, this program needs table {} of {}", table->version,
                        table->size, kVectorModuleVersion, sizeof(VectorModule));
  else if (!table_complete(*table))
    fault = "its table has empty entries";
  if (!fault.empty()) {
    dlclose(handle);
    return refuse(fault);
  }
  // Kept open for the rest of the process: the table points into it.
  return table;
}

Res<const VectorModule*> vector_module() {
  State& s = state();
  if (const VectorModule* linked = s.linked.load(std::memory_order_acquire)) return linked;
  std::lock_guard lock(s.mutex);
  if (!s.tried) {
    s.tried = true;
    auto path = vector_module_path();
    s.opened = path ? open_vector_module(*path) : Res<const VectorModule*>(std::unexpected(path.error()));
    if (!s.opened) log::error("quirewright_render", "{}", s.opened.error().message);
  }
  return s.opened;
}

bool vector_module_loaded() {
  State& s = state();
  if (s.linked.load(std::memory_order_acquire)) return true;
  std::lock_guard lock(s.mutex);
  return s.tried && s.opened.has_value();
}

void use_linked_vector_module(const VectorModule* table) {
  state().linked.store(table, std::memory_order_release);
}

}  // namespace qw::images
