#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace velto {

// A lookup by type found no entry, or found one that the asking entry may not see.
class ProviderNotFound : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The registry of application-wide objects that screens and state holders look up by type.
//
// Entries are registered in order. Each is created on its first lookup and then kept until the
// registry is destroyed (at exit, newest first); entries are never re-created. A creation function
// sees every entry registered before its own, and none after it, so an entry cannot depend on one
// listed later. A registry may have a parent (a scope, such as one route's page): its entries are
// found first and hide the parent's entries of the same type; the parent's entries stay visible.
class Providers {
 public:
  explicit Providers(Providers* parent = nullptr) : m_parent(parent) {}
  ~Providers();
  Providers(const Providers&) = delete;
  Providers& operator=(const Providers&) = delete;

  // Registers a creation function for T. `onCreate` runs once, right after creation (it adds a
  // state holder's initial event). Registering T twice in one registry is a programming error.
  template <typename T>
  void add(std::function<std::unique_ptr<T>(Providers&)> create, std::function<void(T&)> onCreate = {}) {
    Entry& entry = addEntry(typeid(T));
    entry.create = [create = std::move(create)](Providers& providers) -> std::shared_ptr<void> {
      return std::shared_ptr<T>(create(providers));
    };
    if (onCreate) {
      entry.onCreate = [onCreate = std::move(onCreate)](void* object) { onCreate(*static_cast<T*>(object)); };
    }
  }

  // Registers an object owned elsewhere (a service of the start-up record); it is handed out as is.
  template <typename T>
  void addValue(T& value) {
    Entry& entry = addEntry(typeid(T));
    entry.object = &value;
    entry.created = true;
  }

  // Registers T as a second name of the entry of `Implementation` (a T, listed before it): a lookup of
  // T hands out that entry's object, created then if need be; the entry keeps owning it.
  template <typename T, typename Implementation>
  void addAlias() {
    static_assert(std::is_base_of_v<T, Implementation>);
    Entry& entry = addEntry(typeid(T));
    entry.create = [](Providers& providers) -> std::shared_ptr<void> {
      T* object = &providers.read<Implementation>();
      return std::shared_ptr<void>(std::shared_ptr<void>(), object);  // owns nothing
    };
  }

  // The entry of type T, created now if this is its first lookup.
  template <typename T>
  T& read() {
    return *static_cast<T*>(readEntry(typeid(T)));
  }

  // Whether an entry of type T is registered here or in a parent.
  template <typename T>
  bool contains() const {
    return findEntry(typeid(T)) != nullptr;
  }

  // Whether the entry of type T has been created already.
  template <typename T>
  bool isCreated() const {
    const Entry* entry = findEntry(typeid(T));
    return entry && entry->created;
  }

 private:
  struct Entry {
    const std::type_info* type = nullptr;
    int order = 0;
    Providers* owner = nullptr;
    std::function<std::shared_ptr<void>(Providers&)> create;
    std::function<void(void*)> onCreate;
    std::shared_ptr<void> value;  // owns what the entry created; empty for values owned elsewhere
    void* object = nullptr;
    bool created = false;
  };

  Entry& addEntry(const std::type_info& type);
  void* readEntry(const std::type_info& type);
  const Entry* findEntry(const std::type_info& type) const;
  Entry* findLocal(const std::type_info& type) const;

  Providers* m_parent = nullptr;
  std::vector<std::unique_ptr<Entry>> m_entries;
  std::vector<Entry*> m_creationOrder;
  std::vector<const Entry*> m_creating;  // entries whose creation function is running, innermost last
};

}  // namespace velto
