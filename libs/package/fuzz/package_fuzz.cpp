// libFuzzer entry of the package loader. Built with -DQW_FUZZ=ON in a build
// whose flags add AddressSanitizer (and compare tracing for guidance), e.g.
//   cmake -B build-fuzz -DQW_FUZZ=ON -DQW_TESTS=OFF \
//     -DCMAKE_CXX_FLAGS="-fsanitize=address -fsanitize-coverage=trace-cmp"
//   build-fuzz/libs/package/qw_package_fuzz -use_value_profile=1 -max_total_time=600 \
//     libs/package/tests/data
#include "package_fuzz_body.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::package::test::fuzz_one(data, size);
  return 0;
}
