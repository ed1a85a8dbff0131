// QR codes drawn as vector artwork: the payload text of each kind, the code
// item, and the command that places, fills or re-encodes one.
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "object_internal.hpp"
#include "qw/commands/object/special_commands.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/doc_lookups.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/text_utils.hpp"
#include "qw/engine/unicode_text.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/geom/qr.hpp"

namespace qw::commands {

using namespace object_detail;

namespace {

constexpr std::string_view kId = "object.qrCode";
constexpr std::string_view kAltPrefix = "QR code: ";
constexpr std::string_view kTooMuch = "too much content for a QR code";
const std::string_view kObjectMenu[] = {"Object"};

CommandError invalid(std::string message) { return engine::invalid_params_error_owned(kId, std::move(message)); }

std::string field(const DeclaredView& params, std::string_view key) {
  return std::string(engine::trim_white_space(own_string(params, key).value_or("")));
}

std::string escaped(const DeclaredView& params, std::string_view key) {
  return engine::escape_mecard_text(field(params, key));
}

Result<std::string, CommandError> build_payload(const DeclaredView& params) {
  const std::string type = own_string(params, "type").value_or("url");
  if (type == "url" || type == "text") {
    // A code of nothing is a call that left its payload out.
    if (!params.has("content")) return fail(invalid("missing `content`"));
    return field(params, "content");
  }
  if (type == "sms") return fmt::format("SMSTO:{}:{}", field(params, "number"), field(params, "message"));
  if (type == "email")
    return fmt::format("MATMSG:TO:{};SUB:{};BODY:{};;", escaped(params, "to"), escaped(params, "subject"),
                       escaped(params, "body"));
  if (type == "vcard") {
    std::string out = fmt::format("MECARD:N:{};", escaped(params, "name"));
    constexpr std::pair<std::string_view, std::string_view> kFields[] = {
        {"org", "ORG"}, {"phone", "TEL"}, {"email", "EMAIL"}, {"url", "URL"}};
    for (const auto& [key, tag] : kFields)
      if (!field(params, key).empty()) out += fmt::format("{}:{};", tag, escaped(params, key));
    return out + ";";
  }
  return fail(invalid(fmt::format("unknown type `{}` (url, text, sms, email, vcard)", type)));
}

bool is_qr_item(const doc::Item& item) { return item.extras->alt_text->starts_with(kAltPrefix); }

// The square a re-encoded code is drawn in: the old code's own square,
// quiet zone included, centred where it was. The old modules span
// n / (n + 4) of that square, so the side is their extent times
// (n + 4) / n; a code of the same module count keeps its size exactly
// instead of shrinking with every re-encoding.
Box reencode_square(const doc::Item& item) {
  const Box old = doc::path_box(item.path);
  const Point c = old.center();
  const double s = std::max(old.width(), old.height());
  double modules = 21;  // the smallest symbol, when the old payload no longer encodes
  if (auto symbol = geom::encode_qr_symbol(std::string_view(item.extras->alt_text).substr(kAltPrefix.size())))
    modules = symbol->size;
  const double side = s * (modules + 4) / modules;
  return {c.x - side / 2, c.y - side / 2, c.x + side / 2, c.y + side / 2};
}

struct QrRequest {
  std::string payload;
  std::string swatch;
  std::optional<Box> rect;
  doc::SpreadRef spread;
};

CommandResult apply_object_qr_code(Engine& engine, const QrRequest& q) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  if (!doc::swatch_by_name(d, q.swatch))
    return fail(invalid(fmt::format("no swatch `{}`{}", q.swatch, engine::unknown_swatch_hint(d, q.swatch))));
  const LayerId active(edit->slot->active_layer);
  ItemId result;
  if (q.rect) {
    const ItemId id(d.next_id + 1);
    auto item = make_qr_code_item(id, active, q.payload, *q.rect, q.swatch);
    if (!item) return fail(invalid(item.error()));
    d.next_id = id.value;
    if (auto added = doc::add_item_to_spread(d, q.spread, std::move(*item)); !added)
      return fail(engine::command_error_from_doc_error(added.error()));
    result = id;
  } else {
    if (edit->selection.items.empty()) return fail(invalid("give `rect` or select a frame"));
    const ItemId target(edit->selection.items.front());
    auto found = doc::item_by_id(d, target);
    if (!found) return fail(invalid("no such object"));
    const doc::Item& current = **found;
    if (is_qr_item(current)) {
      auto code = make_qr_code_item(target, current.layer, q.payload, reencode_square(current), q.swatch);
      if (!code) return fail(invalid(code.error()));
      doc::Item* item = doc::item_by_id_mut(d, target);
      item->path = std::move(code->path);
      item->fill = code->fill;
      item->extras.mut().alt_text = std::move(code->extras->alt_text);
    } else {
      // A flex container's children are its layout, not pasted content.
      const bool empty_or_pasted = current.content.kind() == doc::ContentKind::kUnassigned ||
                                   (current.content.kind() == doc::ContentKind::kGroup &&
                                    current.shape != doc::Shape::kGroup && !current.extras->flex);
      if (!empty_or_pasted) return fail(invalid("select an empty frame, a QR code, or give `rect`"));
      const ItemId id(d.next_id + 1);
      auto code = make_qr_code_item(id, current.layer, q.payload, doc::path_box(current.path), q.swatch);
      if (!code) return fail(invalid(code.error()));
      d.next_id = id.value;
      // The pasted content goes as a deletion takes it, so that a text frame
      // inside leaves its story's thread, where the story named a frame the
      // document no longer held and the saved file did not open.
      std::vector<ItemId> pasted;
      if (const doc::Content::Group* inside = current.content.group())
        for (const doc::ItemRef& child : inside->items) pasted.push_back(child->id);
      for (ItemId child : pasted)
        if (auto removed = doc::remove_item_by_id(d, child); !removed)
          return fail(engine::command_error_from_doc_error(removed.error()));
      doc::Item* frame = doc::item_by_id_mut(d, target);
      frame->content.value = doc::Content::Group{{doc::ItemRef(std::move(*code))}};
    }
    result = target;
  }
  select_items(edit->selection, {result});
  commit(engine, *edit);
  return json::Value::object({{"content", q.payload}, {"id", result.value}});
}

CommandResult cmd_object_qr_code(Engine& engine, const engine::DeclaredView& view) {
  auto payload = build_payload(view);
  if (!payload) return fail(payload.error());
  if (payload->empty()) return fail(invalid("nothing to encode"));
  QrRequest q;
  q.payload = std::move(*payload);
  q.swatch = text_param(view, "color").value_or("[Black]");
  q.rect = engine::read_rect_param(view, "rect");
  if (q.rect) {
    // Each axis in order, so a code is never drawn mirrored; a rectangle
    // without area would give modules of no size.
    *q.rect = Box::from_points({q.rect->x0, q.rect->y0}, {q.rect->x1, q.rect->y1});
    if (!(q.rect->width() > 0 && q.rect->height() > 0) || !std::isfinite(q.rect->width()) ||
        !std::isfinite(q.rect->height()))
      return fail(invalid("`rect` must have a width and a height"));
  }
  auto spread = engine::read_spread_param(view, kId);
  if (!spread) return fail(spread.error());
  q.spread = *spread;
  if (!engine::active_slot(engine)) return fail(CommandError::no_active_document());
  return apply_object_qr_code(engine, q);
}

}  // namespace

