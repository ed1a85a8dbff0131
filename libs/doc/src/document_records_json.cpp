/*
 * Maps layers, assets, table of contents records and text variables to their JSON form. Each
 * describe_json overload is chosen by its j::Of tag type, builds its description once in a
 * function-local static and returns a reference to it. Most fields tie a key straight to a member;
 * an asset's page goes through a converter of its own, and a text variable takes in the tagged
 * description of its kind.
 */
#include "qw/doc/document_records_json.hpp"

namespace qw::doc {

namespace j = qw::json;

namespace {

// An asset's page: the file form counts the first page as 0 and leaves it
// out; the record holds no page for it.
struct AssetPage {
  // A failed number read returns before `out` is touched. Page 0 becomes an empty optional while
  // page 3 stays 3, so an explicit 0 in a file gives an empty page.
  static Status read(j::Value& v, std::optional<std::uint32_t>& out, const j::ReadContext& ctx) {
    std::uint32_t page = 0;
    if (auto s = j::Codec<std::uint32_t>::read(v, page, ctx); !s) return s;
    out = page == 0 ? std::nullopt : std::optional<std::uint32_t>(page);
    return j::detail::ok();
  }
  // An empty page and a stored 0 both come out as 0, the reverse of what read does. to_value must
  // keep to the same rule, or the two ways of writing would disagree.
  static void write(j::Writer& w, const std::optional<std::uint32_t>& x) { w.u64(x.value_or(0)); }
  static j::Value to_value(const std::optional<std::uint32_t>& x) { return j::Value(x.value_or(0)); }
};

}  // namespace

const j::Record<Layer>& describe_json(j::Of<Layer>) {
  using R = Layer;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The strings are the keys of the file and need not match the members (showGuides is
  // show_guides): a member can be renamed freely, a key cannot without changing the format.
  static const auto r = j::Record<R>("Layer")
                            .field("id", &R::id)
                            .field("name", &R::name)
                            .field("color", &R::color)
                            .field("visible", &R::visible, j::defaulted)
                            .field("locked", &R::locked, j::defaulted)
                            .field("printable", &R::printable, j::defaulted)
                            .field("showGuides", &R::show_guides, j::defaulted)
                            .field("suppressWrapWhenHidden", &R::suppress_wrap_when_hidden,
                                   j::defaulted);
  return r;
}

const j::Record<Asset>& describe_json(j::Of<Asset>) {
  using R = Asset;
  // The page's omit test treats empty and 0 alike, in step with AssetPage: either leaves the key
  // out, while page 4 is written as 4.
  static const auto r =
      j::Record<R>("Asset")
          .field("id", &R::id)
          .field("name", &R::name)
          .field("mime", &R::mime)
          .field("link", &R::link, j::defaulted)
          .field("pixels", &R::pixels, j::defaulted)
          .field("page", &R::page, j::defaulted, j::as<AssetPage>,
                 j::omit_if([](const std::optional<std::uint32_t>& p) { return p.value_or(0) == 0; }));
  return r;
}

const j::Record<TocEntry>& describe_json(j::Of<TocEntry>) {
  using R = TocEntry;
  static const auto r = j::Record<R>("TocEntry")
                            .field("style", &R::style)
                            .field("level", &R::level, j::defaulted)
                            .field("entryStyle", &R::entry_style, j::defaulted)
                            .field("pageNumber", &R::page_number, j::defaulted)
                            .field("separator", &R::separator, j::defaulted);
  return r;
}

const j::Record<Toc>& describe_json(j::Of<Toc>) {
  using R = Toc;
  // The key here is pageNumbers, while a TocEntry has pageNumber; the two are easily mixed up.
  static const auto r = j::Record<R>("Toc")
                            .field("story", &R::story)
                            .field("title", &R::title)
                            .field("entries", &R::entries)
                            .field("pageNumbers", &R::page_numbers, j::defaulted)
                            .field("titleStyle", &R::title_style, j::defaulted);
  return r;
}

const j::Tagged<VarKind>& describe_json(j::Of<VarKind>) {
  // The value of "type" picks the alternative. The three date kinds hold the same single key,
  // "format", so only the tag tells them apart. chapterNumber carries no data and is therefore a
  // unit without a record.
  static const auto t =
      j::Tagged<VarKind>("VarKind", "type")
          .variant("custom", j::Record<CustomVar>().field("text", &CustomVar::text))
          .variant("lastPageNumber", j::Record<LastPageNumberVar>().field(
                                         "section", &LastPageNumberVar::section, j::defaulted))
          .unit("chapterNumber")
          .variant("fileName", j::Record<FileNameVar>().field("extension", &FileNameVar::extension,
                                                               j::defaulted))
          .variant("creationDate",
                   j::Record<CreationDateVar>().field("format", &CreationDateVar::format))
          .variant("modificationDate",
                   j::Record<ModificationDateVar>().field("format", &ModificationDateVar::format))
          .variant("outputDate", j::Record<OutputDateVar>().field("format", &OutputDateVar::format))
          .variant("runningHeader", j::Record<RunningHeaderVar>()
                                        .field("style", &RunningHeaderVar::style)
                                        .field("use", &RunningHeaderVar::use, j::defaulted)
                                        .field("character", &RunningHeaderVar::character,
                                               j::defaulted));
  return t;
}

const j::Record<TextVariable>& describe_json(j::Of<TextVariable>) {
  using R = TextVariable;
  // Flattening puts the kind's keys beside the variable's own, as in {"name": "a", "type":
  // "custom", "text": "b"}. A field added to a variant of VarKind must therefore not be called
  // name, before or after.
  static const auto r = j::Record<R>("TextVariable")
                            .field("name", &R::name)
                            .flatten(&R::kind)
                            .field("before", &R::before, j::defaulted, j::omit_if_empty)
                            .field("after", &R::after, j::defaulted, j::omit_if_empty);
  return r;
}

}  // namespace qw::doc
