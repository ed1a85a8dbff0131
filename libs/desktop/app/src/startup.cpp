#include "qw/desktop/app/startup.hpp"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "qw/base/log.hpp"
#include "qw/base/utf8.hpp"
#include "qw/commands/file/sample.hpp"
#include "qw/desktop/app/application.hpp"
#include "qw/desktop/app/config_files.hpp"
#include "qw/desktop/app/folders.hpp"
#include "qw/desktop/app/logger.hpp"
#include "qw/images/decode.hpp"
#include "qw/render/image_cache.hpp"
#include "qw/uikit/runner.hpp"
#include "qw/uikit/termination.hpp"

// The window icon, a 256 × 256 RGBA PNG pulled into the object file by the
// assembler.
asm(".section .rodata\n.global qw_app_icon\n.hidden qw_app_icon\n.balign 16\nqw_app_icon:\n.incbin \"" QW_APP_ICON
    "\"\n.global qw_app_icon_end\n.hidden qw_app_icon_end\nqw_app_icon_end:\n.byte 0\n.previous\n");
extern "C" const unsigned char qw_app_icon[];
extern "C" const unsigned char qw_app_icon_end[];

namespace qw::desktop {

namespace {

constexpr std::string_view kLog = "quirewright";

bool present(const char* name) { return std::getenv(name) != nullptr; }

// The allocator's defaults cost the window much memory it does not use:
// every thread that allocates (the render worker's eight raster threads
// among them) gets a heap of its own, and after the first large buffer
// freed (a decoded picture) the allocator keeps buffers of that size in
// those heaps instead of handing them back, about 20 MB a raster thread.
// Two heaps, and buffers of 1 MiB or more always given back to the system.
void bound_allocator_heaps() {
  if (mallopt(M_ARENA_MAX, 2) != 1) log::warn(kLog, "the allocator's heaps could not be bounded");
  if (mallopt(M_MMAP_THRESHOLD, 1 << 20) != 1) log::warn(kLog, "the allocator keeps large buffers");
}

std::optional<std::string> text_variable(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !utf8::is_valid(v)) return std::nullopt;
  return std::string(v);
}

std::optional<uikit::Image> decode_icon() {
  std::span<const std::uint8_t> png(reinterpret_cast<const std::uint8_t*>(qw_app_icon),
                                    static_cast<std::size_t>(qw_app_icon_end - qw_app_icon));
  std::optional<images::DecodedImage> decoded = images::decode_image_to_rgba(png);
  if (!decoded) {
    log::warn(kLog, "app icon: the picture is not a PNG that can be decoded");
    return std::nullopt;
  }
  return uikit::Image{static_cast<int>(decoded->width), static_cast<int>(decoded->height), std::move(decoded->pixels)};
}

// "--automation-read-root" or "--automation-write-root" for the option
// alone or joined with its value by "=", else none.
std::optional<std::string_view> root_option(std::string_view arg) {
  for (std::string_view name : {"--automation-read-root", "--automation-write-root"})
    if (arg == name || (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=')) return name;
  return std::nullopt;
}

}  // namespace

std::string version_text() {
  return std::string(kProductName) + " " + std::string(kDisplayVersion) + "\n" + std::string(kProductPage) + "\n";
}

std::optional<std::uint16_t> parse_control_port(std::string_view name, std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  std::string_view digits = utf8::trim_white_space(*value);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  bool number = !digits.empty();
  std::uint32_t port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') {
      number = false;
      break;
    }
    port = std::min<std::uint32_t>(port * 10 + static_cast<std::uint32_t>(c - '0'), 65536);
  }
  if (number && port <= 65535) return static_cast<std::uint16_t>(port);
  log::warn(kLog, "{}: {} is not a port number; the control channel is off", name, *value);
  return std::nullopt;
}

