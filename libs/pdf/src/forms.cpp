// Form fields and media appended to a finished export as one incremental
// update. Fields of one name become one field: a single placement is a
// field and its widget in one object, several placements a parent field
// whose kids are the widgets, one on each page.
#include "qw/pdf/forms.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "qw/doc/bounds.hpp"
#include "item_walk.hpp"
#include "qw/pdf/update.hpp"
#include "update_text.hpp"

namespace qw::pdf {
namespace {

// Each item of a planned page's spread that lies on the page (clamped to
// its bleed box), from the last item to the first, members of groups under
// the group's transform, only the active state's member of a state group.
template <class Visit>
void walk_page_items(const doc::Document& document, const PlannedPage& page, Visit&& visit) {
  walk_spread_items(document, static_cast<std::size_t>(page.spread), [&](const doc::Item& item, const Transform& xf) {
    const Box b = doc::item_bounds(item).transformed(xf);
    const Box c{std::max(b.x0, page.bleed.x0), std::max(b.y0, page.bleed.y0), std::min(b.x1, page.bleed.x1),
                std::min(b.y1, page.bleed.y1)};
    if (!(c.x1 > c.x0) || !(c.y1 > c.y0)) return;
    visit(item, PageRect{c.x0 - page.media.x0, page.media.y1 - c.y1, c.x1 - page.media.x0, page.media.y1 - c.y0});
  });
}

std::string rect_text(const PageRect& r) {
  return fmt::format("[{} {} {} {}]", two_decimals(r.x0), two_decimals(r.y0), two_decimals(r.x1), two_decimals(r.y1));
}

std::string one_decimal(double v) { return fmt::format("{:.1f}", std::isfinite(v) && v > 0 ? v : 0.0); }

std::uint64_t field_flags(const FormFieldExport& f) {
  std::uint64_t flags = f.required ? 2 : 0;
  if (f.kind == doc::FieldKind::kTextField && f.multiline) flags += 4096;
  if (f.kind == doc::FieldKind::kComboBox) flags += 131072;
  return flags;
}

// The widget entries of one placement (without the field's own entries).
// `title` is the field's /T entry when the widget is the field itself.
std::string widget_entries(const FormFieldExport& f, std::uint64_t page_object, const std::string& title) {
  return fmt::format(
      "/Type/Annot/Subtype/Widget{}/Rect{}/F 4/P {} 0 R/MK<</BC[0.45 0.45 0.45]/BG[1 1 1]>>/DA(/Helv {} Tf 0 g)", title,
      rect_text(f.rect), page_object, one_decimal(f.font_size));
}

// The field's own entries: its type, flags and value.
std::string field_entries(const FormFieldExport& f) {
  const std::string flags = fmt::format("/Ff {}", field_flags(f));
  switch (f.kind) {
    case doc::FieldKind::kTextField:
      return "/FT/Tx" + flags + "/V" + pdf_text_string(f.value) + "/DV" + pdf_text_string(f.value);
    case doc::FieldKind::kCheckBox: {
      const std::string state = f.value.empty() || f.value == "Off" ? "Off" : "On";
      return "/FT/Btn" + flags + "/V/" + state;
    }
    case doc::FieldKind::kComboBox:
    case doc::FieldKind::kListBox: {
      std::string options;
      for (const std::string& o : f.options) options += (options.empty() ? "" : " ") + pdf_text_string(o);
      return "/FT/Ch" + flags + "/Opt[" + options + "]/V" + pdf_text_string(f.value);
    }
    case doc::FieldKind::kSignature: return "/FT/Sig";
  }
  return {};
}

std::string checkbox_state(const FormFieldExport& f) { return f.value.empty() || f.value == "Off" ? "Off" : "On"; }

// The check box's two appearances: checked (a) and empty (a + 1).
void write_checkbox_appearances(UpdateWriter& out, std::uint64_t a, const PageRect& r) {
  const double w = r.x1 - r.x0, h = r.y1 - r.y0;
  const std::string box = fmt::format("0.45 G 1 w 0.5 0.5 {} {} re S", two_decimals(std::max(w - 1, 0.0)),
                                      two_decimals(std::max(h - 1, 0.0)));
  const std::string check = box + fmt::format(" 0 g {} w 1 J 1 j {} {} m {} {} l {} {} l S",
                                              two_decimals(std::max(0.12 * std::min(w, h), 0.8)), two_decimals(0.22 * w),
                                              two_decimals(0.52 * h), two_decimals(0.42 * w), two_decimals(0.28 * h),
                                              two_decimals(0.78 * w), two_decimals(0.76 * h));
  auto form = [&](const std::string& content) {
    return fmt::format("<</Type/XObject/Subtype/Form/BBox[0 0 {} {}]/Length {}>>\nstream\n", two_decimals(w),
                       two_decimals(h), content.size()) +
           content + "\nendstream";
  };
  out.write_object(a, form(check));
  out.write_object(a + 1, form(box));
}

}  // namespace

std::vector<FormFieldExport> collect_form_fields(const doc::Document& document, const std::vector<PlannedPage>& pages) {
  std::vector<FormFieldExport> out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    walk_page_items(document, pages[p], [&](const doc::Item& item, const PageRect& rect) {
      if (!item.extras->form_field) return;
      const doc::FormField& f = *item.extras->form_field;
      out.push_back({rect, p, f.name, f.value, f.options, f.font_size, f.multiline, f.required, f.kind});
    });
  }
  return out;
}

