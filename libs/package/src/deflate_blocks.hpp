#pragma once
// Where the blocks of a raw deflate stream lie, found by decoding their
// codes without producing their bytes: enough to turn a whole stream a
// compressor made (its last block marked final) into a piece that another
// piece may follow in one stream.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qw::package {

// The final block of a stream: the bit its header starts at (the final
// flag) and the bit just past its end-of-block code, counted from the
// first bit of the stream (bit 0 of byte 0, least significant first).
struct FinalBlock {
  std::uint64_t header_bit = 0;
  std::uint64_t end_bit = 0;
};

// The final block of the raw deflate stream `stream` begins with; none when
// the bytes are not such a stream (a code the block does not define, a
// stored block whose length check fails, or the bytes ending first).
std::optional<FinalBlock> find_final_block(std::span<const std::uint8_t> stream);

// Makes the whole stream `stream` a piece that ends on a byte boundary
// without ending the stream, as zlib's sync flush ends one: the final flag
// cleared and an empty stored block appended. False, `stream` unchanged,
// when it is not a whole stream that ends with its final block.
bool continue_after(std::vector<std::uint8_t>& stream);

}  // namespace qw::package