CommandLine parse_command_line(std::span<const std::string> args, std::optional<std::uint16_t> environment_port) {
  CommandLine line;
  line.control_port = environment_port;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--sample") {
      line.open_sample = true;
    } else if (arg == "--control") {
      line.control_port = i + 1 < args.size() ? parse_control_port("--control", args[++i]) : std::nullopt;
    } else if (std::optional<std::string_view> root = root_option(arg)) {
      // As the command-line program takes them: the next argument, or
      // joined with "=".
      std::optional<std::string>& slot = *root == "--automation-read-root" ? line.read_root : line.write_root;
      std::size_t eq = arg.find('=');
      if (eq != std::string::npos && eq + 1 < arg.size())
        slot = arg.substr(eq + 1);
      else if (eq == std::string::npos && i + 1 < args.size())
        slot = args[++i];
      else
        log::warn(kLog, "{} needs a folder; the start folder stays the root", *root);
    } else if (arg == "--version") {
      line.version = true;
      return line;
    } else {
      line.files.push_back(arg);
    }
  }
  return line;
}

// A window shows a few pages at a time: the pictures decoded for them fit
// a budget well below what an export of many pages at once may hold.
void bound_decoded_pictures() {
  render::ImageCacheLimits limits;
  limits.high_bytes = std::uint64_t{256} << 20;
  limits.low_bytes = std::uint64_t{192} << 20;
  render::decoded_image_cache().set_limits(limits);
}

int run_desktop_program(int argc, char** argv) {
  bound_allocator_heaps();
  bound_decoded_pictures();
  DesktopLogger* logger = init_logging();
  std::optional<std::string> port_text = text_variable(kControlPortVariable);
  std::optional<std::uint16_t> environment_port =
      parse_control_port(kControlPortVariable, port_text ? std::optional<std::string_view>(*port_text) : std::nullopt);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  CommandLine line = parse_command_line(args, environment_port);
  if (line.version) {
    std::fputs(version_text().c_str(), stdout);
    return 0;
  }
  // The sample's pictures are made on threads of their own while the
  // window and its fonts are set up, so the sample opens at once.
  if (line.open_sample) commands::prepare_sample_pictures();

  std::optional<std::filesystem::path> config = resolve_config_dir();
  if (logger && config) {
    auto opened = open_log_file(*logger, *config / "logs");
    if (opened)
      log::info(kLog, "{} {}, log file {}", kProductName, kDisplayVersion, opened->string());
    else
      log::warn(kLog, "no log file: {}", opened.error());
  }

  uikit::WindowOptions window;
  window.title = std::string(kProductName);
  window.width = kWindowWidth;
  window.height = kWindowHeight;
  window.min_width = kWindowMinWidth;
  window.min_height = kWindowMinHeight;
  window.app_id = std::string(kApplicationId);
  window.icon = decode_icon();
  // The toolkit draws through Vulkan or OpenGL on X11 or Wayland; X11 is
  // used wherever there is one, unless Wayland is asked for.
  window.force_x11 = present("DISPLAY") && !present("QUIREWRIGHT_WAYLAND");

  std::optional<std::filesystem::path> gpu_path;
  if (!preference_files_disabled())
    if (std::optional<std::filesystem::path> folder = resolve_config_dir()) gpu_path = *folder / kGpuFileName;

  StartupOptions options;
  options.files = std::move(line.files);
  options.gpu = choose_graphics_backend(gpu_path, kPackageVersion);
  // Without a choice the back-end variable picks (the window's default).
  if (options.gpu) uikit::set_window_backends(allowed_backends(*options.gpu));
  options.control_port = line.control_port;
  options.open_sample = line.open_sample;
  std::error_code ec;
  std::string start_folder = std::filesystem::current_path(ec).string();
  options.read_root = line.read_root.value_or(start_folder);
  options.write_root = line.write_root.value_or(start_folder);

  // A kill or the session's end keeps the unsaved work and ends without a
  // question, where the platform's quit asked about it and stayed open.
  uikit::watch_termination_signals();
  Status ran = uikit::run_window_app(window, [&](uikit::Window& w) { return create_application(w, std::move(options)); });
  if (!ran) {
    std::fprintf(stderr, "Error: %s\n", ran.error().message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace qw::desktop
