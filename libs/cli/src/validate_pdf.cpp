#include "qw/cli/validate_pdf.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "qw/base/json.hpp"

namespace qw::cli {
namespace {

// The whole file, or the system's description of why it can't be read (a
// folder fails on its first read).
Result<std::vector<std::uint8_t>, std::string> read_whole_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(std::string(std::strerror(errno)));
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      return fail(std::string(std::strerror(e)));
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
}

// Readers take a file as PDF when "%PDF-" stands within its first 1024
// bytes.
bool looks_like_pdf(const std::vector<std::uint8_t>& bytes) {
  constexpr std::string_view kHeader = "%PDF-";
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 1024));
  return head.find(kHeader) != std::string_view::npos;
}

void write_verdict(Console& console, const std::string& path, const std::vector<std::string>& issues) {
  json::Array list;
  for (const std::string& issue : issues) list.emplace_back(issue);
  json::Value verdict = json::Value::object(
      {{"issues", json::Value(std::move(list))}, {"path", path}, {"standard", "PDF/X-4"}, {"valid", issues.empty()}});
  auto text = json::to_pretty(verdict);
  write_out(console, (text ? *text : std::string()) + "\n");
}

}  // namespace

Outcome validate_pdf(Console& console, Args args, const Pdfx4Checker& check) {
  if (args.empty()) return fail(std::string("usage: omlayout-cli validate-pdf FILE.pdf"));
  const std::string& path = args[0];
  auto bytes = read_whole_file(path);
  if (!bytes) return fail(fmt::format("{}: {}", path, bytes.error()));

  // A file that is no PDF at all gets that one finding, not the list of
  // PDF/X rules it can't meet; it fails validation like any other file
  // with findings, so that scripts watching the error read one message.
  std::vector<std::string> issues =
      looks_like_pdf(*bytes) ? check(*bytes)
                             : std::vector<std::string>{"not a PDF file (no %PDF- header in its first 1024 bytes)"};
  write_verdict(console, path, issues);
  if (!issues.empty()) return fail(fmt::format("{} failed PDF/X-4 validation", path));
  return {};
}

}  // namespace qw::cli
