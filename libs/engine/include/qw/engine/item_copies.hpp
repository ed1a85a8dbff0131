#pragma once
// Copying page items with fresh identities: the copy of an item gets new
// ids for itself and everything nested in it, brings the assets it shows
// into the document it joins, and gives its text frames a story of their
// own. Duplicating, step and repeat, moving with a copy, pasting, placing
// snippets, duplicating spreads and overriding parent items all copy this
// way.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "qw/base/ids.hpp"
#include "qw/doc/doc_error.hpp"
#include "qw/doc/document.hpp"

namespace qw::engine {

// Old story id → new story id, for one copy operation: frames of one story
// copied together thread through one new story, in the order copied.
using StoryCopyTable = std::unordered_map<StoryId, StoryId>;

// Gives `item` (a clone taken from `source`, to be added to `target`) and
// every item nested in it fresh ids from `target`'s counter, re-points its
// assets at equal assets of `target` (copying them over when missing) and
// moves its text frames onto new stories through `stories`. `source` may
// be `target` itself.
void renew_item_ids(doc::Document& target, const doc::Document& source, doc::Item& item,
                    StoryCopyTable& stories);

// Gives the items anchored in `story` (a copy, from `source`, of a story
// that is to join `target`) fresh identities as `renew_item_ids` does.
void renew_anchored_item_ids(doc::Document& target, const doc::Document& source, doc::Story& story,
                             StoryCopyTable& stories);

// Copies the items `ids` of `source` (ids that name nothing are skipped)
// onto the top of `spread` of `target`, each moved by (dx, dy), with fresh
// identities; a copy keeps its layer when `target` has it, else takes the
// first layer of `target`. The new ids in order, or the model's error for a
// spread that does not exist. `target` may be a snapshot of `source`.
doc::DocResult<std::vector<ItemId>> duplicate_items(doc::Document& target, const doc::Document& source,
                                                    const std::vector<ItemId>& ids, doc::SpreadRef spread,
                                                    double dx, double dy);
// As above, with the story table of one copy made over several calls: the
// frames of one story copied by any of them thread through one new story.
doc::DocResult<std::vector<ItemId>> duplicate_items(doc::Document& target, const doc::Document& source,
                                                    const std::vector<ItemId>& ids, doc::SpreadRef spread,
                                                    double dx, double dy, StoryCopyTable& stories);

}  // namespace qw::engine
