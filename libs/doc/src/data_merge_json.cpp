/*
 * Maps the data-merge records to JSON with one describe_json overload for each type. An overload
 * builds its table of keys and member pointers in a local static on the first call and returns a
 * reference to that same table afterwards. The tables nest through the member types, from
 * DataMerge down to the anchor of a placeholder. The key strings belong to the stored format, so
 * renaming a C++ member must leave them as they are.
 */
#include "qw/doc/data_merge_json.hpp"

namespace qw::doc {

namespace j = qw::json;

const j::Record<DataMerge>& describe_json(j::Of<DataMerge>) {
  using D = DataMerge;
  // A key left out on writing has to be defaulted on reading, or a merge with no sources would not
  // read back. Keep the two markers together.
  static const auto r = j::Record<D>("DataMerge")
                            .field("sources", &D::sources, j::defaulted, j::omit_if_empty)
                            .field("placeholders", &D::placeholders, j::defaulted, j::omit_if_empty)
                            .field("options", &D::options, j::defaulted,
                                   j::omit_if(merge_options_is_default));
  return r;
}

const j::Record<MergeOptions>& describe_json(j::Of<MergeOptions>) {
  using O = MergeOptions;
  // No omit marker here: once options differ from the default in one value, all of them are
  // written.
  static const auto r = j::Record<O>("MergeOptions")
                            .field("records", &O::records, j::defaulted)
                            .field("one", &O::one, j::defaulted)
                            .field("range", &O::range, j::defaulted)
                            .field("perPage", &O::per_page, j::defaulted)
                            .field("arrange", &O::arrange, j::defaulted)
                            .field("insets", &O::insets, j::defaulted)
                            .field("columnSpacing", &O::column_spacing, j::defaulted)
                            .field("rowSpacing", &O::row_spacing, j::defaulted)
                            .field("fitting", &O::fitting, j::defaulted)
                            .field("center", &O::center, j::defaulted)
                            .field("linkImages", &O::link_images, j::defaulted)
                            .field("limit", &O::limit, j::defaulted);
  return r;
}

const j::Record<DataSource>& describe_json(j::Of<DataSource>) {
  using S = DataSource;
  // The keys without a default, id, name, fields and rows, must be present for a source to be
  // read.
  static const auto r = j::Record<S>("DataSource")
                            .field("id", &S::id)
                            .field("path", &S::path, j::defaulted)
                            .field("relativePath", &S::relative_path, j::defaulted)
                            .field("name", &S::name)
                            .field("delimiter", &S::delimiter, j::defaulted)
                            .field("sheet", &S::sheet, j::defaulted)
                            .field("fields", &S::fields)
                            .field("rows", &S::rows)
                            .field("fingerprint", &S::fingerprint, j::defaulted)
                            .field("status", &S::status, j::defaulted)
                            .field("warnings", &S::warnings, j::defaulted, j::omit_if_empty);
  return r;
}

const j::Record<Fingerprint>& describe_json(j::Of<Fingerprint>) {
  // Both keys are required, although DataSource may lack the fingerprint as a whole: it is there
  // complete or not at all.
  static const auto r = j::Record<Fingerprint>("Fingerprint")
                            .field("size", &Fingerprint::size)
                            .field("mtime", &Fingerprint::mtime);
  return r;
}

const j::Record<DataField>& describe_json(j::Of<DataField>) {
  static const auto r = j::Record<DataField>("DataField")
                            .field("name", &DataField::name)
                            .field("kind", &DataField::kind);
  return r;
}

const j::Record<Placeholder>& describe_json(j::Of<Placeholder>) {
  using P = Placeholder;
  // Every key is required, so a placeholder without an anchor is refused.
  static const auto r = j::Record<P>("Placeholder")
                            .field("id", &P::id)
                            .field("sourceId", &P::source_id)
                            .field("field", &P::field)
                            .field("role", &P::role)
                            .field("anchor", &P::anchor);
  return r;
}

const j::Tagged<PlaceholderAnchor>& describe_json(j::Of<PlaceholderAnchor>) {
  using A = PlaceholderAnchor;
  // The value of "kind" selects the fields that are read: "text" takes story, start and end, while
  // "item" takes just an id.
  static const auto t = j::Tagged<A>("PlaceholderAnchor", "kind")
                            .variant("text", j::Record<A::Text>()
                                                 .field("story", &A::Text::story)
                                                 .field("start", &A::Text::start)
                                                 .field("end", &A::Text::end))
                            .variant("item", j::Record<A::Item>().field("id", &A::Item::id));
  return t;
}

// Uses the same three tests that omit the keys of DataMerge, so a merge that passes would have
// nothing to write. The document record leaves out "dataMerge" on this answer; a member added to
// DataMerge needs a test here too, or a merge holding only that member is lost on saving.
bool data_merge_is_default(const DataMerge& merge) {
  return merge.sources.empty() && merge.placeholders.empty() &&
         merge_options_is_default(merge.options);
}

}  // namespace qw::doc
