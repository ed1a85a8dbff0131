// Placing text files: reading the source, the import, the style merge, the
// target (insertion point, frame or new frame) and the file link.
#include "qw/commands/longdoc/place_text.hpp"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "longdoc_params.hpp"
#include "qw/compose/frame_stream.hpp"
#include "qw/doc/hyperlinks.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_json.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/doc/story_slice.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/inspect_rows.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/queries_pages.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/textimport/import.hpp"

namespace qw::commands {
namespace {

using longdoc::string_member;
using longdoc::uint_member;

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

constexpr std::string_view kId = "file.place";
// A file larger than this is placed but never kept linked.
constexpr std::uint64_t kMaxLinkedBytes = std::uint64_t{1} << 28;  // 256 MiB
constexpr std::string_view kFileMenu[] = {"File"};

CommandError invalid(std::string message) { return engine::invalid_params_error_owned(kId, std::move(message)); }

template <class Style>
bool has_style(const std::vector<Style>& styles, std::string_view name) {
  return std::any_of(styles.begin(), styles.end(), [&](const Style& s) { return s.name == name; });
}

// The smallest "{name}_wrd_{n}" the document lacks, n from 1.
template <class Style>
std::string free_rename(const std::vector<Style>& styles, const std::string& name) {
  for (std::uint64_t n = 1;; ++n) {
    std::string candidate = fmt::format("{}_wrd_{}", name, n);
    if (!has_style(styles, candidate)) return candidate;
  }
}

void rename_through(std::string& name, const StyleMap& renames) {
  if (auto it = renames.find(name); it != renames.end()) name = it->second;
}

void strip_styles(textimport::ImportedText& imported) {
  imported.story.paras.edit_each([](doc::ParaFormat& p) {
    std::optional<std::uint64_t> table = p.table;
    p = doc::default_para_format();
    p.table = table;  // a paragraph anchoring a table keeps it
  });
  // Text under conditions stays under them (hidden text stays hidden):
  // runs under the same ones share one record.
  std::vector<Shared<doc::CharFormat>> conditioned;
  for (doc::CharRun& r : imported.story.chars) {
    const auto& conditions = r.format->over.conditions;
    if (!conditions || conditions->empty()) {
      r.format = doc::plain_char_format_record();
      continue;
    }
    auto same = std::find_if(conditioned.begin(), conditioned.end(),
                             [&](const Shared<doc::CharFormat>& f) { return f->over.conditions == conditions; });
    if (same == conditioned.end()) {
      doc::CharFormat plain = *doc::plain_char_format_record();
      plain.over.conditions = conditions;
      same = conditioned.insert(conditioned.end(), Shared<doc::CharFormat>(std::move(plain)));
    }
    r.format = *same;
  }
  imported.paragraph_styles.clear();
  imported.character_styles.clear();
}

// Merges the imported styles and conditions into the document's lists.
void apply_imported_styles(doc::Document& d, const textimport::ImportedText& imported, StyleConflicts rule) {
  // The conditions the text is under, as the file brings them where the
  // document has none of the name.
  for (const doc::Condition& c : imported.conditions)
    if (std::none_of(d.conditions.begin(), d.conditions.end(),
                     [&](const doc::Condition& own) { return own.name == c.name; }))
      d.conditions.push_back(c);
  if (imported.paragraph_styles.empty() && imported.character_styles.empty()) return;
  doc::Styles& styles = doc::styles_make_mut(d);
  for (const textimport::ImportedStyle& s : imported.paragraph_styles) {
    auto it = std::find_if(styles.paragraph.begin(), styles.paragraph.end(),
                           [&](const doc::ParagraphStyle& p) { return p.name == s.name; });
    if (it != styles.paragraph.end()) {
      if (rule == StyleConflicts::kRedefine) {
        it->para = s.para;
        it->chars = s.chars;
      }
      continue;
    }
    doc::ParagraphStyle added;
    added.name = s.name;
    added.based_on = s.based_on.value_or(std::string(doc::kBasicParagraph));
    added.para = s.para;
    added.chars = s.chars;
    styles.paragraph.push_back(std::move(added));
  }
  for (const textimport::ImportedStyle& s : imported.character_styles) {
    auto it = std::find_if(styles.character.begin(), styles.character.end(),
                           [&](const doc::CharacterStyle& c) { return c.name == s.name; });
    if (it != styles.character.end()) {
      if (rule == StyleConflicts::kRedefine) it->chars = s.chars;
      continue;
    }
    doc::CharacterStyle added;
    added.name = s.name;
    added.based_on = s.based_on;
    added.chars = s.chars;
    styles.character.push_back(std::move(added));
  }
}


// Whether the story leaves text over when composed into its frames.
bool story_overset(const Engine& engine, const doc::Document& d, StoryId story) {
  doc::Document only = d;
  erase_if(only.stories, [&](const auto& entry) { return entry.first != story; });
  for (const json::Value& row : engine::story_rows(only, engine::composition_cache_of(engine))) {
    if (const json::Value* o = row.find("overset"); o && o->get_bool().value_or(false)) return true;
  }
  return false;
}

struct Placement {
  textimport::ImportedText imported;
  StyleConflicts rule = StyleConflicts::kUseExisting;
  StyleMap renames;
  bool remove_styles = false;
  std::optional<std::string> link_path;
  std::string_view bytes;
  std::optional<FileFingerprint> fingerprint;
  std::vector<std::string> warnings;
  StoryAutoflow autoflow = nullptr;  // set when the story is to run on
};

// Pages "file.place" may add to fit the text.
constexpr std::uint64_t kAutoflowPages = 2000;

// Fills the frame (made a text frame when it is not one) with the import.
Result<StoryId, CommandError> fill_frame(doc::Document& d, ItemId frame, const Placement& p) {
  doc::Item* item = doc::item_by_id_mut(d, frame);
  if (!item) return fail(invalid("no such frame"));
  // A group made a text frame would lose its members, and whatever names
  // them (an article, a thread) would name nothing: the file no longer
  // opened.
  if (item->content.kind() == doc::ContentKind::kGroup)
    return fail(invalid(fmt::format("item {} is a group: place the text in an empty or text frame", frame.value)));
  StoryId story;
  if (const doc::TextFrame* t = item->content.text()) {
    story = t->story;
  } else {
    if (d.next_id >= doc::kMaxNextId) return fail(CommandError::message("the document has run out of ids"));
    story = StoryId(++d.next_id);
    doc::Story fresh = doc::new_story(story.value);
    fresh.frames = {frame.value};
    d.stories[story] = doc::StoryRef(std::move(fresh));
    doc::TextFrame text;
    text.story = story;
    text.options = doc::default_text_frame_options();
    item = doc::item_by_id_mut(d, frame);
    item->content.value = std::move(text);
  }
  doc::Story* s = doc::story_by_id_mut(d, story);
  if (!s) return fail(CommandError::message(fmt::format("no such story {}", story)));
  fill_story_with_import(*s, p.imported.story);
  // The story's text is now this file's (or no file's): an earlier link
  // would update it from the wrong file.
  s->extras.mut().file_link.reset();
  if (p.link_path) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    s->extras.mut().file_link = make_text_file_link(*p.link_path, p.bytes, p.fingerprint, p.renames, p.rule, p.remove_styles, *s,
                                       static_cast<std::int64_t>(now));
  }
  return story;
}

// Where a placed file's text goes: a caret in a story's main text, else
// the `frame` parameter, the first selected text or empty frame; neither
// (no caret, no frame): a new frame. A `frame` that is not one of the
// caret's story's frames is the target over the caret.
struct PlaceTarget {
  std::optional<engine::TextCaret> caret;
  std::optional<ItemId> frame;
};

PlaceTarget place_target(const doc::Document& current, const engine::SelectionState& sel,
                         const engine::DeclaredView& declared) {
  PlaceTarget target;
  const std::optional<std::uint64_t> frame_param = uint_member(declared, "frame");
  if (const doc::Story* s = sel.text && !sel.text->cell ? doc::story_by_id(current, sel.text->story) : nullptr;
      s && (!frame_param || std::ranges::find(s->frames, *frame_param) != s->frames.end()))
    target.caret = sel.text;
  if (target.caret) return target;
  if (frame_param) {
    target.frame = ItemId(*frame_param);
    return target;
  }
  for (std::uint64_t id : sel.items) {
    auto item = doc::item_by_id(current, ItemId(id));
    if (item && ((*item)->content.text() || (*item)->content.kind() == doc::ContentKind::kUnassigned)) {
      target.frame = ItemId(id);
      break;
    }
  }
  return target;
}

// Where the file's text went: its story, and where the text starts in it.
struct Placed {
  StoryId story;
  std::size_t at = 0;
};

// The file's text in place of the caret's selection, the caret after it.
// The paragraph around the caret keeps its own format; an empty one takes
// the file's first paragraph format, as a filled frame does, so that a
// heading placed on an empty line stays a heading. A text placed at a
// caret is never linked.
Placed place_at_caret(doc::Document& edited, const engine::TextCaret& caret, Placement& p,
                      engine::SelectionState& selection) {
  doc::Story* s = doc::story_by_id_mut(edited, caret.story);
  const std::size_t a = doc::normalize_offset(s->text, std::min(caret.anchor, caret.focus));
  const std::size_t b = doc::normalize_offset(s->text, std::max(caret.anchor, caret.focus));
  if (b > a) doc::delete_story_range(*s, a, b);
  const std::size_t v = doc::paragraph_index_at(*s, a);
  const std::vector<doc::ByteRange> ranges = doc::story_paragraph_ranges(*s);
  const bool empty_paragraph = v < ranges.size() && ranges[v].first == ranges[v].second;
  const std::size_t end = doc::insert_story_slice(*s, a, p.imported.story);
  if (empty_paragraph && !p.imported.story.paras.empty() && v < s->paras.size()) {
    doc::ParaFormat first = p.imported.story.paras[0];
    first.table = s->paras[v].table;
    s->paras.set(v, Shared<doc::ParaFormat>(std::move(first)));
  }
  ++s->rev;
  if (p.link_path) p.warnings.emplace_back("not linked: a linked text file fills a whole story, not an insertion point");
  p.link_path.reset();
  engine::TextCaret moved = caret;
  moved.anchor = moved.focus = end;
  selection.text = moved;
  return {caret.story, a};
}

// A new text frame for the file on the `page` parameter's page (the first
// when left out, the last for one past the end), over `rect` or else the
// page's margins, on the first layer.
Result<ItemId, CommandError> new_frame_for_place(doc::Document& edited, const engine::DeclaredView& params) {
  std::vector<std::pair<std::size_t, const doc::Page*>> pages;
  for (std::size_t i = 0; i < edited.spreads.size(); ++i)
    for (const doc::Page& pg : edited.spreads[i]->pages) pages.emplace_back(i, &pg);
  if (pages.empty()) return fail(invalid("no such page"));
  const engine::DeclaredView declared(params);
  const std::uint64_t page = std::max<std::uint64_t>(1, declared.integer<std::uint64_t>("page").value_or(1));
  const auto& [spread, pg] = pages[std::min<std::uint64_t>(page - 1, pages.size() - 1)];
  const Box rect = engine::read_rect_param(declared, "rect").value_or(engine::page_margin_box(*pg));
  const LayerId layer = edited.layers.empty() ? LayerId(0) : edited.layers.front().id;
  auto made = doc::create_text_frame_with_story(edited, doc::SpreadRef::doc(spread), {rect.x0, rect.y0},
                                                {rect.x1, rect.y1}, layer, "", doc::default_para_format());
  if (!made) return fail(engine::command_error_from_doc_error(made.error()));
  return made->first;
}

// The file's text in the frame (a new one where there is none), the frame
// selected.
Result<Placed, CommandError> place_in_frame(doc::Document& edited, const engine::DeclaredView& params,
                                            std::optional<ItemId> frame, const Placement& p,
                                            engine::SelectionState& selection) {
  if (!frame) {
    auto made = new_frame_for_place(edited, params);
    if (!made) return fail(made.error());
    frame = *made;
  }
  auto filled = fill_frame(edited, *frame, p);
  if (!filled) return fail(filled.error());
  selection = {};
  selection.items = {frame->value};
  return Placed{*filled, 0};
}

// The file's hyperlinks over the text as placed.
void add_placed_links(doc::Document& edited, const textimport::ImportedText& imported, const Placed& placed) {
  for (const textimport::ImportedLink& link : imported.links)
    doc::add_hyperlinks(edited,
                        {doc::HyperlinkSource{doc::HyperlinkSource::Text{placed.story, placed.at + link.start,
                                                                          placed.at + link.end}}},
                        link.dest, std::nullopt);
}

// Places the read file where the selection says (see `place_target`),
// runs the story on where asked and answers what became of it.
CommandResult place_in_document(Engine& engine, const engine::DeclaredView& params, Placement p) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& current = *slot->document;
  const PlaceTarget target = place_target(current, slot->selection, params);

