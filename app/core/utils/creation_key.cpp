#include "core/utils/creation_key.h"

#include "core/utils/uuid_util.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace velto {

QString CreationKey::make() { return UuidUtil::generateV7(); }

QString CreationKey::keyFor(const QVariantMap& content) {
  QVariantMap withoutKey = content;
  withoutKey.remove(QStringLiteral("uuid"));
  // The object's keys are sorted, so equal contents give equal texts.
  const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(withoutKey)).toJson(QJsonDocument::Compact);
  if (m_key.isEmpty() || text != m_content) {
    m_key = make();
    m_content = text;
  }
  return m_key;
}

void CreationKey::clear() {
  m_key.clear();
  m_content.clear();
}

}  // namespace velto
