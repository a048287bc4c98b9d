#pragma once

#include "models/schedule_row_model/schedule_row_model.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

namespace velto {

class GraphQLService;

// The Annex 5 schedule of a branch for one fiscal year, read from the billing endpoint. The rows
// keep the server's order; nothing is cached, retried or caught here.
class ScheduleRepo {
 public:
  static const QString kGetScheduleDocument;
  // The only schedule type there is.
  static inline const QString kScheduleType = QStringLiteral("SCHEDULE_5");

  explicit ScheduleRepo(GraphQLService& graphql) : m_graphql(graphql) {}
  virtual ~ScheduleRepo() = default;

  // The rows of the fiscal year ("2081-82"); empty when the answer has no data or the list is null.
  // A row that does not fit the record fails the whole read (json::JsonTypeError).
  virtual QCoro::Task<QList<ScheduleRowModel>> getSchedule(qint64 branchId, QString fiscalYear);

 private:
  GraphQLService& m_graphql;
};

}  // namespace velto
