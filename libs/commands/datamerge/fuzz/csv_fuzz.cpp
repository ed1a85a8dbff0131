// libFuzzer entry of the delimited-text parser, built with -DQW_FUZZ=ON
// (its own sources get AddressSanitizer and compare tracing), e.g.
//   cmake -B build-fuzz -DQW_FUZZ=ON -DQW_TESTS=OFF
//   build-fuzz/libs/commands/datamerge/qw_csv_fuzz -use_value_profile=1 -max_total_time=600 CORPUS
#include "csv_fuzz_body.hpp"

extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::commands::datamerge::test::fuzz_csv_one(data, size);
  return 0;
}
