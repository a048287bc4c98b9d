#pragma once

#include <QString>
#include <QVariantMap>

namespace velto {

// The idempotency key of an order creation. The server answers a known key with the order it
// already made, so a key belongs to one content: a creation sent again unchanged (after a lost
// answer) keeps its key and stays one order, while a changed content gets a new key and becomes the
// order it now describes.
class CreationKey {
 public:
  // A new key (a version-7 UUID): every creation key of the application is made here.
  static QString make();

  // The key for `content` (the creation's input; a "uuid" entry in it is ignored): the kept one
  // while the content is unchanged, a new one once it differs from the content the key was made for.
  QString keyFor(const QVariantMap& content);
  // The key kept now (empty before the first keyFor() and after clear()).
  QString current() const { return m_key; }
  // After the creation succeeded: the next content gets a new key.
  void clear();

 private:
  QString m_key;
  QByteArray m_content;
};

}  // namespace velto
