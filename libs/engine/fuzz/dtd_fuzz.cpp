// libFuzzer entry of the DTD parser and validator, built with -DQW_FUZZ=ON
// (its own sources get AddressSanitizer and compare tracing), e.g.
//   cmake -B build-fuzz -DQW_FUZZ=ON -DQW_TESTS=OFF
//   build-fuzz/libs/engine/qw_dtd_fuzz -use_value_profile=1 -max_total_time=600 CORPUS
#include "dtd_fuzz_body.hpp"

extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::engine::test::fuzz_dtd_one(data, size);
  return 0;
}
