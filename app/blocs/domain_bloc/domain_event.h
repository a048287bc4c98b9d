#pragma once

#include <QString>

#include <variant>

namespace velto {

// Load the branch's domains (the first load shows progress; later ones refresh silently).
struct FetchDomains {
  qint64 branchId = 0;
  bool operator==(const FetchDomains&) const = default;
};

// Add a domain. `idempotencyKey`: the same key sent again makes no second domain (empty: none).
struct SaveDomain {
  qint64 branchId = 0;
  QString domainName;  // the full host name
  QString idempotencyKey;
  bool operator==(const SaveDomain&) const = default;
};

struct UpdateDomain {
  qint64 id = 0;
  qint64 branchId = 0;
  QString domainName;  // the full host name
  bool operator==(const UpdateDomain&) const = default;
};

struct DeleteDomain {
  qint64 id = 0;
  qint64 branchId = 0;
  bool operator==(const DeleteDomain&) const = default;
};

using DomainEvent = std::variant<FetchDomains, SaveDomain, UpdateDomain, DeleteDomain>;

}  // namespace velto
