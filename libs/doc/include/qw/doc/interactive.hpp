#pragma once
// The records that make a document interactive: form fields, buttons, live
// captions and media of page items, hyperlinks and the bookmark tree of the
// document, and the transitions of pages.
//
// Page indexes are counted from 0 in the document's page order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qw/base/ids.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::doc {

// ---- form fields, buttons, captions, media (members of an item) ----

enum class FieldKind : std::uint8_t { kTextField, kCheckBox, kComboBox, kListBox, kSignature };
QW_DOC_ENUM_NAMES(FieldKind, "textField", "checkBox", "comboBox", "listBox", "signature");

struct FormField {
  static constexpr std::string_view kRecordName = "struct FormField";
  FieldKind kind = FieldKind::kTextField;
  std::string name;
  std::string value;
  std::vector<std::string> options;  // choices of a combo box or list box
  bool multiline = false;
  bool required = false;
  double font_size = 0;  // points
  bool operator==(const FormField&) const = default;
};

// A caption frame whose text follows the data of another item.
struct LiveCaption {
  static constexpr std::string_view kRecordName = "struct LiveCaption";
  ItemId source;
  std::string template_text;  // with variables such as "{name}"
  bool operator==(const LiveCaption&) const = default;
};

struct MediaOptions {
  static constexpr std::string_view kRecordName = "struct MediaOptions";
  bool play_on_page_load = false;
  bool loop = false;
  bool controls = false;
  std::optional<std::uint64_t> poster;  // asset shown while the media does not play
  bool operator==(const MediaOptions&) const = default;
};

enum class ButtonActionKind : std::uint8_t {
  kGoToPage,
  kGoToFirstPage,
  kGoToLastPage,
  kGoToNextPage,
  kGoToPreviousPage,
  kGoToUrl,
};
QW_DOC_ENUM_NAMES(ButtonActionKind, "goToPage", "goToFirstPage", "goToLastPage", "goToNextPage",
                  "goToPreviousPage", "goToUrl");

// What an item acting as a button does on release. The alternatives are in
// the stored order, so the variant index is the ButtonActionKind.
struct ButtonAction {
  static constexpr std::string_view kRecordName = "internally tagged enum ButtonAction";
  template <ButtonActionKind K>
  struct Unit {
    bool operator==(const Unit&) const = default;
  };
  struct GoToPage {
    static constexpr std::string_view kRecordName = "struct variant ButtonAction::GoToPage";
    // No initialiser: a nested member initialiser would keep the variant
    // from being default-constructible; the variant value-initialises it.
    std::uint64_t page;
    bool operator==(const GoToPage&) const = default;
  };
  struct GoToUrl {
    static constexpr std::string_view kRecordName = "struct variant ButtonAction::GoToUrl";
    std::string url;
    bool operator==(const GoToUrl&) const = default;
  };

  using GoToFirstPage = Unit<ButtonActionKind::kGoToFirstPage>;
  using GoToLastPage = Unit<ButtonActionKind::kGoToLastPage>;
  using GoToNextPage = Unit<ButtonActionKind::kGoToNextPage>;
  using GoToPreviousPage = Unit<ButtonActionKind::kGoToPreviousPage>;

  std::variant<GoToPage, GoToFirstPage, GoToLastPage, GoToNextPage, GoToPreviousPage, GoToUrl> value;

  ButtonActionKind kind() const { return static_cast<ButtonActionKind>(value.index()); }
  // The action of a kind; a kind with data gets page 0 or an empty address.
  static ButtonAction of(ButtonActionKind kind);

  bool operator==(const ButtonAction&) const = default;
};

// ---- hyperlinks and bookmarks (lists of the document) ----

enum class HyperlinkSourceKind : std::uint8_t { kItem, kText };
QW_DOC_ENUM_NAMES(HyperlinkSourceKind, "item", "text");

struct HyperlinkSource {
  static constexpr std::string_view kRecordName = "internally tagged enum HyperlinkSource";
  struct Item {
    static constexpr std::string_view kRecordName = "struct variant HyperlinkSource::Item";
    ItemId id;  // the frame that carries the link
    bool operator==(const Item&) const = default;
  };
  struct Text {
    static constexpr std::string_view kRecordName = "struct variant HyperlinkSource::Text";
    StoryId story;
    std::uint64_t start = 0;  // byte offsets into the story's text
    std::uint64_t end = 0;
    bool operator==(const Text&) const = default;
  };
  std::variant<Item, Text> value;

  HyperlinkSourceKind kind() const { return static_cast<HyperlinkSourceKind>(value.index()); }
  bool operator==(const HyperlinkSource&) const = default;
};

enum class HyperlinkDestKind : std::uint8_t { kUrl, kEmail, kPage };
QW_DOC_ENUM_NAMES(HyperlinkDestKind, "url", "email", "page");

struct HyperlinkDest {
  static constexpr std::string_view kRecordName = "adjacently tagged enum HyperlinkDest";
  struct Url {
    std::string value;
    bool operator==(const Url&) const = default;
  };
  struct Email {
    std::string value;
    bool operator==(const Email&) const = default;
  };
  struct Page {
    std::uint64_t value = 0;  // page index from 0
    bool operator==(const Page&) const = default;
  };
  std::variant<Url, Email, Page> value;

  HyperlinkDestKind kind() const { return static_cast<HyperlinkDestKind>(value.index()); }
  bool operator==(const HyperlinkDest&) const = default;
};

struct Hyperlink {
  static constexpr std::string_view kRecordName = "struct Hyperlink";
  std::uint64_t id = 0;
  std::string name;
  HyperlinkSource source;
  HyperlinkDest dest;
  bool operator==(const Hyperlink&) const = default;
};

// One node of the bookmark tree; children are in display order.
struct Bookmark {
  static constexpr std::string_view kRecordName = "struct Bookmark";
  std::string name;
  std::uint64_t page = 0;  // page index from 0
  std::vector<Bookmark> children;
  bool operator==(const Bookmark&) const = default;
};

// ---- page transitions ----

enum class TransitionKind : std::uint8_t {
  kBlinds,
  kBox,
  kComb,
  kCover,
  kDissolve,
  kFade,
  kPush,
  kSplit,
  kUncover,
  kWipe,
  kZoomIn,
  kZoomOut,
};
QW_DOC_ENUM_NAMES(TransitionKind, "blinds", "box", "comb", "cover", "dissolve", "fade", "push",
                  "split", "uncover", "wipe", "zoomIn", "zoomOut");

struct PageTransition {
  static constexpr std::string_view kRecordName = "struct PageTransition";
  TransitionKind kind = TransitionKind::kBlinds;
  double duration = 1.0;  // seconds
  bool horizontal = false;
  bool operator==(const PageTransition&) const = default;
};

}  // namespace qw::doc