  doc::Document edited = engine::clone_document_snapshot(current);
  apply_imported_styles(edited, p.imported, p.rule);
  engine::SelectionState selection = slot->selection;
  Placed placed;
  if (target.caret) {
    placed = place_at_caret(edited, *target.caret, p, selection);
  } else {
    auto in_frame = place_in_frame(edited, params, target.frame, p, selection);
    if (!in_frame) return fail(in_frame.error());
    placed = *in_frame;
  }
  add_placed_links(edited, p.imported, placed);
  const StoryId story = placed.story;
  // The text is the document's now: the import's copy goes before the
  // story is composed, so a long file is not held twice while it is.
  p.imported.story = doc::Story();
  std::uint64_t pages_added = 0;
  if (p.autoflow) {
    auto added = p.autoflow(edited, story, kAutoflowPages, kId);
    if (!added) return fail(added.error());
    pages_added = *added;
  }
  // Autoflow ends once the story fits; composed as the cache composes it
  // (frame by frame, from its own text and frames alone), it is not
  // composed once more to say so.
  const bool overset =
      p.autoflow && compose::open_frame_stream(edited, story) ? false : story_overset(engine, edited, story);
  json::Array warnings;
  for (std::string& w : p.imported.warnings) warnings.emplace_back(std::move(w));
  for (std::string& w : p.warnings) warnings.emplace_back(std::move(w));
  engine::commit_document(engine, *slot, std::move(edited), std::move(selection));
  return json::Value::object({{"overset", overset},
                              {"pagesAdded", pages_added},
                              {"story", story.value},
                              {"warnings", json::Value(std::move(warnings))}});
}

