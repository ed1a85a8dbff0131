/*
 * Describes the JSON form of the whole style sheet and of its object, cell and table styles. The
 * Styles record is the root; the others supply the layouts of export tags, styles and their stroke
 * and fill attributes. Each describe_json overload is chosen by its tag type and hands out one
 * static record built on first use. The key strings are the stored format, so changing one affects
 * existing documents, whereas a member can be renamed freely.
 */
#include "qw/doc/styles_sheet_json.hpp"

namespace qw::doc {

namespace j = qw::json;

// The paragraph, character and object collections and the four default entries aren't marked as
// defaulted, while cell and table are. A sheet may thus lack cell and table styles, but not the
// others. The three collections at the top are left out when empty.
const j::Record<Styles>& describe_json(j::Of<Styles>) {
  using S = Styles;
  static const auto r =
      j::Record<S>("Styles")
          .field("compositeFonts", &S::composite_fonts, j::defaulted, j::omit_if_empty)
          .field("mojikumiTables", &S::mojikumi_tables, j::defaulted, j::omit_if_empty)
          .field("exportTags", &S::export_tags, j::defaulted, j::omit_if_empty)
          .field("paragraph", &S::paragraph)
          .field("character", &S::character)
          .field("object", &S::object)
          .field("cell", &S::cell, j::defaulted)
          .field("table", &S::table, j::defaulted)
          .field("defaultParagraph", &S::default_paragraph)
          .field("defaultCharacter", &S::default_character)
          .field("defaultTextFrame", &S::default_text_frame)
          .field("defaultGraphicFrame", &S::default_graphic_frame);
  return r;
}

// The key "class" maps to class_name, because class is a reserved word in C++ and can't name a
// member.
const j::Record<ExportTag>& describe_json(j::Of<ExportTag>) {
  static const auto r = j::Record<ExportTag>("ExportTag")
                            .field("tag", &ExportTag::tag, j::defaulted)
                            .field("class", &ExportTag::class_name, j::defaulted);
  return r;
}

// Every field is defaulted, even the name, so an empty object is accepted here.
const j::Record<ObjectStyle>& describe_json(j::Of<ObjectStyle>) {
  using S = ObjectStyle;
  static const auto r = j::Record<S>("ObjectStyle")
                            .field("name", &S::name, j::defaulted)
                            .field("basedOn", &S::based_on, j::defaulted)
                            .field("fill", &S::fill, j::defaulted)
                            .field("stroke", &S::stroke, j::defaulted)
                            .field("paragraphStyle", &S::paragraph_style, j::defaulted)
                            .field("textFrame", &S::text_frame, j::defaulted);
  return r;
}

// insetOverrides and strokes are omitted at their default value, while the other fields have no
// such rule. A cell style that sets no separate edges is therefore written without either key.
const j::Record<CellStyle>& describe_json(j::Of<CellStyle>) {
  using S = CellStyle;
  static const auto r =
      j::Record<S>("CellStyle")
          .field("name", &S::name, j::defaulted)
          .field("basedOn", &S::based_on, j::defaulted)
          .field("fill", &S::fill, j::defaulted)
          .field("fillTint", &S::fill_tint, j::defaulted)
          .field("insets", &S::insets, j::defaulted)
          .field("insetOverrides", &S::inset_overrides, j::defaulted, j::omit_if_default)
          .field("vj", &S::vj, j::defaulted)
          .field("stroke", &S::stroke, j::defaulted)
          .field("strokes", &S::strokes, j::defaulted, j::omit_if_default)
          .field("paragraphStyle", &S::paragraph_style, j::defaulted);
  return r;
}

// The record holds general values beside finer ones: border next to borders, and altRows next to
// separate row and column fills and strokes. The finer ones are omitted at their default. The
// header, footer and side column entries each have a matching SameAsBody flag, which is stored on
// its own; this record neither derives it from the entry nor checks that the two agree.
const j::Record<TableStyle>& describe_json(j::Of<TableStyle>) {
  using S = TableStyle;
  static const auto r =
      j::Record<S>("TableStyle")
          .field("name", &S::name, j::defaulted)
          .field("basedOn", &S::based_on, j::defaulted)
          .field("headerSameAsBody", &S::header_same_as_body, j::defaulted)
          .field("footerSameAsBody", &S::footer_same_as_body, j::defaulted)
          .field("leftColumnSameAsBody", &S::left_column_same_as_body, j::defaulted)
          .field("rightColumnSameAsBody", &S::right_column_same_as_body, j::defaulted)
          .field("header", &S::header, j::defaulted)
          .field("body", &S::body, j::defaulted)
          .field("footer", &S::footer, j::defaulted)
          .field("leftColumn", &S::left_column, j::defaulted)
          .field("rightColumn", &S::right_column, j::defaulted)
          .field("border", &S::border, j::defaulted)
          .field("borders", &S::borders, j::defaulted, j::omit_if_default)
          .field("altRows", &S::alt_rows, j::defaulted)
          .field("rowFills", &S::row_fills, j::defaulted, j::omit_if_default)
          .field("columnFills", &S::column_fills, j::defaulted, j::omit_if_default)
          .field("rowStrokes", &S::row_strokes, j::defaulted, j::omit_if_default)
          .field("columnStrokes", &S::column_strokes, j::defaulted, j::omit_if_default)
          .field("spaceBefore", &S::space_before, j::defaulted)
          .field("spaceAfter", &S::space_after, j::defaulted);
  return r;
}

// Has the same four keys as CellStroke in the table form, but describes a separate type, so a key
// added to one doesn't appear in the other.
const j::Record<CellStrokeAttrs>& describe_json(j::Of<CellStrokeAttrs>) {
  using A = CellStrokeAttrs;
  static const auto r = j::Record<A>("CellStrokeAttrs")
                            .field("weight", &A::weight, j::defaulted)
                            .field("color", &A::color, j::defaulted)
                            .field("tint", &A::tint, j::defaulted)
                            .field("kind", &A::kind, j::defaulted);
  return r;
}

// The keys match those of AltFills on a table. The first and next groups each have a count, a
// colour and a tint.
const j::Record<AltFillsAttrs>& describe_json(j::Of<AltFillsAttrs>) {
  using A = AltFillsAttrs;
  static const auto r = j::Record<A>("AltFillsAttrs")
                            .field("first", &A::first, j::defaulted)
                            .field("firstColor", &A::first_color, j::defaulted)
                            .field("firstTint", &A::first_tint, j::defaulted)
                            .field("next", &A::next, j::defaulted)
                            .field("nextColor", &A::next_color, j::defaulted)
                            .field("nextTint", &A::next_tint, j::defaulted)
                            .field("skipFirst", &A::skip_first, j::defaulted)
                            .field("skipLast", &A::skip_last, j::defaulted);
  return r;
}

// The two strokes are omitted at their default, whereas the record for AltStrokes on a table has
// no such rule.
const j::Record<AltStrokesAttrs>& describe_json(j::Of<AltStrokesAttrs>) {
  using A = AltStrokesAttrs;
  static const auto r =
      j::Record<A>("AltStrokesAttrs")
          .field("first", &A::first, j::defaulted)
          .field("next", &A::next, j::defaulted)
          .field("firstStroke", &A::first_stroke, j::defaulted, j::omit_if_default)
          .field("nextStroke", &A::next_stroke, j::defaulted, j::omit_if_default)
          .field("skipFirst", &A::skip_first, j::defaulted)
          .field("skipLast", &A::skip_last, j::defaulted);
  return r;
}

}  // namespace qw::doc
