/*
 * Embeds the pattern text and the compressed word list in the program's read-only data and hands
 * each out as a view, without copying or opening a file at run time.
 */
#include "qw/hyphen/dictionary.hpp"
#include "qw/hyphen/patterns.hpp"

// The data files are pulled into the object file by the assembler.
#define QW_INCBIN(sym, file)                                                                       \
  asm(".section .rodata\n.global " #sym "\n.hidden " #sym "\n.balign 16\n" #sym ":\n.incbin \""  \
      QW_HYPHEN_DATA_DIR "/" file "\"\n.global " #sym "_end\n.hidden " #sym "_end\n" #sym          \
      "_end:\n.byte 0\n.previous\n");                                                              \
  extern "C" const unsigned char sym[];                                                            \
  extern "C" const unsigned char sym##_end[];

// The first argument becomes both the assembler label and the extern "C" name, which must match
// for the link to succeed.
QW_INCBIN(qw_hyphen_patterns, "en_us_patterns.txt")
QW_INCBIN(qw_hyphen_dictionary, "en_us_dictionary.deflate")

namespace qw::hyphen {

std::string_view builtin_pattern_text() {
  // The end label stands before the added zero byte, so the length leaves that byte out.
  return {reinterpret_cast<const char*>(qw_hyphen_patterns),
          static_cast<std::size_t>(qw_hyphen_patterns_end - qw_hyphen_patterns)};
}

std::span<const std::uint8_t> builtin_dictionary_stream() {
  return {reinterpret_cast<const std::uint8_t*>(qw_hyphen_dictionary),
          static_cast<std::size_t>(qw_hyphen_dictionary_end - qw_hyphen_dictionary)};
}

}  // namespace qw::hyphen