CommandResult cmd_file_place(Engine& engine, const engine::DeclaredView& params) { return run_file_place(engine, params, nullptr); }

}  // namespace

CommandResult run_file_place(Engine& engine, const engine::DeclaredView& params, StoryAutoflow autoflow) {
  const std::optional<std::string_view> base64 = params.text("base64");
  const std::optional<std::string> path = params.text("path").transform([](std::string_view p) { return std::string(p); });
  if (!path && !base64) {
    // No file named: the interface action "place" (empty parameters) asks
    // the user for one. It is queued as a pick, the kind of request that a
    // caller without a file chooser reports as needing a file.
    engine.interface_requests.push_back(json::Value::object(
        {{"kind", "pick"}, {"params", json::Value::empty_object()}, {"purpose", "place"}}));
    return json::Value();
  }
  std::string name;
  std::string bytes;
  std::optional<FileFingerprint> fingerprint;
  if (base64) {
    name = params.text("name").value_or("image");
    engine::Bytes raw = engine::decode_base64(*base64);
    bytes.assign(raw.begin(), raw.end());
  } else {
    auto read = engine::read_file_checked(*path);
    if (!read) return fail(invalid(read.error()));
    bytes.assign(read->begin(), read->end());
    name = *path;
    if (auto meta = engine::file_metadata_checked(*path)) fingerprint = FileFingerprint{meta->size, meta->mtime};
  }
  if (!textimport::is_text_file_name(name)) {
    // Images, PDF pages, SVG, EPS and media are placed by the file commands.
    const auto& place_graphic = engine.hooks().place_graphic_file;
    if (!place_graphic) {
      return fail(invalid(fmt::format(
          "can't place `{}`: only text files (.txt, .text, .md, .rtf, .docx, .xlsx) are placed", name)));
    }
    std::optional<std::string> source_path;
    if (!base64) {
      source_path = path;
      const std::size_t slash = name.find_last_of('/');
      if (slash != std::string::npos && slash + 1 < name.size()) name = name.substr(slash + 1);
    }
    return place_graphic(engine, params, name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), source_path);
  }
  return place_text_file(engine, params, name, bytes, base64 ? std::nullopt : path, fingerprint, autoflow);
}

