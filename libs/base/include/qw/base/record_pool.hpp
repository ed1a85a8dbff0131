#pragma once
// Equal records as one shared record: a reader hands every record it makes
// to a pool, which gives back the record of an equal one made before, so a
// list of a million paragraphs in three formats holds three records.
//
// A type pools by its hash when `record_hash(const T&)` is found for it
// (equal records must hash equal; records that differ may collide and are
// told apart by comparison), or by std::hash where the standard library
// has one; without either, only the last record pooled is compared.
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qw/base/shared.hpp"

namespace qw {

template <class T>
concept PoolHashable = requires(const T& t) {
  { record_hash(t) } -> std::convertible_to<std::size_t>;
};
// Types the standard library hashes (texts, numbers) pool by that hash.
template <class T>
concept PoolStdHashable = !PoolHashable<T> && requires(const T& t) {
  { std::hash<T>{}(t) } -> std::convertible_to<std::size_t>;
};

class RecordPoolBase {
 public:
  virtual ~RecordPoolBase() = default;
};

template <class T>
class RecordPool : public RecordPoolBase {
 public:
  // The pooled record equal to `value`, or a new one made from it; `made`
  // tells which.
  Shared<T> share(T&& value, bool* made = nullptr) {
    std::lock_guard lock(mutex_);
    std::vector<Shared<T>>& list = bucket(value);
    for (const Shared<T>& r : list)
      if (*r == value) return found(r, made);
    if (made) *made = true;
    Shared<T> fresh(std::move(value));
    keep(list, fresh);
    return fresh;
  }
  Shared<T> share(const T& value, bool* made = nullptr) { return share(T(value), made); }
  // The pooled record equal to the record, or the record itself.
  Shared<T> share(const Shared<T>& record, bool* made = nullptr) {
    std::lock_guard lock(mutex_);
    std::vector<Shared<T>>& list = bucket(*record);
    for (const Shared<T>& r : list)
      if (r.same_as(record) || *r == *record) return found(r, made);
    if (made) *made = true;
    keep(list, record);
    return record;
  }

 private:
  // Records that collide but differ are compared one by one: past a few, a
  // record keeps a holder of its own rather than make every later one
  // compare against a long list.
  static constexpr std::size_t kComparedPerHash = 8;

  std::vector<Shared<T>>& bucket(const T& value) {
    if constexpr (PoolHashable<T>) return by_hash_[static_cast<std::size_t>(record_hash(value))];
    else if constexpr (PoolStdHashable<T>) return by_hash_[std::hash<T>{}(value)];
    else return last_;
  }
  static Shared<T> found(const Shared<T>& r, bool* made) {
    if (made) *made = false;
    return r;
  }
  void keep(std::vector<Shared<T>>& list, const Shared<T>& r) {
    if constexpr (PoolHashable<T> || PoolStdHashable<T>) {
      if (list.size() < kComparedPerHash) list.push_back(r);
    } else {
      list.assign(1, r);
    }
  }

  std::mutex mutex_;
  std::unordered_map<std::size_t, std::vector<Shared<T>>> by_hash_;
  std::vector<Shared<T>> last_;
};

// One pool per record type, made on first use: what the readers of one
// document share, so that equal formats of different stories are one too.
class RecordPools {
 public:
  template <class T>
  RecordPool<T>& of() {
    std::lock_guard lock(mutex_);
    std::unique_ptr<RecordPoolBase>& p = pools_[std::type_index(typeid(T))];
    if (!p) p = std::make_unique<RecordPool<T>>();
    return static_cast<RecordPool<T>&>(*p);
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::type_index, std::unique_ptr<RecordPoolBase>> pools_;
};

}  // namespace qw