Result<doc::Item, std::string> make_qr_code_item(ItemId id, LayerId layer, std::string_view payload, const Box& box,
                                                 std::string_view swatch) {
  auto path = geom::build_qr_code_paths(payload, box);
  if (!path) return fail(std::string(kTooMuch));
  doc::Item item = doc::new_item(id, layer, doc::Shape::kPath, std::move(*path));
  item.fill = doc::fill_with_swatch(std::string(swatch));
  item.extras.mut().alt_text = fmt::format("{}{}", kAltPrefix, payload);
  return item;
}

namespace {

// A type the handler does not know, or a link or text code without its
// content, is refused in its words; each field is text of its code.
constexpr std::string_view kQrTypes[] = {"url", "text", "sms", "email", "vcard"};
constexpr engine::ParamDecl kQrCodeMembers[] = {
    {.name = "type", .type = T::kString, .fallback = "\"url\"", .values = kQrTypes, .own_words = "unknown type `{}` (url, text, sms, email, vcard)"},
    {.name = "content", .type = T::kString, .own_check = true, .hint = "url/text"},
    {.name = "number", .type = T::kString},
    {.name = "message", .type = T::kString},
    {.name = "to", .type = T::kString},
    {.name = "subject", .type = T::kString},
    {.name = "body", .type = T::kString},
    {.name = "name", .type = T::kString},
    {.name = "phone", .type = T::kString},
    {.name = "email", .type = T::kString, .length = engine::kAddressLength},
    {.name = "org", .type = T::kString},
    {.name = "url", .type = T::kString, .length = engine::kAddressLength},
    {.name = "color", .type = T::kString, .fallback = "\"[Black]\"", .length = engine::kNameLength,
     .lookup = engine::Lookup::kSwatch},
    engine::rect_param("rect", "new object; else into the selected frame, or re-encode a selected code"),
    engine::kSpreadParam,
};
const engine::ParamList kQrCode{kQrCodeMembers};

}  // namespace

std::vector<engine::CommandDescriptor> qr_code_commands() {
  return {
      {std::nullopt, "object.qrCode", "Generate QR Code\u2026", kObjectMenu,
       "{type?: url|text|sms|email|vcard (default url), content (url/text), number?, message?, to?, subject?, body?, "
       "name?, phone?, email?, org?, url?, color? (swatch, [Black]), rect? (new object; else into the selected frame, "
       "or re-encode a selected code), spread?} \u2192 {id, content}",
       engine::require_document, cmd_object_qr_code, true, true, "content", &kQrCode},
  };
}

}  // namespace qw::commands
