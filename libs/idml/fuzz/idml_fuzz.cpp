// libFuzzer entry of the IDML import, built with -DQW_FUZZ=ON (its own
// sources get AddressSanitizer and compare tracing), e.g.
//   cmake -B build-fuzz -DQW_FUZZ=ON -DQW_TESTS=OFF
//   build-fuzz/libs/idml/qw_idml_fuzz -use_value_profile=1 -max_total_time=600 CORPUS
#include "idml_fuzz_body.hpp"

// GCC's compare tracing also reports floating-point compares, which the
// fuzzer's runtime does not take; they give no guidance here.
extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::idml::test::fuzz_one(data, size);
  return 0;
}
