// The control connection's wire format and its token.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "fd_io.hpp"

#include "qw/base/utf8.hpp"
#include "qw/desktop/app/control_server.hpp"
#include "qw/engine/config_folder.hpp"

namespace qw::desktop {
namespace {

// The server sends `error` to the client and then closes the connection.
ControlLine fatal(std::string text) {
  ControlLine l;
  l.kind = ControlLine::Kind::fatal;
  l.error = std::move(text);
  return l;
}

std::string os_error(int e) { return std::strerror(e); }

// The bytes go to a temporary file that only its owner may read, made in
// the folder, which then replaces the target.
Result<void, std::string> write_private_file(const std::filesystem::path& folder, std::string_view name,
                                             std::string_view bytes) {
  // mkostemp overwrites the X's in place, so `temp` then holds the real name. Being in the
  // target's folder lets the final rename replace the target in one step.
  std::string temp = (folder / fmt::format(".{}.XXXXXX", name)).string();
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail(os_error(errno));
  // The error number is passed in because close and unlink may change errno.
  auto give_up = [&](int e) -> Result<void, std::string> {
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(os_error(e));
  };
  // Sets the exact mode, whatever the umask left of it.
  if (::fchmod(fd, 0600) != 0) return give_up(errno);
  // write_all also returns false when a write takes nothing, which need not set errno; EIO stands
  // in then.
  if (!write_all(fd, bytes)) return give_up(errno ? errno : EIO);
  // Flushed before the rename, so that a crash does not leave the target's name on unwritten
  // contents.
  if (::fsync(fd) != 0) return give_up(errno);
  // give_up is not used from here on, as it would close the descriptor a second time.
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    return fail(os_error(e));
  }
  const std::string target = (folder / name).string();
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int e = errno;
    ::unlink(temp.c_str());
    return fail(os_error(e));
  }
  return {};
}

}  // namespace

// Blank text gives a default ControlLine, not an error. Bad UTF-8, bad JSON, a non-object or a
// missing string `method` is fatal, and such an answer carries no id.
ControlLine parse_control_line(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (!utf8::is_valid(line)) return fatal("not a control request (invalid UTF-8); closing the connection");
  std::string_view text = utf8::trim_white_space(line);
  if (text.empty()) return {};
  auto value = json::parse_text(text);
  if (!value)
    return fatal(fmt::format("bad JSON ({}); expected one JSON request object per line; closing the connection",
                             value.error().message()));
  json::Object* request = value->as_object();
  if (!request) return fatal("not a control request (expected a JSON object); closing the connection");
  json::Value* method = request->find("method");
  if (!method || !method->is_string())
    return fatal("not a control request (missing string `method`); closing the connection");
  ControlLine l;
  l.kind = ControlLine::Kind::request;
  l.method = std::move(*method->as_string());
  if (auto id = request->take("id")) l.id = std::move(*id);
  l.params = request->take("params").value_or(json::Value::empty_object());
  // A token that is not a string counts as absent, so the request is refused later, in a reply
  // that can still carry its id.
  if (const json::Value* token = request->find("token"); token && token->is_string()) l.token = *token->as_string();
  return l;
}

json::Value control_error(std::string_view text) {
  return json::Value::object({{"ok", false}, {"error", std::string(text)}});
}

// The id is echoed as the client sent it, whatever its JSON type. If the reply cannot be
// serialized, an error with the same id goes out in its place, so the client still gets a line to
// match.
std::string control_reply_line(json::Value reply, const std::optional<json::Value>& id) {
  if (id && reply.is_object()) reply.set("id", *id);
  auto text = json::to_compact(reply);
  if (!text) {
    json::Value refusal = control_error("the reply could not be written: " + text.error().message);
    if (id) refusal.set("id", *id);
    text = json::to_compact(refusal);
  }
  return *text + "\n";
}

// An empty secret matches nothing. The loop has no early exit, so its time does not tell where the
// first difference lies: `ab` against `ad` leaves `differ` at 0x62 ^ 0x64 = 6, hence false.
bool control_token_matches(const std::optional<std::string>& given, const std::string& secret) {
  if (!given || secret.empty() || given->size() != secret.size()) return false;
  unsigned char differ = 0;
  for (std::size_t i = 0; i < secret.size(); ++i)
    differ |= static_cast<unsigned char>((*given)[i] ^ secret[i]);
  return differ == 0;
}

Result<std::string, std::string> write_control_token(const std::filesystem::path& folder) {
  const std::string path = (folder / engine::kControlTokenFile).string();
  auto failed = [&](const std::string& why) { return fail(fmt::format("cannot write the control token {}: {}", path, why)); };
  std::error_code e;
  std::filesystem::create_directories(folder, e);
  if (e) return failed(e.message());
  unsigned char random[32];
  // getrandom may return fewer bytes than asked, so the loop goes on from `got` until all 32 are
  // filled.
  for (std::size_t got = 0; got < sizeof random;) {
    ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(os_error(errno));
    got += static_cast<std::size_t>(n);
  }
  std::string token;
  // Two digits per byte, zero-padded (10 becomes `0a`), so the token always has 64 characters.
  for (unsigned char byte : random) token += fmt::format("{:02x}", byte);
  if (auto written = write_private_file(folder, engine::kControlTokenFile, token); !written)
    return failed(written.error());
  return token;
}

// The server starts even if this fails and only prints the error, whereas a failed token write
// keeps it off.
Result<void, std::string> write_control_port(const std::filesystem::path& folder, std::uint16_t port) {
  if (auto written = write_private_file(folder, engine::kControlPortFile, fmt::format("{}\n", port)); !written)
    return fail(fmt::format("cannot write the control port {}: {}", (folder / engine::kControlPortFile).string(),
                            written.error()));
  return {};
}

}  // namespace qw::desktop
