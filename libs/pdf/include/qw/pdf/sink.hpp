#pragma once
// Where a PDF goes as its objects are finished: a file being written (so
// that memory never holds the whole file), read back whole only by the
// steps that check or update a finished file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"

namespace qw::pdf {

using ByteVec = std::vector<std::uint8_t>;

class PdfSink {
 public:
  virtual ~PdfSink() = default;
  // Appends; false once a write failed (failure() says why).
  virtual bool write(std::string_view bytes) = 0;
  // Everything written so far; none when it can't be read.
  virtual std::optional<ByteVec> read_back() = 0;
  // The content replaced by `bytes`.
  virtual bool replace(std::string_view bytes) = 0;
  virtual std::string failure() const = 0;
};

// A sink writing into a stream that does what a sink does by the same
// names (the engine's file streams).
template <class Stream>
class StreamSink final : public PdfSink {
 public:
  explicit StreamSink(Stream& stream) : stream_(stream) {}
  bool write(std::string_view bytes) override { return stream_.write(bytes); }
  std::optional<ByteVec> read_back() override { return stream_.read_back(); }
  bool replace(std::string_view bytes) override { return stream_.replace(bytes); }
  std::string failure() const override { return stream_.failure(); }

 private:
  Stream& stream_;
};

// The file whole for the steps after writing that check or change it: the
// bytes in memory, or the sink's file read back on first use and written
// back by store() once something changed it.
class FinishedFile {
 public:
  FinishedFile(ByteVec& bytes, PdfSink* sink) : bytes_(bytes), sink_(sink) {}
  // None when the sink's file can't be read back.
  ByteVec* bytes();
  // The bytes were changed (they are written back by store()).
  void changed() { changed_ = true; }
  // With a sink: what changed written back, and the bytes let go of.
  Status store();

 private:
  ByteVec& bytes_;
  PdfSink* sink_ = nullptr;
  bool read_ = false;
  bool changed_ = false;
};

}  // namespace qw::pdf
