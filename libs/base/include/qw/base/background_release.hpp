#pragma once
// Values whose destruction takes long (a long document's records, the text
// of a book's document) handed to one thread of the program's own, which
// destroys them in turn: the thread that lets go of one goes on at once, and
// a user who closes a document or opens another does not wait for the
// millions of frees.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace qw {

// A value waiting to be destroyed.
class Releasable {
 public:
  virtual ~Releasable() = default;
};

// At most this many values wait at once; one more is destroyed by the thread
// that lets go of it, so the memory waiting stays bounded however fast
// values come.
inline constexpr std::size_t kMostReleasesWaiting = 4;

// Destroys `value` on the releasing thread, or here when that thread cannot
// be started, already has kMostReleasesWaiting values waiting, or belongs to
// the process this one was forked from.
void release_in_background(std::unique_ptr<Releasable> value);

template <class T>
  requires(!std::is_reference_v<T> && !std::is_const_v<T>)
void release_in_background(T&& value) {
  struct Held final : Releasable {
    explicit Held(T&& v) : held(std::move(v)) {}
    T held;
  };
  release_in_background(std::unique_ptr<Releasable>(new Held(std::move(value))));
}

// Returns once every value handed over before the call is destroyed.
void wait_for_background_releases();

}  // namespace qw
