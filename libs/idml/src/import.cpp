// The IDML import entry: the package opened and checked, the designmap's
// listed parts read and parsed, the context filled and turned into the
// document, and the result validated.
#include "qw/idml/import.hpp"

#include <chrono>
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "import_context.hpp"
#include "package_reader.hpp"
#include "qw/idml/export.hpp"
#include "qw/color/swatches.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/doc/style_defaults.hpp"
#include "qw/doc/text_variables.hpp"
#include "qw/doc/validate.hpp"

namespace qw::idml {

// ---- errors ----

IdmlError IdmlError::package(std::string message) {
  return {Kind::NotAPackage, {}, std::move(message)};
}
IdmlError IdmlError::part_error(std::string_view part, std::string message) {
  return {Kind::PackagePart, std::string(part), std::move(message)};
}
IdmlError IdmlError::document(std::string message) {
  return {Kind::InvalidDocument, {}, std::move(message)};
}

// InvalidDocument only breaks, so the return after the switch serves it and the function returns a
// text whatever the kind holds.
std::string IdmlError::display() const {
  switch (kind) {
    case Kind::NotAPackage:
      return fmt::format("not an IDML package: {}", message);
    case Kind::PackagePart:
      return fmt::format("IDML part {}: {}", part, message);
    case Kind::InvalidDocument:
      break;
  }
  return fmt::format("invalid IDML document: {}", message);
}

// The warnings go inside the message because the error has no field for them: "document has no
// spreads" with warnings "a" and "b" becomes "document has no spreads (a; b)". Package and part
// errors come back unchanged, as does an error with nothing to add.
IdmlError IdmlError::with_warnings(const std::vector<std::string>& warnings) const {
  if (kind != Kind::InvalidDocument || warnings.empty()) return *this;
  return document(fmt::format("{} ({})", message, fmt::join(warnings, "; ")));
}

// ---- the context's maps ----

void insert_name_mapping(std::unordered_map<std::string, std::string>& map, std::string key, std::string value) {
  map.insert_or_assign(std::move(key), std::move(value));
}

std::optional<std::string> lookup_ref_name(const std::unordered_map<std::string, std::string>& map,
                                           std::string_view ref) {
  // The map is keyed by std::string with the default hash, which cannot look up a view, so a
  // temporary string is built. The match is exact: no prefix is stripped or added here.
  if (auto found = map.find(std::string(ref)); found != map.end()) return found->second;
  return std::nullopt;
}

void register_topic(IdmlImportContext& ctx, std::string self,
                    std::pair<std::vector<std::string>, std::vector<std::string>> levels) {
  ctx.topics.insert_or_assign(std::move(self), std::move(levels));
}

void insert_story(IdmlImportContext& ctx, std::uint64_t id, doc::Story story) {
  ctx.stories.insert_or_assign(StoryId{id}, doc::StoryRef(std::move(story)));
}

void insert_kinsoku_table(IdmlImportContext& ctx, std::string self, doc::Kinsoku table) {
  ctx.kinsoku_tables.insert_or_assign(std::move(self), std::move(table));
}

std::string_view strip_leading_repeated(std::string_view text, std::string_view prefix) {
  // Every text starts with an empty prefix, and removing zero characters would leave the loop
  // below running for ever.
  if (prefix.empty()) return text;
  while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  return text;
}

// ---- shared readers ----

std::vector<const IdmlElement*> collect_named_children(const IdmlElement& e, std::string_view name) {
  // The pointers lead into the tree of `e`, so they hold only while that tree lives and its
  // children are not changed.
  std::vector<const IdmlElement*> out;
  for (const IdmlElement* c : e.elements())
    if (element_local_name(*c) == name) out.push_back(c);
  return out;
}

// Pieces split at runs of white space in the Unicode sense (a no-break or
// an ideographic space separates numbers as a space does); unreadable
// pieces are skipped, infinities and NaN kept as read.
std::vector<double> parse_number_list(std::string_view text) {
  std::vector<double> out;
  // A skipped piece leaves no gap: "1 x 2.5" gives {1, 2.5}, with 2.5 at index 1. A caller that
  // reads by position has to check the count first.
  for (const std::string& piece : split_white_space(text))
    if (auto v = parse_xml_f64(piece)) out.push_back(*v);
  return out;
}

// What the reader takes for a transform, bounds, a colour or a dash: a
// list holding an infinity or NaN reads as none, so that no value of the
// document is other than finite.
std::optional<std::vector<double>> read_finite_number_list(std::string_view text) {
  std::vector<double> out = parse_number_list(text);
  // An empty list passes this test, so blank text gives an empty vector and not nullopt; the two
  // results mean different things to a caller.
  if (!std::all_of(out.begin(), out.end(), [](double v) { return std::isfinite(v); })) return std::nullopt;
  return out;
}

// An attribute that is absent and one that is written empty look the same here; call element_attr
// where the difference matters.
std::string_view raw_attr(const IdmlElement& e, std::string_view name) {
  return element_attr(e, name).value_or(std::string_view());
}

std::uint32_t clamp_u32(double v, double lo, double hi) {
  // NaN passes through std::clamp unchanged, and converting it to an integer is undefined, so it
  // is caught first and gives the lower bound.
  if (std::isnan(v)) return static_cast<std::uint32_t>(lo);
  // Clamping comes before the cast because a double outside the target's range has no defined
  // conversion. With bounds 1 and 5, 3.9 gives 3, 7.9 gives 5 and -2 gives 1. The bounds
  // themselves must fit 32 unsigned bits, with lo not above hi.
  return static_cast<std::uint32_t>(std::trunc(std::clamp(v, lo, hi)));
}

// ---- context and document ----

IdmlImportContext new_import_context(LinkReader links) {
  IdmlImportContext ctx;
  // Only the locked defaults are taken over; the unlocked ones are left out, so they do not turn
  // up beside the swatches of the file.
  for (auto& s : color::build_default_swatches())
    if (s.locked) ctx.swatches.push_back(std::move(s));
  // These four references are known from the start, so looking them up in this map does not depend
  // on the file defining them.
  ctx.swatch_names = {{"Swatch/None", "[None]"},
                      {"Color/Paper", "[Paper]"},
                      {"Color/Black", "[Black]"},
                      {"Color/Registration", "[Registration]"}};
  ctx.styles = doc::default_styles();
  // The default paragraph styles start without a parent, so none of them takes settings from
  // another default unless a later step sets based_on.
  for (auto& p : ctx.styles.paragraph) p.based_on.reset();
  ctx.footnote_options = doc::default_footnote_options();
  ctx.xref_formats = doc::default_xref_formats();
  ctx.links = std::move(links);
  return ctx;
}

// Empties the context as it goes: most members are moved into the document, so call it once, after
// every import step has run. The only failure is returned before anything is moved.
Result<doc::Document, IdmlError> finish_document(
    IdmlImportContext& ctx, const std::vector<std::pair<std::string, std::string>>& root_attributes) {
  std::string title;
  for (const auto& [k, v] : root_attributes)
    if (k == "Name") {
      // The ending is removed as often as it repeats: "Book.indd.indd" gives "Book", and a bare
      // ".indd" leaves nothing and so becomes "Untitled". Only the first Name attribute counts.
      std::string_view t = v;
      while (t.ends_with(".indd")) t.remove_suffix(5);
      title = std::string(t);
      break;
    }
  if (title.empty()) title = "Untitled";
  if (ctx.spreads.empty()) return fail(IdmlError::document("document has no spreads"));

  doc::Document d;
  d.title = std::move(title);
  d.settings = std::move(ctx.settings);
  // The lists are kept apart in the context and have to be set after the settings are moved in,
  // since that assignment replaces the whole settings value.
  d.settings.lists = std::move(ctx.lists);
  for (auto& s : ctx.spreads) d.spreads.emplace_back(std::move(s));
  for (auto& s : ctx.parents) d.parents.emplace_back(std::move(s));
  d.layers = std::move(ctx.layers);
  // The style and story passes read and change ctx.styles, so they must all run before it is moved
  // into the document further down. Depth 0 marks the story itself, the outermost level.
  switch_off_inherited_drop_caps(ctx.styles);
  for (auto& [id, story] : ctx.stories) {
    clear_inherited_drop_caps(ctx.styles, story.mut(), 0);
    number_in_default_list(ctx.styles, story.mut(), 0);
  }
  // The context's map is in id order: each story goes in at the end.
  d.stories.reserve(ctx.stories.size());
  for (auto& [id, story] : ctx.stories) d.stories.emplace(id, std::move(story));
  ctx.stories.clear();
  d.styles = Shared<doc::Styles>(std::move(ctx.styles));
  d.swatches = std::move(ctx.swatches);
  d.color_groups = std::move(ctx.color_groups);
  d.stroke_styles = std::move(ctx.stroke_styles);
  d.inks = std::move(ctx.inks);
  d.endnote_options = doc::default_endnote_options();
  d.conditions = std::move(ctx.conditions);
  d.sections = std::move(ctx.sections);
  d.assets = std::move(ctx.assets);
  d.toc = std::move(ctx.toc);
  d.text_variables = doc::default_text_variables();
  d.footnote_options = std::move(ctx.footnote_options);
  d.xref_formats = std::move(ctx.xref_formats);
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // A system clock set before 1970 gives a negative count, which is stored as 0.
  d.created = now < 0 ? 0 : now;
  d.modified = 0;
  // This is the last id handed out, not the next free one, because take_id() increments before it
  // returns: after ids 1, 2 and 3 the value is 3.
  d.next_id = ctx.next_id;
  return d;
}

// ---- the entry ----

Result<IdmlImportResult, IdmlError> import_idml(std::span<const std::uint8_t> bytes, const LinkReader& links) {
  auto opened = PackageReader::open(bytes);
  if (!opened) return fail(std::move(opened.error()));
  PackageReader& package = **opened;

  auto mimetype = package.read_package_part("mimetype");
  if (!mimetype) return fail(std::move(mimetype.error()));
  // Reading a part has two outcomes to tell apart: an error, which ends the import, and an empty
  // result for a part the package does not hold. A package without a mimetype is accepted; one
  // whose trimmed text differs from the IDML media type is refused.
  if (*mimetype) {
    std::string text = trim_ascii_space(lossy_utf8(**mimetype));
    if (text != kIdmlMediaType)
      return fail(IdmlError::package(fmt::format("unexpected mimetype `{}`", text)));
  }

  auto designmap_bytes = package.read_package_part("designmap.xml");
  if (!designmap_bytes) return fail(std::move(designmap_bytes.error()));
  if (!*designmap_bytes) return fail(IdmlError::package("missing designmap.xml"));
  auto designmap = read_idml_xml(std::string_view(**designmap_bytes));
  if (!designmap) return fail(IdmlError::part_error("designmap.xml", std::move(designmap.error().message)));
  if (element_local_name(*designmap) != "Document")
    return fail(IdmlError::package(fmt::format("designmap root is <{}>", designmap->name)));

  std::vector<IdmlElement> contents;
  std::vector<std::string> warnings;
  bool japanese = uses_japanese_composer(**designmap_bytes);
  // Adds up the byte sizes of the designmap and of each part read below; the sum sets the memory
  // budget, so a part left out of it would make the budget smaller.
  std::uint64_t text_bytes = (**designmap_bytes).size();
  // The raw bytes are released once they have been parsed, scanned and counted, so they are not
  // held while the other parts are read. Nothing after this line may use them.
  designmap_bytes->reset();

  for (IdmlNode& node : designmap->children) {
    auto* owned = std::get_if<std::unique_ptr<IdmlElement>>(&node.value);
    if (!owned) continue;
    IdmlElement& child = **owned;
    if (child.name.size() >= 6 && child.name.starts_with("idPkg:")) {
      auto src = element_attr(child, "src");
      // A reference without a src names nothing to read and is passed over without a warning.
      if (!src) continue;
      auto part = package.read_package_part(*src);
      if (!part) return fail(std::move(part.error()));
      if (!*part) {
        // A listed part that is absent costs only its contents and a warning, whereas one that
        // cannot be read or parsed ends the import.
        warnings.push_back(fmt::format(
            "{}: listed in designmap.xml but missing from the package; its contents were not imported", *src));
        continue;
      }
      japanese = japanese || uses_japanese_composer(**part);
      text_bytes += (**part).size();
      auto root = read_idml_xml(std::string_view(**part));
      if (!root) return fail(IdmlError::part_error(*src, std::move(root.error().message)));
      // Only the element children of the part's root are kept, moved out because the root is
      // dropped at the end of this turn. Contents therefore follow the order of the designmap,
      // whether they stood in a part or inline.
      for (IdmlNode& n : root->children)
        if (auto* e = std::get_if<std::unique_ptr<IdmlElement>>(&n.value)) contents.push_back(std::move(**e));
    } else {
      contents.push_back(child);
    }
  }

  IdmlImportContext ctx = new_import_context(links);
  ctx.japanese_composer = japanese;
  // The budget must be in place before the contents are imported, as the one a new context starts
  // with is made with the largest 64-bit limit.
  ctx.budget = std::make_shared<MemoryBudget>("the IDML package", text_bytes);
  import_designmap_contents(ctx, contents);
  // The import step returns nothing, so running over the budget shows only by asking here, before
  // a document is built from what was read.
  if (ctx.budget->exceeded()) return fail(IdmlError::package(ctx.budget->refusal()));
  warnings.insert(warnings.end(), ctx.warnings.begin(), ctx.warnings.end());
  // The notes come in order of their text, each with its count: 1 gives "(1 object)", 3 gives "(3
  // objects)".
  for (const auto& [text, count] : ctx.partial_notes)
    warnings.push_back(fmt::format("{} ({} {})", text, count, count == 1 ? "object" : "objects"));
  auto document = finish_document(ctx, designmap->attributes);
  if (!document) return fail(document.error().with_warnings(warnings));
  // Held to what a document file holds, as a package is read, so that the
  // document saved opens again as it was imported; each change said.
  for (std::string& held : doc::hold_stored_fields(*document)) warnings.push_back(std::move(held));
  // Validation comes last so that it judges the document after the stored-field changes above, in
  // the form handed to the caller.
  if (auto valid = doc::validate_document(*document); !valid)
    return fail(IdmlError::document(valid.error().text()));
  return IdmlImportResult{std::move(*document), std::move(warnings)};
}

}  // namespace qw::idml
