#include "qw/doc/interactive.hpp"

namespace qw::doc {

ButtonAction ButtonAction::of(ButtonActionKind kind) {
  switch (kind) {
    case ButtonActionKind::kGoToPage: return {GoToPage{}};
    case ButtonActionKind::kGoToFirstPage: return {Unit<ButtonActionKind::kGoToFirstPage>{}};
    case ButtonActionKind::kGoToLastPage: return {Unit<ButtonActionKind::kGoToLastPage>{}};
    case ButtonActionKind::kGoToNextPage: return {Unit<ButtonActionKind::kGoToNextPage>{}};
    case ButtonActionKind::kGoToPreviousPage:
      return {Unit<ButtonActionKind::kGoToPreviousPage>{}};
    case ButtonActionKind::kGoToUrl: return {GoToUrl{}};
  }
  return {};
}

}  // namespace qw::doc
