#pragma once
// Helpers of the text import tests: zip packages built in memory, the text
// of a story's paragraphs, and running a tool over a file.
#include <zip.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qw/doc/story_edit.hpp"
#include "qw/textimport/import.hpp"

namespace qw::textimport::test {

using Entries = std::vector<std::pair<std::string, std::string>>;

inline std::string make_zip(const Entries& entries) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_source_keep(out);
  zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &err);
  for (const auto& [name, data] : entries) {
    zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
    zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8);
  }
  zip_close(za);
  zip_stat_t st;
  zip_stat_init(&st);
  zip_source_stat(out, &st);
  std::string bytes(st.size, '\0');
  zip_source_open(out);
  zip_source_read(out, bytes.data(), bytes.size());
  zip_source_close(out);
  zip_source_free(out);
  zip_error_fini(&err);
  return bytes;
}

// The paragraphs of a story's text.
inline std::vector<std::string> paragraphs(const doc::Story& story) {
  std::vector<std::string> out;
  for (auto [s, e] : doc::story_paragraph_ranges(story)) out.push_back(story.text.substr(s, e - s));
  return out;
}

inline ImportResult import_string(std::string_view name, std::string_view bytes) {
  return import_text_file(name, as_bytes(bytes));
}

// A WordprocessingML document part around the given body content.
inline std::string word_document(std::string_view body) {
  return std::string(
             R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
             R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)") +
         std::string(body) + "</w:body></w:document>";
}

inline std::string word_part(std::string_view root, std::string_view content) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><w:)") + std::string(root) +
         R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)" +
         std::string(content) + "</w:" + std::string(root) + ">";
}

inline std::string docx(std::string_view body, Entries more = {}) {
  Entries e{{"word/document.xml", word_document(body)}};
  for (auto& m : more) e.push_back(std::move(m));
  return make_zip(e);
}

// A table row and cell of WordprocessingML, with their properties (none
// when empty); the cell holds one paragraph of the text.
inline std::string word_row(std::string_view properties, std::string_view cells) {
  return "<w:tr>" + (properties.empty() ? "" : "<w:trPr>" + std::string(properties) + "</w:trPr>") +
         std::string(cells) + "</w:tr>";
}

inline std::string word_cell(std::string_view properties, std::string_view text) {
  return "<w:tc>" + (properties.empty() ? "" : "<w:tcPr>" + std::string(properties) + "</w:tcPr>") + "<w:p>" +
         (text.empty() ? "" : "<w:r><w:t>" + std::string(text) + "</w:t></w:r>") + "</w:p></w:tc>";
}

// A complex field of WordprocessingML: its instruction, then its result
// as one run.
inline std::string word_field(std::string_view instruction, std::string_view result) {
  return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" +
         std::string(instruction) + "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
         "<w:r><w:t xml:space=\"preserve\">" + std::string(result) +
         "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// The attributes of the run that holds the whole of the text's first
// occurrence; none when no run does.
inline std::optional<doc::CharAttrs> attrs_of_run_holding(const doc::Story& story, std::string_view text) {
  const std::size_t from = story.text.find(text);
  if (from == std::string::npos) return std::nullopt;
  std::size_t at = 0;
  for (const auto& r : story.chars) {
    if (from >= at && from + text.size() <= at + r.len) return r.format->over;
    at += r.len;
  }
  return std::nullopt;
}

// Runs a command line; the exit status and everything it printed.
inline std::pair<int, std::string> run_command(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return {-1, out};
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

inline bool have_tool(const std::string& name) {
  return run_command("command -v " + name).first == 0;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// A fresh scratch folder under the system's temporary folder.
inline std::filesystem::path scratch_dir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("qw_textimport_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace qw::textimport::test
