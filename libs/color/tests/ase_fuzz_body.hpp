#pragma once
// One input of the swatch exchange fuzz target: the bytes as an .ase file a
// user loads. What reads comes back the same through the writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "qw/color/swatch_exchange.hpp"

namespace qw::color::test {

inline void fuzz_ase_one(const std::uint8_t* data, std::size_t size) {
  auto read = read_swatch_exchange(std::span<const std::uint8_t>(data, size));
  if (!read) {
    (void)format_swatch_exchange_error(read.error());
    return;
  }
  const std::vector<std::uint8_t> written = write_swatch_exchange(*read);
  auto again = read_swatch_exchange(written);
  if (!again || again->size() != read->size()) std::abort();
  for (std::size_t i = 0; i < read->size(); ++i)
    if ((*again)[i].name != (*read)[i].name || (*again)[i].value.value.index() != (*read)[i].value.value.index()) std::abort();
}

}  // namespace qw::color::test
