#include "qw/doc/document_migrate.hpp"

#include <set>
#include <string>
#include <vector>

#include "qw/base/jobs.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/doc/table.hpp"

namespace qw::doc {

namespace {

constexpr std::size_t kListsOnThreads = 16;

}  // namespace

// Ids of the objects that are text frames set vertically. Nearly every
// value of a document is a number or a string: those are passed over where
// their list or object is looked through, and an object's "id" and
// "content" are noted in the one pass over its members (looking each up
// and calling down for every value was a sixth of opening a long document).
void collect_vertical_frames(const json::Value& v, std::size_t depth, std::set<std::uint64_t>& ids) {
  if (depth > kVerticalMigrationDepth) return;
  auto holds_more = [](const json::Value& e) { return e.is_array() || e.is_object(); };
  if (const auto* a = v.as_array()) {
    // The long lists of the top of the tree (a document's spreads) are
    // looked through side by side.
    if (depth <= 1 && a->size() >= kListsOnThreads) {
      std::vector<std::set<std::uint64_t>> found(a->size());
      run_on_threads(a->size(), [&](std::size_t i) { collect_vertical_frames((*a)[i], depth + 1, found[i]); });
      for (auto& f : found) ids.merge(f);
      return;
    }
    for (const auto& e : *a)
      if (holds_more(e)) collect_vertical_frames(e, depth + 1, ids);
    return;
  }
  const auto* o = v.as_object();
  if (!o) return;
  const json::Value* id = nullptr;
  const json::Value* content = nullptr;
  for (const auto& m : *o) {
    if (m.key == "id")
      id = &m.value;
    else if (m.key == "content")
      content = &m.value;
    if (holds_more(m.value)) collect_vertical_frames(m.value, depth + 1, ids);
  }
  if (id && id->is_u64() && content && content->is_object()) {
    const json::Value* type = content->find("type");
    const json::Value* options = content->find("options");
    if (type && type->get_string() == std::optional<std::string_view>("text") && options &&
        options->is_object()) {
      const json::Value* vertical = options->find("vertical");
      if (vertical && vertical->get_bool() == std::optional<bool>(true)) ids.insert(*id->as_u64());
    }
  }
}

namespace {

// The paragraph pass: runs whose style does not exist get the value where
// they leave the attribute unset; tables and footnotes are visited too.
void fill_orphan_paragraphs(Story& story, const std::set<std::string, std::less<>>& style_names,
                            std::optional<bool> ParaAttrs::*attr, bool value) {
  story.paras.edit_each([&](ParaFormat& p) {
    if (!style_names.contains(p.style) && !(p.para.*attr).has_value()) p.para.*attr = value;
  });
  if (!story.extras->tables.empty())
    for (auto& [id, table] : story.extras.mut().tables.mut())
      for (auto& cell : table.mut().cells) fill_orphan_paragraphs(cell.text, style_names, attr, value);
  if (!story.extras->notes.empty())
    for (auto& note : story.extras.mut().notes.mut()) fill_orphan_paragraphs(note.mut().text, style_names, attr, value);
}

// Whether the pass would change anything, so shared records are copied
// only when they must be.
bool has_orphan_paragraphs(const Story& story, const std::set<std::string, std::less<>>& style_names,
                           std::optional<bool> ParaAttrs::*attr) {
  for (const auto& p : story.paras)
    if (!style_names.contains(p.style) && !(p.para.*attr).has_value()) return true;
  for (const auto& [id, table] : story.extras->tables)
    for (const auto& cell : table->cells)
      if (has_orphan_paragraphs(cell.text, style_names, attr)) return true;
  for (const auto& note : story.extras->notes)
    if (has_orphan_paragraphs(note->text, style_names, attr)) return true;
  return false;
}

}  // namespace

void mark_vertical_stories(json::Value& root) { mark_vertical_stories(root, {}); }

void mark_vertical_stories(json::Value& root, std::set<std::uint64_t> ids) {
  collect_vertical_frames(root, 0, ids);
  if (ids.empty()) return;
  json::Value* stories = root.find("stories");
  if (!stories || !stories->is_object()) return;
  for (auto& m : stories->as_object()->members_for_move()) {
    auto* story = m.value.as_object();
    if (!story || story->contains("vertical")) continue;
    const json::Value* frames = story->find("frames");
    if (!frames || !frames->is_array() || frames->size() == 0) continue;
    const json::Value& first = (*frames)[0];
    if (first.is_u64() && ids.contains(*first.as_u64())) story->set("vertical", json::Value(true));
  }
}

void apply_former_paragraph_default(Document& doc, std::optional<bool> ParaAttrs::*attr,
                                    bool value) {
  // Every chain is looked at before any style changes.
  std::set<std::string, std::less<>> roots;
  for (const auto& style : doc.styles->paragraph) {
    auto chain = paragraph_style_chain(*doc.styles, style.name);
    if (chain.empty()) continue;
    bool set = false;
    for (const ParagraphStyle* s : chain) set = set || (s->para.*attr).has_value();
    if (!set) roots.insert(chain.front()->name);
  }
  if (!roots.empty()) {
    for (auto& style : doc.styles.mut().paragraph)
      if (roots.contains(style.name)) style.para.*attr = value;
  }

  std::set<std::string, std::less<>> names;
  for (const auto& style : doc.styles->paragraph) names.insert(style.name);
  auto pass = [&](StoryRef& story) {
    if (has_orphan_paragraphs(*story, names, attr))
      fill_orphan_paragraphs(story.mut(), names, attr, value);
  };
  for (auto& [id, story] : doc.stories) {
    pass(story);
    for (std::size_t i = 0; i < story->extras->endnotes.size(); ++i) {
      if (!has_orphan_paragraphs(story->extras->endnotes[i]->text, names, attr)) continue;
      fill_orphan_paragraphs(story.mut().extras.mut().endnotes.mut()[i].mut().text, names, attr, value);
    }
  }
}

void migrate_format_1(Document& doc, std::uint32_t format) {
  if (format >= 2) return;
  apply_former_paragraph_default(doc, &ParaAttrs::keep_all_lines, true);
  apply_former_paragraph_default(doc, &ParaAttrs::drop_cap_align_left, false);
}

}  // namespace qw::doc