namespace {

constexpr std::string_view kPlaceParams =
    "{path?|base64?, name?, frame?: id (place into), spread?, x?, y?, width?, pdfPage?: n (1-based, Image Import "
    "Options), pdfCrop?: crop|trim|bleed|art|media, loadCursor?: with no frame to fill and no x/y, an image loads "
    "into the place cursor (File › Place), layoutPage?: n (IDML / .quirewright: that page's objects as a group)} — "
    "places an image (into the selected empty frame if any); text files (.txt, .docx, .rtf, .md) and Excel "
    "workbooks (.xlsx, as a table) go into the insertion point, the selected frame or a new frame on `page`/`rect` "
    "— {autoflow?: adds pages with threaded frames until the text fits, removeStyles?, styleMap?: {imported name: "
    "document style}, styleConflicts?: useExisting|redefine|autoRename, link?: keep the file linked (Links panel; "
    "default: the linkTextFiles preference)}";

}  // namespace

Result<StyleConflicts, std::string> parse_style_conflicts(std::string_view text) {
  if (text.empty() || text == "useExisting") return StyleConflicts::kUseExisting;
  if (text == "redefine") return StyleConflicts::kRedefine;
  if (text == "autoRename") return StyleConflicts::kAutoRename;
  return fail(fmt::format("unknown styleConflicts `{}` (useExisting, redefine, autoRename)", text));
}

