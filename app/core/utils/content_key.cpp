/*
 * Compares with the last content only: sending A, then B, then A again yields three different
 * keys.
 */
#include "core/utils/content_key.h"

#include "core/utils/creation_key.h"

namespace velto {

QString ContentKey::keyFor(const QJsonValue& content) {
  if (m_key.isEmpty() || content != m_content) {
    m_key = CreationKey::make();
    m_content = content;
  }
  return m_key;
}

void ContentKey::clear() {
  m_key.clear();
  m_content = QJsonValue();
}

}  // namespace velto
