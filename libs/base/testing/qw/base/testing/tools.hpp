#pragma once
// For tests that check written files with outside tools: running a tool and
// reading what it printed, a temporary folder of the test process's own,
// and whole-file reads and writes.
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace qw::testing {

// What the shell command printed on standard output and standard error.
inline std::string run_tool(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe.get())) > 0) out.append(buf.data(), n);
  return out;
}

// A folder of this test process's own, removed when the process ends, so
// that test runs side by side do not share files.
struct ProcessTempDir {
  std::filesystem::path path;
  explicit ProcessTempDir(const std::string& prefix)
      : path(std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~ProcessTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  ProcessTempDir(const ProcessTempDir&) = delete;
  ProcessTempDir& operator=(const ProcessTempDir&) = delete;
};

// Writes the bytes to `dir`/`name`; the file's path.
inline std::string write_file(const std::filesystem::path& dir, const std::string& name,
                              const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path p = dir / name;
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

inline std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// LibreOffice converts the files into `format` ("pdf", "fodp",
// "txt:Text (encoded):UTF8") in `folder`, each to its own name with the
// format's extension, with a user profile of its own in that folder.
inline void convert_with_libreoffice(const std::filesystem::path& folder, const std::vector<std::string>& paths,
                                     const std::string& format) {
  const std::string out = folder.string();
  std::string files;
  for (const std::string& p : paths) files += " '" + p + "'";
  run_tool("cd '" + out + "' && timeout 180 soffice -env:UserInstallation=file://" + out +
           "/lo-profile --headless --convert-to '" + format + "' --outdir '" + out + "'" + files);
}

// One entry of a zip file on disk, as `unzip -p` prints it.
inline std::string zip_entry_text(const std::string& zip, const std::string& entry) {
  return run_tool("unzip -p '" + zip + "' '" + entry + "'");
}

// Stub programs in a folder of their own that is, for the object's life, the
// whole search path: for tests of code that runs outside programs by name.
class StubPath {
 public:
  explicit StubPath(const std::string& prefix)
      : dir_(std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    if (const char* p = std::getenv("PATH")) old_path_ = p;
    ::setenv("PATH", dir_.c_str(), 1);
  }
  ~StubPath() {
    ::setenv("PATH", old_path_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  StubPath(const StubPath&) = delete;
  StubPath& operator=(const StubPath&) = delete;

  const std::filesystem::path& dir() const { return dir_; }

  // A shell script called `name`; its body finds the folder in $D.
  void stub(const std::string& name, const std::string& body) const {
    const std::filesystem::path p = dir_ / name;
    std::ofstream(p) << "#!/bin/sh\nD='" << dir_.string() << "'\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
  }

  // A file the stubs wrote into the folder.
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  std::filesystem::path dir_;
  std::string old_path_;
};

}  // namespace qw::testing