std::string_view style_conflicts_name(StyleConflicts rule) {
  switch (rule) {
    case StyleConflicts::kRedefine: return "redefine";
    case StyleConflicts::kAutoRename: return "autoRename";
    case StyleConflicts::kUseExisting: break;
  }
  return "useExisting";
}

StyleMap keep_mappings_to_existing_styles(StyleMap map, const doc::Styles& styles) {
  std::erase_if(map, [&](const auto& entry) {
    return !has_style(styles.paragraph, entry.second) && !has_style(styles.character, entry.second);
  });
  return map;
}

StyleMap build_style_rename_map(const doc::Styles& styles, textimport::ImportedText& imported,
                                const StyleMap& style_map, StyleConflicts rule) {
  StyleMap renames = style_map;
  if (rule == StyleConflicts::kAutoRename) {
    for (const textimport::ImportedStyle& s : imported.paragraph_styles)
      if (!style_map.contains(s.name) && has_style(styles.paragraph, s.name))
        renames[s.name] = free_rename(styles.paragraph, s.name);
    for (const textimport::ImportedStyle& s : imported.character_styles)
      if (!style_map.contains(s.name) && has_style(styles.character, s.name))
        renames[s.name] = free_rename(styles.character, s.name);
  }
  if (renames.empty()) return renames;
  auto rename_list = [&](std::vector<textimport::ImportedStyle>& list) {
    std::erase_if(list, [&](const textimport::ImportedStyle& s) { return style_map.contains(s.name); });
    for (textimport::ImportedStyle& s : list) {
      rename_through(s.name, renames);
      if (s.based_on) rename_through(*s.based_on, renames);
    }
  };
  rename_list(imported.paragraph_styles);
  rename_list(imported.character_styles);
  imported.story.paras.edit_each([&](doc::ParaFormat& p) { rename_through(p.style, renames); });
  doc::edit_run_formats(imported.story, [](std::size_t, const doc::CharRun&) { return true; },
                        [&](doc::CharFormat& f) { rename_through(f.style, renames); });
  return renames;
}

void fill_story_with_import(doc::Story& story, const doc::Story& imported) {
  doc::delete_story_range(story, 0, story.text.size());
  doc::insert_story_slice(story, 0, imported);
  if (!story.paras.empty() && !imported.paras.empty()) {
    doc::ParaFormat first = imported.paras.front();
    first.table = story.paras.front().table;
    story.paras.set(0, std::move(first));
  }
  ++story.rev;
}

std::string file_content_hash(std::string_view bytes) { return json::fnv1a_64_hex(bytes); }

