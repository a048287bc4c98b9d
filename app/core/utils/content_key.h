#pragma once

#include <QJsonValue>
#include <QString>

namespace velto {

// Keeps one idempotency key per content of a form that creates a record: sent again unchanged
// (a retry after a lost answer) the content keeps its key, so the server answers the record it
// already made; a changed content gets a new key.
class ContentKey {
 public:
  // The key for `content`.
  QString keyFor(const QJsonValue& content);
  // The key kept now (empty before the first keyFor() and after clear()).
  QString current() const { return m_key; }
  // After the creation succeeded: the next content gets a new key, even an equal one.
  void clear();

 private:
  QString m_key;
  QJsonValue m_content;
};

}  // namespace velto
