#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velto {

// One web domain under which a branch's online store is published. Records read from the domain
// list carry neither `branchId` nor `updatedAt`.
struct DomainModel {
  qint64 id = 0;
  std::optional<qint64> branchId;
  QString domainName;  // the full host name
  bool isActive = false;
  bool isPrimary = false;
  bool isArchived = false;
  QString createdAt;  // ISO-8601 text
  std::optional<QString> updatedAt;

  // Integers: any JSON number, truncated toward zero. Fails with json::JsonTypeError when a required
  // field is missing, null or of another kind.
  VELTO_RECORD(DomainModel);
};

}  // namespace velto
