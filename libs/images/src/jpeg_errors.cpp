/*
 * Sets up libjpeg error handling that jumps back to the caller's setjmp point on fatal errors and
 * drops all warnings and trace messages.
 */
#include "qw/images/jpeg_errors.hpp"

namespace qw::images {
namespace {

void error_exit(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  std::longjmp(errors->jump, 1);
}

void no_message(j_common_ptr, int) {}

}  // namespace

jpeg_error_mgr* jpeg_errors_by_jump(JpegErrors& errors) {
  jpeg_error_mgr* err = jpeg_std_error(&errors.base);
  err->error_exit = error_exit;
  err->emit_message = no_message;
  return err;
}

}  // namespace qw::images
