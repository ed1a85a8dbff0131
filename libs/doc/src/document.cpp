#include "qw/doc/document.hpp"

#include <algorithm>

#include "qw/base/background_release.hpp"

namespace qw::doc {

namespace {

// Fewer spreads than this of its own a document frees where it is let go of.
constexpr std::size_t kSpreadsReleasedInBackground = 64;

}  // namespace

Document::~Document() {
  if (spreads.size() < kSpreadsReleasedInBackground) return;
  // Spreads another snapshot still holds are only counted down, here: handed
  // over, an edit of that snapshot would copy each one the releasing thread
  // still held. A snapshot dropped from the history shares nearly all.
  const auto own = static_cast<std::size_t>(
      std::count_if(spreads.begin(), spreads.end(), [](const SpreadHandle& s) { return !s.is_shared(); }));
  if (own < kSpreadsReleasedInBackground) return;
  try {
    std::vector<SpreadHandle> released;
    released.reserve(own);
    for (SpreadHandle& s : spreads)
      if (!s.is_shared()) released.push_back(std::move(s));
    release_in_background(std::move(released));
  } catch (const std::bad_alloc&) {
    // Without the memory to hand them over, they are freed here.
  }
}

}  // namespace qw::doc