doc::TextFileLink make_text_file_link(const std::string& path, std::string_view bytes,
                                      const std::optional<FileFingerprint>& fingerprint, const StyleMap& renames,
                                      StyleConflicts rule, bool remove_styles, const doc::Story& story,
                                      std::int64_t now) {
  doc::TextFileLink link;
  link.path = path;
  link.size = bytes.size();
  link.hash = file_content_hash(bytes);
  if (fingerprint && fingerprint->size == link.size) {
    const std::int64_t age = now - fingerprint->mtime;
    // A file changed within the last second may change again in the same
    // second unseen: record no time, so a later check compares content.
    link.mtime = (age == 0 || age == 1) ? 0 : fingerprint->mtime;
  }
  link.style_map = renames;
  link.style_conflicts = std::string(style_conflicts_name(rule));
  link.remove_styles = remove_styles;
  link.story_hash = doc::story_fingerprint(story);
  return link;
}

CommandResult place_text_file(Engine& engine, const engine::DeclaredView& params, std::string_view name,
                              std::string_view bytes, const std::optional<std::string>& path,
                              const std::optional<FileFingerprint>& fingerprint, StoryAutoflow autoflow) {
  auto imported = textimport::import_text_file(name, textimport::as_bytes(bytes));
  if (!imported) return fail(invalid(imported.error().display()));
  Placement p;
  p.imported = std::move(*imported);
  p.remove_styles = params.flag("removeStyles").value_or(false);
  if (p.remove_styles) strip_styles(p.imported);
  auto rule = parse_style_conflicts(string_member(params, "styleConflicts").value_or(""));
  if (!rule) return fail(invalid(rule.error()));
  p.rule = *rule;
  StyleMap style_map;
  if (const json::Object* m = params.members("styleMap")) {
    for (const json::Member& member : *m) {
      // A member given as null is left out, as a null parameter is; a style
      // named by something other than its name would be dropped without a
      // word.
      if (member.value.is_null()) continue;
      if (!member.value.is_string())
        return fail(invalid(fmt::format("`styleMap.{}` must be the name of a document style", member.key)));
      style_map[member.key] = *member.value.as_string();
    }
  }
  if (params.flag("autoflow").value_or(false)) {
    if (!autoflow) return fail(invalid("autoflow isn't available here"));
    p.autoflow = autoflow;
  }
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  // A mapping to a style the document lacks is left out: the imported
  // style then comes in as it would without one, where its paragraphs
  // were given a style no document holds.
  const doc::Styles& styles = *slot->document->styles;
  p.renames = build_style_rename_map(styles, p.imported, keep_mappings_to_existing_styles(std::move(style_map), styles),
                                     p.rule);
  const bool link = params.flag("link").value_or(engine.prefs.link_text_files);
  if (path && link) {
    if (bytes.size() > kMaxLinkedBytes) {
      p.warnings.emplace_back("not linked: the file is too large to keep linked");
    } else {
      p.link_path = *path;
    }
  }
  p.bytes = bytes;
  p.fingerprint = fingerprint;
  return place_in_document(engine, params, std::move(p));
}

std::string link_display_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return std::string(path);
  return std::string(last);
}

Result<std::vector<std::string>, CommandError> reimport_text_file_into_story(
    doc::Document& document, StoryId story, std::string_view bytes, const std::optional<FileFingerprint>& fingerprint) {
  const doc::Story* found = doc::story_by_id(document, story);
  if (!found || !found->extras->file_link)
    return fail(CommandError::message(fmt::format("story {} isn't linked to a file", story.value)));
  const doc::TextFileLink link = *found->extras->file_link;
  const std::string name = link_display_name(link.path);
  auto imported = textimport::import_text_file(name, textimport::as_bytes(bytes));
  if (!imported)
    return fail(engine::invalid_params_error_owned("links.update",
                                                   fmt::format("{}: {}", link.path, imported.error().display())));
  if (link.remove_styles) strip_styles(*imported);
  auto rule = parse_style_conflicts(link.style_conflicts);
  if (!rule) return fail(engine::invalid_params_error_owned("links.update", rule.error()));
  // A style the stored map names may have been deleted since.
  const StyleMap renames = build_style_rename_map(
      *document.styles, *imported, keep_mappings_to_existing_styles(link.style_map, *document.styles), *rule);
  apply_imported_styles(document, *imported, *rule);
  doc::Story* s = doc::story_by_id_mut(document, story);
  if (!s) return fail(CommandError::message(fmt::format("no such story {}", story)));
  fill_story_with_import(*s, imported->story);
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The renames were made against the stored map, so they are that map
  // again plus anything renamed anew.
  s->extras.mut().file_link = make_text_file_link(link.path, bytes, fingerprint, renames, *rule, link.remove_styles, *s,
                                     static_cast<std::int64_t>(now));
  return std::move(imported->warnings);
}

