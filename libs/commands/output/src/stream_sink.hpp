/*
 * Adapts an engine file stream to the PDF sink interface, passing each call and its result
 * straight through, with no buffering or error state added here.
 */
#pragma once
// A PDF written into a file as it is made.
#include <optional>
#include <string>
#include <string_view>

#include "qw/engine/file_access.hpp"
#include "qw/pdf/sink.hpp"

namespace qw::commands {

class StreamSink final : public pdf::PdfSink {
 public:
  explicit StreamSink(engine::FileStream& stream) : stream_(stream) {}
  bool write(std::string_view bytes) override { return stream_.write(bytes); }
  std::optional<pdf::ByteVec> read_back() override { return stream_.read_back(); }
  bool replace(std::string_view bytes) override { return stream_.replace(bytes); }
  std::string failure() const override { return stream_.failure(); }

 private:
  // Borrowed, not owned: the stream must outlive this sink.
  engine::FileStream& stream_;
};

}  // namespace qw::commands
