#pragma once
// State that widgets keep between frames, keyed by the widget's id and the
// type of the state, so two kinds of state under one id never collide.
// Ids are 64-bit: the toolkit's own widget ids fit, and the interface makes
// its own from texts.
#include <any>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <typeindex>
#include <utility>

#include <imgui.h>

namespace qw::uikit {

class WidgetStore {
 public:
  using Id = std::uint64_t;

  // The state of type T for `id`, made with T{} the first time.
  template <class T>
  T& get(Id id) {
    auto& slot = slots_[{id, std::type_index(typeid(T))}];
    if (!slot.has_value()) slot = T{};
    return std::any_cast<T&>(slot);
  }
  template <class T>
  T* find(Id id) {
    auto it = slots_.find({id, std::type_index(typeid(T))});
    return it == slots_.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  template <class T>
  const T* find(Id id) const {
    auto it = slots_.find({id, std::type_index(typeid(T))});
    return it == slots_.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  // A copy of the state of type T, if any.
  template <class T>
  std::optional<T> copy(Id id) {
    if (T* v = find<T>(id)) return *v;
    return std::nullopt;
  }
  // Stores `value`, replacing the state of its type under `id`.
  template <class T>
  void insert(Id id, T value) {
    slots_[{id, std::type_index(typeid(T))}] = std::move(value);
  }
  // Forgets the state of type T under `id`; nothing when there is none.
  template <class T>
  void remove(Id id) {
    slots_.erase({id, std::type_index(typeid(T))});
  }
  // Removes the state of type T under `id` and gives it.
  template <class T>
  std::optional<T> take(Id id) {
    auto it = slots_.find({id, std::type_index(typeid(T))});
    if (it == slots_.end()) return std::nullopt;
    std::optional<T> v(std::move(std::any_cast<T&>(it->second)));
    slots_.erase(it);
    return v;
  }
  // Forgets every state of `id`.
  void erase(Id id) {
    std::erase_if(slots_, [id](const auto& s) { return s.first.first == id; });
  }
  std::size_t size() const { return slots_.size(); }

 private:
  std::map<std::pair<Id, std::type_index>, std::any> slots_;
};

}  // namespace qw::uikit
