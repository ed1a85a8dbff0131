// OpenType features of the selected text: switching them on and off, the
// figure style and stylistic sets, and the report of what the selection's
// fonts offer.
#include <hb-ot.h>
#include <hb.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "qw/commands/text/open_type.hpp"
#include "qw/commands/text/text_commands.hpp"
#include "qw/doc/otf_features.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/queries_text.hpp"
#include "qw/fonts/font_database.hpp"
#include "type_edit.hpp"

namespace qw::commands {
namespace {

// One change to make to a feature list; `apply_type_feature` runs a sequence of these over the
// features of each run it touches.
struct FeatureSetting {
  std::string tag;
  bool on = false;
};

// "ss" and two ASCII digits.
bool is_stylistic_set_tag(std::string_view tag) {
  // The length is tested first, so `tag[2]` and `tag[3]` exist when they are read. The casts to
  // unsigned char are needed because `std::isdigit` is undefined for negative values. The number
  // itself is not checked: "ss00" and "ss99" pass here, and `stylistic_set_number` applies the
  // range.
  return tag.size() == 4 && tag.starts_with("ss") && std::isdigit(static_cast<unsigned char>(tag[2])) &&
         std::isdigit(static_cast<unsigned char>(tag[3]));
}

// The set's number from 1 to 20, none for other tags. "ss07" gives 0 * 10 + 7 = 7; "ss00" and
// "ss21" have the right shape but fall outside the range and give none.
std::optional<unsigned> stylistic_set_number(std::string_view tag) {
  if (!is_stylistic_set_tag(tag)) return std::nullopt;
  const unsigned n = static_cast<unsigned>((tag[2] - '0') * 10 + (tag[3] - '0'));
  if (n < 1 || n > 20) return std::nullopt;
  return n;
}

// Replaces the whole feature list in the overrides of the range's runs. The caller must therefore
// pass the complete list wanted there, not just the tags that change.
void set_story_range_otf_features(doc::Story& text, std::size_t start, std::size_t end, const doc::FeatureList& list) {
  doc::edit_char_runs_in_range(text, start, end, [&](doc::CharFormat& format) { format.over.otf_features = list; });
}

// The offset is clamped to the text's length before it is normalized, so one past the end is still
// looked up. Callers compare the result with `paras.size()` before indexing.
std::size_t paragraph_of(const doc::Story& text, std::size_t offset) {
  return doc::paragraph_index_at(text, doc::normalize_offset(text.text, std::min(offset, text.text.size())));
}

// Works run by run so that runs with different features keep their differences: just the tags in
// `settings` change, on top of what a run already resolves to. The edits of all ranges are
// gathered in one `TextEdit` and committed together.
CommandResult apply_type_feature(Engine& engine, const std::vector<engine::TextRange>& ranges,
                                 const std::vector<FeatureSetting>& settings) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  TextEdit edit(**found);
  // The shared pointer keeps this style table alive while the stories of the edited document
  // change below.
  const std::shared_ptr<const doc::Styles> styles = edit.document.styles.ptr();
  for (const engine::TextRange& range : ranges) {
    doc::Story* text = range_text_mut(edit.document, range);
    if (!text) continue;
    // The runs are listed before any changes: setting a range splits them.
    for (const engine::RunSlice& run : engine::char_runs_overlapping(text->chars, range.start, range.end)) {
      const std::size_t para = paragraph_of(*text, run.start);
      if (para >= text->paras.size()) continue;
      const doc::CharProps base = doc::resolve_paragraph_attrs(*styles, text->paras[para]).chars;
      // The list starts from the resolved features, paragraph and character styles included.
      // Starting from the run's own overrides would lose inherited features, because the list
      // written back replaces the whole override.
      doc::FeatureList list = doc::resolve_char_attrs(*styles, base, run.run).otf_features;
      for (const FeatureSetting& setting : settings) doc::set_feature_setting(list, setting.tag, setting.on);
      // A listed run may reach beyond the selection, so the write is clamped to it: for range 5 to
      // 12, a run from 3 to 9 is changed from 5 to 9. `end_or_length` is an end offset here.
      set_story_range_otf_features(*text, std::max(run.start, range.start), std::min(range.end, run.end_or_length),
                                   list);
    }
  }
  edit.commit(engine);
  return json::Value(nullptr);
}

// One to four ASCII letters or digits. Shorter tags pass, and nothing checks whether a font knows
// the tag.
bool is_plain_tag(std::string_view tag) {
  return !tag.empty() && tag.size() <= 4 &&
         std::ranges::all_of(tag, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// ---- the report ----

struct Sample {
  // What the report needs to know of one stretch of text: the font it asks for and its resolved
  // features.
  std::string family;
  std::string style;
  doc::FeatureList features;
  // How much the sample counts in the sums handed to `state`: the overlapped length of a run, or 1
  // for a caret.
  std::uint64_t weight = 1;
};

// The samples of one range: every run it overlaps, or the run after a caret.
void add_samples(const doc::Document& document, const engine::TextRange& range, std::vector<Sample>& samples) {
  const doc::Story* text = doc::text_target(document, range.story, engine::text_sub_target(range.cell));
  if (!text) return;
  const doc::Styles& styles = *document.styles;
  // Resolves the format at an offset on top of its paragraph's style. An offset without a
  // paragraph adds no sample, so `samples` can stay empty even with a selection.
  auto add = [&](std::size_t at, const doc::CharFormat& format, std::uint64_t weight) {
    const std::size_t para = paragraph_of(*text, at);
    if (para >= text->paras.size()) return;
    const doc::CharProps base = doc::resolve_paragraph_attrs(styles, text->paras[para]).chars;
    doc::CharProps props = doc::resolve_char_attrs(styles, base, format);
    samples.push_back({std::move(props.font_family), std::move(props.font_style), std::move(props.otf_features), weight});
  };
  if (range.start < range.end) {
    // This call yields lengths in `end_or_length`, not the end offsets that `apply_type_feature`
    // gets from `char_runs_overlapping`; the length becomes the weight.
    for (const engine::RunSlice& run : engine::char_run_overlap_lengths(text->chars, range.start, range.end))
      add(run.start, run.run, run.end_or_length);
    return;
  }
  // `s` is the end of the runs passed so far. With runs of 4 and 3, a caret at 4 fails 4 < 4 and
  // takes the second run, where 4 < 7.
  std::size_t s = 0;
  const doc::CharRun* format = nullptr;
  for (const doc::CharRun& run : text->chars) {
    s += run.len;
    if (range.start < s) {
      format = &run;
      break;
    }
  }
  // A caret at the end of the text lies before no run's end, so the last run stands in; a text
  // without runs uses the default format.
  if (!format && !text->chars.empty()) format = &text->chars.back();
  add(range.start, format ? doc::char_format_of(*format) : doc::shared_default_char_format(), 1);
}

// Zero is tested first, so a total of 0 also reads "none". With a total of 10, a weight of 4 gives
// "some" and 10 gives "all".
json::Value state(std::uint64_t weight, std::uint64_t total) {
  return weight == 0 ? "none" : weight < total ? "some" : "all";
}

}  // namespace

// Collects the feature tags of the face's substitution and positioning tables, plus the names the
// font gives its stylistic sets. Tags go into a set because a table can list one tag several
// times, for different scripts or languages.
FeatureCatalog face_feature_catalog(hb_face_t* face) {
  FeatureCatalog catalog;
  for (hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
    // Without a buffer HarfBuzz just returns the number of tags; the second call fills the vector
    // and sets `got` to what it wrote.
    const unsigned count = hb_ot_layout_table_get_feature_tags(face, table, 0, nullptr, nullptr);
    std::vector<hb_tag_t> tags(count);
    unsigned got = count;
    hb_ot_layout_table_get_feature_tags(face, table, 0, &got, tags.data());
    for (unsigned i = 0; i < got; ++i) {
      char text[4];
      // HarfBuzz writes exactly four characters and no terminator, hence the explicit length in
      // the string built next.
      hb_tag_to_string(tags[i], text);
      const std::string tag(text, 4);
      catalog.tags.insert(tag);
      const std::optional<unsigned> set = stylistic_set_number(tag);
      // The first name found for a set is kept; later entries of the same tag are not asked.
      if (!set || catalog.set_names.contains(*set)) continue;
      hb_ot_name_id_t label = HB_OT_NAME_ID_INVALID;
      // `i` doubles as the feature's index in the table, which holds because the tags were fetched
      // from offset 0.
      if (!hb_ot_layout_feature_get_name_ids(face, table, i, &label, nullptr, nullptr, nullptr, nullptr)) continue;
      if (label == HB_OT_NAME_ID_INVALID) continue;
      unsigned length = hb_ot_name_get_utf8(face, label, HB_LANGUAGE_INVALID, nullptr, nullptr);
      if (length == 0) continue;
      // The length returned above leaves out the terminator that HarfBuzz also writes, so the
      // buffer has one byte more. Afterwards `size` is the length without it, and the resize drops
      // that byte.
      std::string name(length + 1, '\0');
      unsigned size = length + 1;
      hb_ot_name_get_utf8(face, label, HB_LANGUAGE_INVALID, &size, name.data());
      name.resize(size);
      catalog.set_names.emplace(*set, std::move(name));
    }
  }
  return catalog;
}

namespace {

// The switches of a `features` map, (tag, on) in key order; a value that
// is not a boolean is refused by its key.
Result<std::vector<FeatureSetting>, engine::CommandError> read_feature_switches(const json::Object& features) {
  // Sorting pointers gives a fixed order without copying the members. With several wrong values,
  // the error names the smallest key.
  std::vector<const json::Member*> members;
  for (const json::Member& m : features) members.push_back(&m);
  std::ranges::sort(members, [](const json::Member* a, const json::Member* b) { return a->key < b->key; });
  std::vector<FeatureSetting> settings;
  for (const json::Member* m : members) {
    if (!m->value.is_bool())
      return fail(engine::invalid_params_error_owned("type.feature", fmt::format("`{}` needs true or false", m->key)));
    settings.push_back({m->key, *m->value.get_bool()});
  }
  return settings;
}

}  // namespace

// The whole map is checked before the selection is read, so one bad value leaves the document
// unchanged.
CommandResult cmd_type_feature(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "type.feature";
  const json::Object* map = params.members("features");
  if (!map) return fail(engine::invalid_params_error(kId, "missing features: a map of tags to true or false"));
  auto settings = read_feature_switches(*map);
  if (!settings) return fail(settings.error());
  std::vector<engine::TextRange> ranges = engine::collect_selected_text_ranges(engine);
  // Carets are dropped: this command changes existing text and has nothing to write at an
  // insertion point.
  std::erase_if(ranges, [](const engine::TextRange& r) { return r.start >= r.end; });
  if (ranges.empty()) return fail(engine::invalid_params_error(kId, "select text"));
  return apply_type_feature(engine, ranges, *settings);
}

// Builds one list from the selection's current features and writes it over the whole selection,
// unlike `type.feature`, which works out a list per run. The parameters act on that list in turn:
// single feature, figure style, stylistic sets. A refusal on the way returns before anything is
// applied.
CommandResult cmd_type_open_type(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "type.openType";
  auto chars = selection_chars(engine);
  if (!chars) return fail(chars.error());
  doc::FeatureList list;
  if (const json::Value* features = chars->find("otfFeatures"); features && features->is_array())
    for (const json::Value& entry : *features->as_array())
      if (const std::string* tag = entry.as_string()) list.push_back(*tag);
  if (const std::optional<std::string_view> feature = engine::text_member(view, "feature")) {
    const std::string tag(*feature);
    if (!is_plain_tag(tag)) return fail(engine::invalid_params_error_owned(kId, fmt::format("bad feature tag `{}`", tag)));
    const std::optional<bool> on = view.flag("on");
    // Without `on` the command toggles, judged by the list read from the selection.
    const bool wanted = on ? *on : !doc::is_feature_enabled(list, tag);
    doc::set_feature_setting(list, tag, wanted);
  }
  if (const std::optional<std::string_view> figures = engine::text_member(view, "figures"))
    if (!doc::set_figure_style(list, *figures))
      return fail(engine::invalid_params_error_owned(kId, fmt::format("unknown figure style `{}`", *figures)));
  // A value of the wrong type is noted and the sets stay as they are, as when the key is absent.
  // An empty array does count: it removes the sets.
  if (const json::Value* sets = view.value("stylisticSets"); sets && !sets->is_array()) {
    engine::note_wrong_param_type("stylisticSets", "an array");
  } else if (sets) {
    // Bit n - 1 stands for set n, so [1, 3] gives binary 101. Numbers outside 1 to 20 are skipped,
    // which also keeps the shift within the mask's width; duplicates set the same bit.
    std::uint32_t mask = 0;
    for (const json::Value& n : view.list("stylisticSets"))
      if (const std::optional<std::uint64_t> set = n.is_integer() ? n.get_u64() : std::nullopt; set && *set >= 1 && *set <= 20)
        mask |= 1u << (*set - 1);
    // The old sets go first, so the array replaces them instead of adding to them.
    doc::remove_stylistic_sets(list);
    doc::set_stylistic_sets(list, mask, 1, 20);
  }
  json::Array written;
  for (const std::string& tag : list) written.push_back(tag);
  // `written` is copied into the attributes here because the reply below still needs it.
  auto applied = engine::apply_char_attrs_to_selection(engine, json::Value::object({{"otfFeatures", written}}));
  if (!applied) return fail(applied.error());
  return json::Value::object({{"features", std::move(written)}, {"figures", doc::figure_style_of(list)}});
}

// Reports features in two independent respects: whether the text has them applied and whether its
// fonts offer them. Both are sums of sample weights measured against the same total.
CommandResult cmd_type_open_type_features(Engine& engine, const engine::DeclaredView&) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  const doc::Document& document = *(*found)->document;
  std::vector<Sample> samples;
  for (const engine::TextRange& range : engine::collect_selected_text_ranges(engine))
    add_samples(document, range, samples);
  // With no text to sample, the report describes the basic paragraph style with the default
  // character format.
  if (samples.empty()) {
    const doc::ResolvedParagraph basic = doc::resolve_paragraph_style(*document.styles, "[Basic Paragraph]");
    doc::CharProps props = doc::resolve_char_attrs(*document.styles, basic.chars, doc::default_char_format());
    samples.push_back({std::move(props.font_family), std::move(props.font_style), std::move(props.otf_features), 1});
  }

  fonts::FontDatabase& database = fonts::font_database();
  const fonts::FontResolver resolver = fonts::get_font_resolver(database, document.scratch);
  std::map<std::pair<std::string, std::string>, FeatureCatalog> catalogs;
  std::uint64_t total = 0;
  for (const Sample& sample : samples) {
    total += sample.weight;
    auto key = std::make_pair(sample.family, sample.style);
    if (catalogs.contains(key)) continue;
    const fonts::FontFaceRef face = fonts::resolve_font_face(resolver, sample.family, sample.style);
    // A font that cannot be resolved gets an empty catalog, not a missing entry. The `catalogs.at`
    // in `offers` relies on this to find a catalog for each sample.
    catalogs.emplace(std::move(key), face ? face_feature_catalog(face->hb_face()) : FeatureCatalog{});
  }
  std::set<std::string> offered;
  for (const auto& [key, catalog] : catalogs) offered.insert(catalog.tags.begin(), catalog.tags.end());
  auto offers = [&](const Sample& sample, const std::string& tag) {
    return catalogs.at({sample.family, sample.style}).tags.contains(tag);
  };

  json::Array features;
  for (const std::string& tag : offered) {
    // Tags shaped like stylistic sets are left to the loop below, which adds the number and name.
    if (is_stylistic_set_tag(tag)) continue;
    std::uint64_t applied = 0, available = 0;
    for (const Sample& sample : samples) {
      // For samples of weight 6 and 4 where just the first one's font has the tag, `available` is
      // 6 of 10, "some", whatever `applied` says.
      if (doc::is_feature_enabled(sample.features, tag)) applied += sample.weight;
      if (offers(sample, tag)) available += sample.weight;
    }
    features.push_back(
        json::Value::object({{"applied", state(applied, total)}, {"available", state(available, total)}, {"tag", tag}}));
  }
  json::Array sets;
  for (unsigned n = 1; n <= 20; ++n) {
    const std::string tag = fmt::format("ss{:02}", n);
    if (!offered.contains(tag)) continue;
    std::uint64_t applied = 0, available = 0;
    for (const Sample& sample : samples) {
      if (std::ranges::find(sample.features, tag) != sample.features.end()) applied += sample.weight;
      if (offers(sample, tag)) available += sample.weight;
    }
    std::set<std::string> names;
    for (const auto& [key, catalog] : catalogs)
      if (auto it = catalog.set_names.find(n); it != catalog.set_names.end()) names.insert(it->second);
    // Fonts may name the same set differently. A name is reported when those that give one agree;
    // otherwise it is null.
    json::Value name = names.size() == 1 ? json::Value(*names.begin()) : json::Value(nullptr);
    sets.push_back(json::Value::object({{"applied", state(applied, total)},
                                        {"available", state(available, total)},
                                        {"name", std::move(name)},
                                        {"set", n},
                                        {"tag", tag}}));
  }
  json::Array fonts_used;
  for (const auto& [key, catalog] : catalogs)
    fonts_used.push_back(json::Value::object({{"family", key.first}, {"style", key.second}}));
  return json::Value::object(
      {{"features", std::move(features)}, {"fonts", std::move(fonts_used)}, {"stylisticSets", std::move(sets)}});
}

}  // namespace qw::commands