namespace {

using T = engine::DeclaredType;
// Within the widest spread either way, as a place on a spread is read.
constexpr double kReach = engine::kMaxPageSide * engine::kMaxSpreadPages;
constexpr double kSide = engine::kMaxPageSide;
const std::string_view kCropBoxes[] = {"crop", "trim", "bleed", "art", "media"};
const std::string_view kStyleConflictRules[] = {"useExisting", "redefine", "autoRename"};

// What the three placers read, declared once for the one row: the text
// placer (a caret, a frame or a new frame on a page, the import's styles
// and link), the graphics (a frame or a corner on a spread, a width, a
// page of a PDF and its box, the place cursor) and the pages of a layout
// (a page of a document or an IDML file as a group). The numbers a placer
// refuses in its own words are left to it.
const engine::ParamDecl kPlaceMembers[] = {
    {.name = "path", .type = T::kString},
    {.name = "base64", .type = T::kString},
    {.name = "name", .type = T::kString, .length = engine::kNameLength},
    // A frame to fill, by its id.
    {.name = "frame", .type = T::kInteger, .minimum = 0, .own_check = true},
    engine::kSpreadParam,
    {.name = "x", .type = T::kNumber, .minimum = -kReach, .maximum = kReach, .unit = "pt"},
    {.name = "y", .type = T::kNumber, .minimum = -kReach, .maximum = kReach, .unit = "pt"},
    // A new frame's width (a picture's height follows it) and a media
    // frame's height.
    {.name = "width", .type = T::kNumber, .minimum = 0.01, .maximum = kSide, .unit = "pt"},
    {.name = "height", .type = T::kNumber, .minimum = 0.01, .maximum = kSide, .unit = "pt"},
    // From 1, within the PDF's pages (said with their count).
    {.name = "pdfPage", .type = T::kInteger, .minimum = 1, .own_check = true,
     .hint = "a page number; counted from 1, Image Import Options"},
    {.name = "pdfCrop", .type = T::kString, .values = kCropBoxes, .own_words = "unknown pdfCrop `{}` (crop, trim, bleed, art, media)"},
    {.name = "loadCursor", .type = T::kBool, .fallback = "false"},
    // From 1, within the placed document's pages (said with their count).
    {.name = "layoutPage", .type = T::kInteger, .minimum = 1, .fallback = "1", .own_check = true,
     .hint = "a page number; IDML / .quirewright: that page's objects as a group"},
    // The page a new text frame goes on, from 1 (past the last: the last;
    // 0 as 1).
    {.name = "page", .type = T::kInteger, .minimum = 1, .fallback = "1", .special = 0,
     .special_words = "the first page"},
    engine::rect_param("rect", {}),
    {.name = "autoflow", .type = T::kBool, .fallback = "false"},
    {.name = "removeStyles", .type = T::kBool, .fallback = "false"},
    // Imported style name: the document style it becomes.
    {.name = "styleMap", .type = T::kObject, .open = true},
    {.name = "styleConflicts", .type = T::kString, .fallback = "\"useExisting\"", .values = kStyleConflictRules,
     .own_check = true},
    // Without it, the linkTextFiles preference.
    {.name = "link", .type = T::kBool},
};
const engine::ParamList kPlace{kPlaceMembers};

}  // namespace

engine::CommandDescriptor file_place_row(engine::CommandHandler run) {
  return {"Cmd+D", kId, "Place…", kFileMenu, kPlaceParams, engine::require_document, run, true, true, {}, &kPlace};
}

std::vector<engine::CommandDescriptor> place_commands() { return {file_place_row(cmd_file_place)}; }

}  // namespace qw::commands
