// libFuzzer's entry of every fuzz target: the build names the header of the
// target's body (QW_FUZZ_BODY) and the function that takes one input
// (QW_FUZZ_ONE); see qw_fuzz_target in qw.cmake. The bodies live beside the
// tests, which run them over the same inputs.
#include QW_FUZZ_BODY

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QW_FUZZ_ONE(data, size);
  return 0;
}
