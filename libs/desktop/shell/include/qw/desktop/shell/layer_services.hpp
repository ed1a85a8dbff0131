#pragma once
// The services the libraries above the shell keep in the application
// state, one of each type, made empty on first use: what a layer installs
// lives and ends with the state it was installed in, so that one state's
// (one test's) installations never reach another's.
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace qw::desktop {

class LayerServices {
 public:
  // The service of type T, value-initialised on first use.
  template <class T>
  T& get() {
    auto [it, made] = services_.try_emplace(std::type_index(typeid(T)));
    if (made) it->second = std::make_shared<T>();
    return *static_cast<T*>(it->second.get());
  }
  // The service of type T when one was made, else null.
  template <class T>
  const T* find() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<const T*>(it->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

}  // namespace qw::desktop
