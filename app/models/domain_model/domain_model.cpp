#include "models/domain_model/domain_model.h"

#include "models/inventory/inventory_fields.h"

namespace velto {

namespace {

using json::optional;
using json::required;
using json::truncOptional;
using json::truncRequired;

const auto kDomainFields =
    std::make_tuple(truncRequired("id", &DomainModel::id), truncOptional("branchId", &DomainModel::branchId),
                    required("domainName", &DomainModel::domainName), required("isActive", &DomainModel::isActive),
                    required("isPrimary", &DomainModel::isPrimary), required("isArchived", &DomainModel::isArchived),
                    required("createdAt", &DomainModel::createdAt), optional("updatedAt", &DomainModel::updatedAt));

}  // namespace

DomainModel DomainModel::fromJson(const QJsonObject& json) {
  return json::readRecord<DomainModel>("DomainModel", json, kDomainFields);
}

QJsonObject DomainModel::toJson() const { return json::writeRecord(*this, kDomainFields); }

QString DomainModel::toString() const { return json::recordText("DomainModel", *this, kDomainFields); }

size_t qHash(const DomainModel& domain, size_t seed) { return json::hashOf("DomainModel", domain.toJson(), seed); }

}  // namespace velto
