/*
 * Keeps a registry of objects by type, each created at its first lookup and then cached. A lookup
 * searches this registry and then its parents, and creation runs in the registry that owns the
 * entry. Registration order limits what a creation function may look up, which rules out cycles
 * within one registry, while creation order decides how the objects are destroyed.
 */
#include "core/bloc/providers.h"

#include <cxxabi.h>

#include <cstdlib>

namespace velto {

namespace {

std::string readableName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so it must be released with std::free and not
  // delete.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

}  // namespace

Providers::~Providers() {
  // Newest first, so nothing outlives what it was built from.
  for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it) {
    (*it)->value.reset();
  }
}

Providers::Entry& Providers::addEntry(const std::type_info& type) {
  // Only this registry is checked, so a child may register a type its parent also has; the child's
  // entry then hides the parent's.
  if (findLocal(type)) {
    throw std::logic_error("a provider of " + readableName(type) + " is registered twice");
  }
  auto entry = std::make_unique<Entry>();
  entry->type = &type;
  // The position in the list, which readEntry compares to enforce the lookup order.
  entry->order = static_cast<int>(m_entries.size());
  entry->owner = this;
  m_entries.push_back(std::move(entry));
  return *m_entries.back();
}

Providers::Entry* Providers::findLocal(const std::type_info& type) const {
  for (const auto& entry : m_entries) {
    if (*entry->type == type) {
      return entry.get();
    }
  }
  return nullptr;
}

const Providers::Entry* Providers::findEntry(const std::type_info& type) const {
  for (const Providers* scope = this; scope; scope = scope->m_parent) {
    if (const Entry* entry = scope->findLocal(type)) {
      return entry;
    }
  }
  return nullptr;
}

void* Providers::readEntry(const std::type_info& type) {
  Entry* entry = nullptr;
  for (Providers* scope = this; scope && !entry; scope = scope->m_parent) {
    entry = scope->findLocal(type);
  }
  if (!entry) {
    throw ProviderNotFound("no provider of " + readableName(type));
  }
  Providers& owner = *entry->owner;
  // A creation function sees only the entries of its registry listed before its own.
  if (!owner.m_creating.empty()) {
    const Entry* asking = owner.m_creating.back();
    // While entry 2 is being created it may read 0 and 1, but not 3 or itself. This comes before
    // the cached return, so a later entry is refused even if it already exists.
    if (entry->order >= asking->order) {
      throw ProviderNotFound(readableName(*asking->type) + " looked up " + readableName(type) +
                             ", which is not listed before it");
    }
  }
  if (entry->created) {
    return entry->object;
  }
  {
    owner.m_creating.push_back(entry);
    // The destructor removes the mark even when the creation function throws; a leftover mark
    // would restrict every later lookup.
    struct Unmark {
      Providers& owner;
      ~Unmark() { owner.m_creating.pop_back(); }
    } unmark{owner};
    entry->value = entry->create(owner);
  }
  if (!entry->value) {
    throw ProviderNotFound("the creation function of " + readableName(type) + " gave nothing");
  }
  entry->object = entry->value.get();
  // Set only after a non-null result, so a failed creation is tried again at the next lookup.
  entry->created = true;
  // Entries read during creation were appended before this one, so the destructor's reverse walk
  // destroys this one first.
  owner.m_creationOrder.push_back(entry);
  // The initial event is added once the value is cached, so whatever it sets off finds this entry.
  if (entry->onCreate) {
    entry->onCreate(entry->object);
  }
  return entry->object;
}

}  // namespace velto
