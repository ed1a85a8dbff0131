/*
 * Embeds font files as raw bytes in the program's read-only data and hands them out as spans in a
 * fixed order. The assembler sets a start and an end label around each file, the list pairs these
 * labels into spans, and the family lookup turns a position in the list into a name without
 * opening the font. List and lookup are tied by that order alone, so adding or moving a file means
 * changing both.
 */
#include "builtin_fonts.hpp"

// The font files are pulled into the object file by the assembler, which
// keeps compile time and memory independent of their size.
#define QW_INCBIN(sym, file)                                                                      \
  asm(".section .rodata\n.global " #sym "\n.hidden " #sym "\n.balign 16\n" #sym ":\n.incbin \"" \
      QW_FONTS_DATA_DIR "/" file "\"\n.global " #sym "_end\n.hidden " #sym "_end\n" #sym          \
      "_end:\n.byte 0\n.previous\n");                                                             \
  extern "C" const unsigned char sym[];                                                           \
  extern "C" const unsigned char sym##_end[];

QW_INCBIN(qw_font_ss3_regular, "SourceSans3-Regular.ttf")
QW_INCBIN(qw_font_ss3_semibold, "SourceSans3-Semibold.ttf")
QW_INCBIN(qw_font_ss3_bold, "SourceSans3-Bold.ttf")
QW_INCBIN(qw_font_ss3_italic, "SourceSans3-It.ttf")
QW_INCBIN(qw_font_sf4_regular, "SourceSerif4-Regular.ttf")
QW_INCBIN(qw_font_sf4_italic, "SourceSerif4-It.ttf")
QW_INCBIN(qw_font_sf4_semibold, "SourceSerif4-Semibold.ttf")
QW_INCBIN(qw_font_sf4_bold, "SourceSerif4-Bold.ttf")
QW_INCBIN(qw_font_sf4_bold_italic, "SourceSerif4-BoldIt.ttf")
QW_INCBIN(qw_font_inter_regular, "Inter-Regular.otf")
QW_INCBIN(qw_font_inter_medium, "Inter-Medium.otf")
QW_INCBIN(qw_font_inter_semibold, "Inter-SemiBold.otf")
QW_INCBIN(qw_font_jbm_regular, "JetBrainsMono-Regular.ttf")

namespace qw::fonts {

namespace {
// The length is the distance between the two labels, so both must come from the same macro use;
// the zero byte after the end label is not counted.
std::span<const std::uint8_t> span_of(const unsigned char* begin, const unsigned char* end) {
  return {reinterpret_cast<const std::uint8_t*>(begin), static_cast<std::size_t>(end - begin)};
}
}  // namespace

const std::vector<std::span<const std::uint8_t>>& builtin_font_files() {
  // Built once, on the first call, and kept until exit; the spans point into the program's image,
  // so no font bytes are copied.
  static const std::vector<std::span<const std::uint8_t>> files = {
      span_of(qw_font_ss3_regular, qw_font_ss3_regular_end),
      span_of(qw_font_ss3_semibold, qw_font_ss3_semibold_end),
      span_of(qw_font_ss3_bold, qw_font_ss3_bold_end),
      span_of(qw_font_ss3_italic, qw_font_ss3_italic_end),
      span_of(qw_font_sf4_regular, qw_font_sf4_regular_end),
      span_of(qw_font_sf4_italic, qw_font_sf4_italic_end),
      span_of(qw_font_sf4_semibold, qw_font_sf4_semibold_end),
      span_of(qw_font_sf4_bold, qw_font_sf4_bold_end),
      span_of(qw_font_sf4_bold_italic, qw_font_sf4_bold_italic_end),
      span_of(qw_font_inter_regular, qw_font_inter_regular_end),
      span_of(qw_font_inter_medium, qw_font_inter_medium_end),
      span_of(qw_font_inter_semibold, qw_font_inter_semibold_end),
      span_of(qw_font_jbm_regular, qw_font_jbm_regular_end),
  };
  return files;
}

std::string_view builtin_font_family(std::size_t file) {
  // Each bound is the first index of the next family: file 8 fails the first test and passes the
  // second.
  if (file < 4) return "Source Sans 3";
  if (file < 9) return "Source Serif 4";
  if (file < 12) return "Inter";
  return "JetBrains Mono";
}

}  // namespace qw::fonts