std::vector<MediaExport> collect_media(const doc::Document& document, const std::vector<PlannedPage>& pages) {
  std::vector<MediaExport> out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    walk_page_items(document, pages[p], [&](const doc::Item& item, const PageRect& rect) {
      const doc::Graphic* g = item.content.graphic();
      if (!g || !item.extras->media) return;
      const auto it = document.assets.find(g->asset);
      if (it == document.assets.end()) return;
      const doc::Asset& asset = *it->second;
      if (!asset.mime.starts_with("video/") && !asset.mime.starts_with("audio/")) return;
      if (asset.data->empty()) return;
      const doc::MediaOptions& m = *item.extras->media;
      out.push_back({asset.name, asset.mime, asset.data, p, rect, m.poster, m.play_on_page_load, m.loop, m.controls});
    });
  }
  return out;
}

namespace {

// The objects an incremental update adds (numbered from `next` on) and the
// annotations each page gains.
struct AnnotUpdate {
  UpdateWriter& out;
  const std::vector<std::uint64_t>& pages;
  std::uint64_t next = 0;
  std::vector<std::vector<std::uint64_t>> annots;
};

// Each clip as an embedded file, its file specification, a rendition and
// the screen annotation that plays it.
void write_media(AnnotUpdate& u, const std::vector<MediaExport>& media) {
  for (const MediaExport& m : media) {
    if (m.page >= u.pages.size()) continue;
    const std::uint64_t n = u.next;
    u.next += 4;
    const std::string name = pdf_text_string(m.file_name);
    const std::vector<std::uint8_t>& data = *m.data;
    u.out.write_object(n, fmt::format("<</Type/EmbeddedFile/Subtype/{}/Length {}>>\nstream\n", mime_name(m.mime), data.size()) +
                              std::string(data.begin(), data.end()) + "\nendstream");
    u.out.write_object(n + 1, fmt::format("<</Type/Filespec/F{}/UF{}/EF<</F {} 0 R>>>>", name, name, n));
    u.out.write_object(n + 2, fmt::format("<</Type/Rendition/S/MR/N{}/C<</Type/MediaClip/S/MCD/N{}/CT{}/D {} 0 R"
                                          "/P<</TF(TEMPACCESS)>>>>/P<</BE<</C {}/RC {}>>>>>>",
                                          name, name, pdf_text_string(m.mime), n + 1, m.controls ? "true" : "false",
                                          m.loop ? 0 : 1));
    const std::string action = fmt::format("<</S/Rendition/OP 0/AN {} 0 R/R {} 0 R>>", n + 3, n + 2);
    u.out.write_object(n + 3, fmt::format("<</Type/Annot/Subtype/Screen/Rect{}/P {} 0 R/F 4/T{}/A{}{}>>",
                                          rect_text(m.rect), u.pages[m.page], name, action,
                                          m.play_on_page_load ? "/AA<</PO" + action + ">>" : std::string()));
    u.annots[m.page].push_back(n + 3);
  }
}

// Placements grouped by field name, in the order names first appear.
std::vector<std::vector<const FormFieldExport*>> fields_by_name(const std::vector<FormFieldExport>& fields,
                                                                std::size_t page_count) {
  std::vector<std::vector<const FormFieldExport*>> groups;
  std::map<std::string, std::size_t> by_name;
  for (const FormFieldExport& f : fields) {
    if (f.page >= page_count) continue;
    auto [it, fresh] = by_name.emplace(f.name, groups.size());
    if (fresh) groups.emplace_back();
    groups[it->second].push_back(&f);
  }
  return groups;
}

// The fields of `groups` (one a name, a widget on each page it was placed
// on) with the font their text is set in (`font`). The fields' numbers.
std::vector<std::uint64_t> write_form_fields(AnnotUpdate& u,
                                             const std::vector<std::vector<const FormFieldExport*>>& groups,
                                             std::uint64_t& font) {
  std::vector<std::uint64_t> top_fields;
  if (groups.empty()) return top_fields;
  font = u.next++;
  u.out.write_object(font, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>");
  for (const auto& group : groups) {
    const FormFieldExport& first = *group.front();
    const bool checkbox = first.kind == doc::FieldKind::kCheckBox;
    auto appearance = [&](const FormFieldExport& f) -> std::string {
      if (!checkbox) return {};
      const std::uint64_t a = u.next;
      u.next += 2;
      write_checkbox_appearances(u.out, a, f.rect);
      const std::string state = checkbox_state(first);
      return fmt::format("/AS/{}/AP<</N<</On {} 0 R/Off {} 0 R>>>>", state, a, a + 1);
    };
    if (group.size() == 1) {
      const std::string ap = appearance(first);
      const std::uint64_t number = u.next++;
      u.out.write_object(number, "<<" + widget_entries(first, u.pages[first.page], "/T" + pdf_text_string(first.name)) +
                                     field_entries(first) + ap + ">>");
      u.annots[first.page].push_back(number);
      top_fields.push_back(number);
      continue;
    }
    // One field, a widget on each page it was placed on.
    const std::uint64_t parent = u.next++;
    std::string kids;
    for (const FormFieldExport* f : group) {
      const std::string ap = appearance(*f);
      const std::uint64_t widget = u.next++;
      u.out.write_object(widget, "<<" + widget_entries(*f, u.pages[f->page], "") + fmt::format("/Parent {} 0 R", parent) +
                                     ap + ">>");
      u.annots[f->page].push_back(widget);
      kids += fmt::format("{}{} 0 R", kids.empty() ? "" : " ", widget);
    }
    u.out.write_object(parent, "<</T" + pdf_text_string(first.name) + field_entries(first) +
                                   fmt::format("/DA(/Helv {} Tf 0 g)/Kids[{}]>>", one_decimal(first.font_size), kids));
    top_fields.push_back(parent);
  }
  return top_fields;
}

// Each page that gained annotations names them: in its own /Annots array,
// in the array object it refers to, or in an array it is given. False
// where a page or its array can't be read.
bool add_page_annotations(AnnotUpdate& u, const XrefIndex& index) {
  for (std::size_t p = 0; p < u.pages.size(); ++p) {
    if (u.annots[p].empty()) continue;
    std::string refs;
    for (std::uint64_t n : u.annots[p]) refs += fmt::format(" {} 0 R", n);
    std::optional<std::string> page = index.text(u.pages[p]);
    if (!page) return false;
    std::string text = *page;
    if (const std::size_t a = text.find("/Annots["); a != std::string::npos) {
      const std::size_t close = text.find(']', a);
      if (close == std::string::npos) return false;
      text.insert(close, refs);
    } else if (const std::size_t a2 = text.find("/Annots"); a2 != std::string::npos && trailer_number(text.substr(a2), "/Annots")) {
      const std::uint64_t array = *trailer_number(text.substr(a2), "/Annots");
      const std::optional<std::string> body = index.text(array);
      if (!body) return false;
      const std::size_t close = body->rfind(']');
      if (close == std::string::npos) return false;
      u.out.write_object(array, trim_pdf_space(trim_pdf_space(std::string_view(*body).substr(0, close)) + refs +
                                               body->substr(close)));
    } else {
      const std::size_t close = text.rfind(">>");
      if (close == std::string::npos) return false;
      text.insert(close, "/Annots[" + trim_pdf_space(refs) + "]");
    }
    if (text != *page) u.out.write_object(u.pages[p], trim_pdf_space(text));
  }
  return true;
}

// The catalog with the interactive form of `top_fields`, whose text is set
// in `font`. False where the catalog can't be read.
bool add_acroform(UpdateWriter& out, const XrefIndex& index, const std::string& catalog,
                  const std::vector<std::uint64_t>& top_fields, std::uint64_t font) {
  std::string refs;
  for (std::uint64_t n : top_fields) refs += fmt::format("{}{} 0 R", refs.empty() ? "" : " ", n);
  const std::size_t close = catalog.rfind(">>");
  if (close == std::string::npos) return false;
  const std::string acroform = fmt::format(
      "/AcroForm<</Fields[{}]/NeedAppearances true/DA(/Helv 0 Tf 0 g)/DR<</Font<</Helv {} 0 R>>>>>>", refs, font);
  out.write_object(index.trailer().root, trim_pdf_space(trim_pdf_space(std::string_view(catalog).substr(0, close)) +
                                                        acroform + catalog.substr(close)));
  return true;
}

}  // namespace

std::optional<ByteVec> add_forms_and_media(const ByteVec& file, const std::vector<FormFieldExport>& fields,
                                           const std::vector<MediaExport>& media) {
  if (fields.empty() && media.empty()) return file;
  const std::optional<XrefIndex> index = XrefIndex::read(as_text(file));
  if (!index) return std::nullopt;
  const std::optional<std::vector<std::uint64_t>> pages = index->pages();
  if (!pages) return std::nullopt;
  const std::optional<std::string> catalog = index->text(index->trailer().root);
  if (!catalog) return std::nullopt;

  UpdateWriter out(as_text(file));
  AnnotUpdate update{out, *pages, index->trailer().size, std::vector<std::vector<std::uint64_t>>(pages->size())};
  write_media(update, media);
  std::uint64_t font = 0;
  const std::vector<std::uint64_t> top_fields = write_form_fields(update, fields_by_name(fields, pages->size()), font);
  if (!add_page_annotations(update, *index)) return std::nullopt;
  if (!top_fields.empty() && !add_acroform(out, *index, *catalog, top_fields, font)) return std::nullopt;
  return out.finish(index->trailer(), update.next, true);
}

}  // namespace qw::pdf
