// libFuzzer entry of the PDF/X-4 check (it reads any PDF a user hands
// validate-pdf) and of the readers of written files, built with
// -DQW_FUZZ=ON, e.g.
//   cmake -B build-fuzz -DQW_FUZZ=ON -DQW_TESTS=OFF
//   mkdir -p /tmp/corpus
//   build-fuzz/libs/pdf/qw_pdfx_check_fuzz -use_value_profile=1 -max_total_time=600 /tmp/corpus libs/pdf/tests/data
// (new inputs go to the first folder, so the seeds in the tree stay as they are)
#include "pdfx_fuzz_body.hpp"

extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::pdf::test::fuzz_pdfx_one(data, size);
  return 0;
}
