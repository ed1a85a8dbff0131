#pragma once
// The documents the composition benchmarks compose: stories of the sample
// text repeated, each through a Letter frame on each of its own pages; text
// drawn from a vocabulary of the shipped word list; and a book of chapters
// of that text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "qw/base/cores.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/typed_text.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/sample_text.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/hyphen/dictionary.hpp"

namespace qw::bench {

// Typing at `at` as a writer does: five letters, then a space, so that the
// words stay words however long the benchmark runs.
inline void type_word_letter(doc::Story& s, std::size_t& at) {
  doc::insert_text_at(s, at, at % 6 == 5 ? " " : "x");
  ++at;
}

// One keystroke's edit as the engine makes it: the story made private to
// `d` with a letter typed at `at` (the caller's undo snapshot keeps sharing
// the old one), the story's revision raised so the composition cache sees
// it.
inline void type_into_story(doc::Document& d, StoryId story, std::size_t& at) {
  doc::StoryRef& s = d.stories.at(story);
  doc::insert_text_into(s, at, at % 6 == 5 ? " " : "x");
  ++at;
  ++s.mut().rev;
}

// The same keystroke told to the composition cache, as the engine's typing
// tells it.
inline void type_into_story_told(doc::Document& d, StoryId story, std::size_t& at, compose::CompositionCache& cache) {
  const std::shared_ptr<const doc::Story> was = d.stories.at(story).ptr();
  const std::size_t typed_at = at;
  type_into_story(d, story, at);
  compose::note_text_change(cache, was, d.stories.at(story).ptr(), typed_at, 0, 1);
}

// A frame of the story on each page from `first_page` on, one a page.
inline void thread_story_through_pages(doc::Document& d, doc::Story& story, std::size_t first_page, std::size_t pages,
                                       std::uint64_t& next_item) {
  for (std::size_t p = first_page; p < first_page + pages; ++p) {
    doc::Item it = doc::new_item(ItemId(++next_item), d.layers.front().id, doc::Shape::kRectangle,
                                 geom::make_rect_path({36, 36}, {576, 756}));
    doc::TextFrame tf;
    tf.story = StoryId(story.id);
    tf.options = doc::default_text_frame_options();
    it.content.value = tf;
    d.spreads.at(p).mut().items.push_back(doc::ItemRef(std::move(it)));
    story.frames.push_back(next_item);
  }
}

// `stories` stories of about `story_chars` characters, each through a
// frame on each of `pages_per_story` pages of its own.
inline doc::Document make_story_document(std::size_t stories, std::size_t story_chars, std::size_t pages_per_story) {
  doc::NewDocumentOptions o;
  o.pages = stories * pages_per_story;
  o.facing_pages = false;
  doc::Document d = doc::new_document(o);
  std::string text;
  while (text.size() < story_chars) {
    if (!text.empty()) text += '\n';
    text += doc::kSampleBodyText;
  }
  std::uint64_t next = 100000;
  for (std::size_t s = 0; s < stories; ++s) {
    doc::Story story = doc::new_story_with_text(s + 1, text, {});
    thread_story_through_pages(d, story, s * pages_per_story, pages_per_story, next);
    d.stories[StoryId(s + 1)] = doc::StoryRef(std::move(story));
  }
  return d;
}

// The xorshift generator the text makers share, so every build of a
// benchmark document holds the same text.
struct TextRandom {
  std::uint64_t state = 88172645463325252ull;
  std::uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
};

// Running text over `vocabulary` distinct words of the shipped dictionary
// (spread evenly over it), drawn at random: at most `max_words` words and
// about `max_chars` bytes, whichever comes first, in paragraphs of about
// 600 bytes separated by line feeds. `random` goes on where it stopped, so
// consecutive calls make different text.
inline std::string vocabulary_text(std::size_t vocabulary, std::size_t max_words, std::size_t max_chars,
                                   TextRandom& random) {
  const hyphen::HyphenationDictionary& dict = hyphen::hyphenation_dictionary();
  const std::size_t step = std::max<std::size_t>(dict.size() / vocabulary, 1);
  std::string text;
  std::size_t in_paragraph = 0;
  for (std::size_t n = 0; n < max_words && text.size() < max_chars; ++n) {
    text += hyphen::get_dictionary_word(dict, ((random.next() % vocabulary) * step) % dict.size());
    if (text.size() - in_paragraph > 600) {
      text += '\n';
      in_paragraph = text.size();
    } else {
      text += ' ';
    }
  }
  if (!text.empty()) text.pop_back();
  return text;
}

inline std::string vocabulary_text(std::size_t vocabulary, std::size_t max_words) {
  TextRandom random;
  return vocabulary_text(vocabulary, max_words, std::numeric_limits<std::size_t>::max(), random);
}

// A book: `pages` Letter pages of running text at kBookCharsPerPage bytes
// a page over a vocabulary of kBookVocabulary words, set at kBookPointSize. As chapters (the
// default) it holds stories of 10, 30, 20, 40 and 100 pages in turn, each
// through a frame on each of its pages, the last chapter cut to the pages
// left; as one flow it holds a single story through every page.
constexpr std::size_t kBookCharsPerPage = 5000;
constexpr std::size_t kBookVocabulary = 20000;
constexpr double kBookPointSize = 10;
enum class BookShape { kChapters, kOneFlow };

inline doc::Document make_book_document(std::size_t pages, BookShape shape = BookShape::kChapters) {
  static constexpr std::size_t kChapterPages[] = {10, 30, 20, 40, 100};
  doc::NewDocumentOptions o;
  o.pages = pages;
  o.facing_pages = false;
  doc::Document d = doc::new_document(o);
  std::uint64_t next = 100000;
  TextRandom random;
  doc::ParaFormat format;
  format.chars.size = kBookPointSize;
  std::size_t page = 0;
  for (std::uint64_t id = 1; page < pages; ++id) {
    const std::size_t length =
        shape == BookShape::kOneFlow ? pages : std::min(kChapterPages[(id - 1) % 5], pages - page);
    doc::Story story = doc::new_story_with_text(
        id, vocabulary_text(kBookVocabulary, std::numeric_limits<std::size_t>::max(), length * kBookCharsPerPage, random),
        format);
    thread_story_through_pages(d, story, page, length, next);
    d.stories[StoryId(id)] = doc::StoryRef(std::move(story));
    page += length;
  }
  return d;
}

// A book benchmark's arguments: pages, shape (0 chapters, 1 one flow) and
// workers (0: one per processor).
struct BookArgs {
  std::size_t pages;
  BookShape shape;
  unsigned workers;
};

inline BookArgs book_args(std::int64_t pages, std::int64_t shape, std::int64_t workers) {
  return {static_cast<std::size_t>(pages), shape == 0 ? BookShape::kChapters : BookShape::kOneFlow,
          workers == 0 ? qw::usable_cores() : static_cast<unsigned>(workers)};
}

// The bytes of all story text.
inline std::uint64_t text_size(const doc::Document& d) {
  std::uint64_t n = 0;
  for (const auto& [id, story] : d.stories) n += story->text.size();
  return n;
}

}  // namespace qw::bench
