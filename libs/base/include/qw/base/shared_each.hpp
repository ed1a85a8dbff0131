#pragma once
// Editing the elements of a shared value member in place.
#include <ranges>

#include "qw/base/shared.hpp"

namespace qw {

// The elements of `value` for editing in place: the value is made this
// holder's own first, unless it is empty, which stays shared (there is
// nothing in it to edit), so a pass over every story or item copies only
// the lists that hold something.
template <class T, class D>
std::ranges::subrange<typename T::iterator> each_mut(SharedValue<T, D>& value) {
  if (value.empty()) return {};
  T& own = value.mut();
  return {own.begin(), own.end()};
}

// The same for a list of a group record held in a shared value: the group
// is made this holder's own only when the list holds something.
template <class G, class GD, class T, class D>
std::ranges::subrange<typename T::iterator> each_mut(SharedValue<G, GD>& group, SharedValue<T, D> G::*list) {
  if (((*group).*list).empty()) return {};
  return each_mut(group.mut().*list);
}

}  // namespace qw
