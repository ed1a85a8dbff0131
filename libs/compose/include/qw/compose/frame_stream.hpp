#pragma once
// A story composed a few frames at a time for a reader that takes each
// frame once, in the order of the story's thread, and lets it go when it
// is done with it (an export writing page after page): the composition is
// never held whole. The frames handed over are those the whole composition
// gives, keep violations aside (a frame handed over carries none).
//
// Only a story whose paragraphs each depend on nothing but where they
// start is composed so: no tables, notes, anchored objects, cross
// references, text variables or markers, keep options or spanning
// paragraphs, balanced columns, no other story's anchored object pushing
// it aside; others are composed whole, as the cache composes them.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "qw/base/ids.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/doc/document.hpp"

namespace qw::compose {

class FrameStream {
 public:
  ~FrameStream();
  FrameStream(const FrameStream&) = delete;
  FrameStream& operator=(const FrameStream&) = delete;

  // The story's frames in thread order, as composition sees them.
  std::span<const FrameSlot> slots() const;

  // Composes on until the frames up to index `frame` of the thread are set
  // (to the story's end when `frame` is past the last), and hands over the
  // frames set since the last call: a partial composition of them with the
  // story's styles and faces so far. A paragraph's frames come together,
  // so more may come than were asked for; none when they came before.
  ComposedStory take_through(std::size_t frame);

  // Every frame handed over.
  bool done() const;
  // The first frame handed over with columns and without a line (where an
  // overset story's text stopped), by its index in the thread.
  std::optional<std::size_t> first_empty_frame() const;
  // Once done: the whole composition without the lines of the frames
  // handed over (their text ranges and columns are kept), with its overset.
  const ComposedStory& whole() const;

  struct Impl;
  explicit FrameStream(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

// The story's frames to be taken as they are composed, from a composition
// like the one the composition cache makes of it; none when the story has
// to be composed whole. The document must outlive the stream.
std::unique_ptr<FrameStream> open_frame_stream(const doc::Document& document, StoryId story);

}  // namespace qw::compose
