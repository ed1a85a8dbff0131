/*
 * Makes the action for a button action kind, with its payload, such as the page or the url, left
 * at its defaults; a value outside the enumeration gives a default ButtonAction.
 */
#include "qw/doc/interactive.hpp"

namespace qw::doc {

ButtonAction ButtonAction::of(ButtonActionKind kind) {
  switch (kind) {
    case ButtonActionKind::kGoToPage: return {GoToPage{}};
    case ButtonActionKind::kGoToFirstPage: return {GoToFirstPage{}};
    case ButtonActionKind::kGoToLastPage: return {GoToLastPage{}};
    case ButtonActionKind::kGoToNextPage: return {GoToNextPage{}};
    case ButtonActionKind::kGoToPreviousPage: return {GoToPreviousPage{}};
    case ButtonActionKind::kGoToUrl: return {GoToUrl{}};
  }
  return {};
}

}  // namespace qw::doc
