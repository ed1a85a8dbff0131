// libFuzzer entry, built with -DQW_FUZZ=ON (see this folder's CMakeLists.txt):
//   build-fuzz/libs/desktop/app/qw_gpu_state_fuzz -max_total_time=600 CORPUS
#include "fuzz_bodies.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::desktop::test::fuzz_gpu_state_one(data, size);
  return 0;
}
