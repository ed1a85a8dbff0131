#include "qw/doc/text_reserve.hpp"

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "qw/doc/story.hpp"

namespace qw::doc {
namespace {

struct Reserve {
  std::mutex lock;
  std::vector<std::string> texts;  // oldest first
};

// Never destroyed: stories may be let go of during the program's exit,
// after any static reserve would be gone.
Reserve& reserve() {
  static Reserve* const r = new Reserve;
  return *r;
}

// Makes stories in one block with their count; a story's destruction hands
// its long text's memory to the reserve first.
template <class T>
struct StoryAllocator {
  using value_type = T;
  StoryAllocator() = default;
  template <class U>
  StoryAllocator(const StoryAllocator<U>&) {}
  T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
  template <class U>
  void destroy(U* p) {
    if constexpr (std::is_same_v<U, Story>)
      if (p->text.capacity() >= kReservedTextMin) keep_text_memory(std::move(p->text));
    p->~U();
  }
  template <class U>
  bool operator==(const StoryAllocator<U>&) const {
    return true;
  }
};

template <class... A>
std::shared_ptr<Story> make_story(A&&... args) {
  return std::allocate_shared<Story>(StoryAllocator<Story>(), std::forward<A>(args)...);
}

}  // namespace

std::string text_with_capacity(std::size_t capacity) {
  std::string out;
  std::vector<std::string> gone;
  if (capacity >= kReservedTextMin) {
    Reserve& r = reserve();
    std::lock_guard guard(r.lock);
    auto fits = std::find_if(r.texts.begin(), r.texts.end(), [&](const std::string& t) {
      return t.capacity() >= capacity && t.capacity() / 2 <= capacity;
    });
    if (fits != r.texts.end()) {
      out = std::move(*fits);
      r.texts.erase(fits);
    } else {
      // Texts a little too short for this one are most likely its own
      // story's before it grew (or as it was read, without room): they
      // would only take the place of texts that fit.
      auto too_short = std::stable_partition(r.texts.begin(), r.texts.end(), [&](const std::string& t) {
        return t.capacity() >= capacity || t.capacity() < capacity / 2;
      });
      std::move(too_short, r.texts.end(), std::back_inserter(gone));
      r.texts.erase(too_short, r.texts.end());
    }
  }
  out.reserve(capacity);
  return out;
}

void keep_text_memory(std::string&& text) {
  std::string gone;
  if (text.capacity() < kReservedTextMin) {
    gone = std::move(text);
    return;
  }
  text.clear();
  Reserve& r = reserve();
  std::lock_guard guard(r.lock);
  if (r.texts.size() >= kReservedTextsMost) {
    // The shortest gives way: a text read whole, without room after it,
    // fits no copy of its own story.
    auto shortest = std::min_element(r.texts.begin(), r.texts.end(), [](const std::string& a, const std::string& b) {
      return a.capacity() < b.capacity();
    });
    // Freed once the lock is let go of.
    if (shortest->capacity() >= text.capacity()) {
      gone = std::move(text);
      return;
    }
    gone = std::move(*shortest);
    r.texts.erase(shortest);
  }
  r.texts.push_back(std::move(text));
}

std::size_t reserved_text_count() {
  Reserve& r = reserve();
  std::lock_guard guard(r.lock);
  return r.texts.size();
}

void release_reserved_texts() {
  std::vector<std::string> gone;
  Reserve& r = reserve();
  std::lock_guard guard(r.lock);
  gone.swap(r.texts);
}

}  // namespace qw::doc

namespace qw {

std::shared_ptr<doc::Story> SharedRecordMaker<doc::Story>::make() { return doc::make_story(); }
std::shared_ptr<doc::Story> SharedRecordMaker<doc::Story>::make(const doc::Story& story) {
  return doc::make_story(story);
}
std::shared_ptr<doc::Story> SharedRecordMaker<doc::Story>::make(doc::Story&& story) {
  return doc::make_story(std::move(story));
}

}  // namespace qw
