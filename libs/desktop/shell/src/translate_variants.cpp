#include "qw/desktop/shell/translate_variants.hpp"

#include "qw/desktop/shell/translate.hpp"

namespace qw::desktop {

namespace {

struct InContext {
  std::string_view english;
  std::string_view context;
  std::string_view ukrainian;
};
constexpr InContext kUkrainian[] = {
    {"Columns", "table", "Стовпці"},
    {"Group", "selection", "Група"},
};

constexpr std::string_view kBuiltinWorkspaces[] = {
    "Advanced", "Book", "Digital Publishing", "Essentials", "Essentials Classic", "Interactive for PDF",
    "Printing and Proofing", "Typography"};

}  // namespace

std::string translate_ui_text_in_context(std::string_view language, std::string_view english, std::string_view context) {
  if (language == "uk")
    for (const InContext& row : kUkrainian)
      if (row.english == english && row.context == context) return std::string(row.ukrainian);
  return std::string(translate_ui_text(language, english));
}

std::string translate_with_count(std::string_view language, std::string_view label, std::uint64_t count) {
  const std::string_view translated = translate_ui_text(language, label);
  if (language == "uk" || language == "ka") return std::string(translated) + ": " + std::to_string(count);
  return std::to_string(count) + " " + std::string(translated);
}

std::span<const std::string_view> builtin_workspace_names() { return kBuiltinWorkspaces; }

std::string translate_workspace_name(std::string_view language, std::string_view name) {
  for (std::string_view builtin : kBuiltinWorkspaces)
    if (builtin == name) return std::string(translate_ui_text(language, name));
  return std::string(name);
}

}  // namespace qw::desktop
