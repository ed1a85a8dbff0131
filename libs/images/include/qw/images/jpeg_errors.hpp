#pragma once
// libjpeg's errors for the program's JPEG reader and writer. libjpeg
// reports a fatal error by calling `error_exit`, which must not return:
// these jump back to the setjmp of the call that began the work, and its
// warnings and messages are not printed.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace qw::images {

struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// Sets `errors` up so and gives what the compressor's or decompressor's
// `err` is to point at; the caller setjmps `errors.jump` before its first
// libjpeg call.
jpeg_error_mgr* jpeg_errors_by_jump(JpegErrors& errors);

}  // namespace qw::images
