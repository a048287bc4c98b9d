#pragma once

#include <QString>

#include <utility>

namespace velto {

// The idempotency key of a creation (an order, a bill's credit note, a stock batch, an export …).
// The server answers a known key with what it already made, so a key belongs to one content.
class CreationKey {
 public:
  // A new key (a version-7 UUID): every creation key of the application is made here.
  static QString make();
};

// Keeps one creation key per content: a request sent again unchanged (after a lost answer) keeps its
// key and the server makes one record, while a changed content gets a new key. `Content` is compared
// with ==; whatever is not part of the request (a label, a key of its own) is left out by the caller.
template <typename Content>
class KeptCreationKey {
 public:
  // The key for `content`: the kept one when the content is unchanged, else a new one.
  QString keyFor(const Content& content) {
    if (m_key.isEmpty() || !(content == m_content)) {
      m_key = CreationKey::make();
      m_content = content;
    }
    return m_key;
  }
  // The key kept now (empty before the first keyFor() and after clear()).
  QString current() const { return m_key; }
  // The content the kept key was made for.
  const Content& content() const { return m_content; }
  // After the request succeeded (or was answered for good): the next content gets a new key.
  void clear() {
    m_key.clear();
    m_content = Content();
  }

 private:
  QString m_key;
  Content m_content{};
};

}  // namespace velto
