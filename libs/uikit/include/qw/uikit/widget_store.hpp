#pragma once
// State that widgets keep between frames, keyed by the widget's id and the
// type of the state, so two kinds of state under one id never collide.
#include <any>
#include <cstddef>
#include <map>
#include <typeindex>
#include <utility>

#include <imgui.h>

namespace qw::uikit {

class WidgetStore {
 public:
  // The state of type T for `id`, made with T{} the first time.
  template <class T>
  T& get(ImGuiID id) {
    auto& slot = slots_[{id, std::type_index(typeid(T))}];
    if (!slot.has_value()) slot = T{};
    return std::any_cast<T&>(slot);
  }
  template <class T>
  T* find(ImGuiID id) {
    auto it = slots_.find({id, std::type_index(typeid(T))});
    return it == slots_.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  template <class T>
  const T* find(ImGuiID id) const {
    auto it = slots_.find({id, std::type_index(typeid(T))});
    return it == slots_.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  // Forgets every state of `id`.
  void erase(ImGuiID id) {
    std::erase_if(slots_, [id](const auto& s) { return s.first.first == id; });
  }
  std::size_t size() const { return slots_.size(); }

 private:
  std::map<std::pair<ImGuiID, std::type_index>, std::any> slots_;
};

}  // namespace qw::uikit
