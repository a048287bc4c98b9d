/*
 * Declares coroutine reads and writes for a branch's tables and their kinds, on top of the shared
 * catalogue cache; the three writes answer with a bool.
 */
#pragma once

#include "models/property_model/property_model.h"
#include "models/property_type_model/property_type_model.h"
#include "repositories/catalogue_cache/catalogue_cache.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>

namespace velto {

// A branch's dining tables (mirrored for offline reads), their kinds, and the table writes.
class PropertyRepo : public CatalogueCache {
 public:
  static const QString kGetTablesDocument;
  static const QString kPropertyTypesDocument;
  static const QString kCreatePropertyDocument;
  static const QString kUpdatePropertyDocument;
  static const QString kDeletePropertyDocument;

  explicit PropertyRepo(CatalogueServices services) : CatalogueCache(services) {}

  virtual QCoro::Task<QList<PropertyModel>> fetchTables(qint64 branchId);
  virtual QCoro::Task<QList<PropertyTypeModel>> fetchPropertyTypes();
  virtual QCoro::Task<bool> createProperty(QJsonObject input);
  virtual QCoro::Task<bool> updateProperty(qint64 id, QString name, qint64 capacity);
  virtual QCoro::Task<bool> deleteProperty(qint64 id);

  // The list is taken by value, so a coroutine body keeps its own copy while it is suspended.
  QCoro::Task<> syncTables(qint64 branchId, QList<PropertyModel> tables);
  // The branch id is part of the key, so branches do not share an entry: branch 7 gives
  // "properties_7".
  static QString propertiesKey(qint64 branchId) { return QStringLiteral("properties_%1").arg(branchId); }
};

}  // namespace velto
