// libFuzzer entry of the math parser and typesetter (see CMakeLists.txt
// for the build); aborts when a formula gives SVG that is not well formed.
#include "math_fuzz_body.hpp"

// GCC's compare tracing also reports floating-point compares, which the
// fuzzer's runtime does not take; they give no guidance here.
extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::math::test::fuzz_one(data, size);
  return 0;
}
