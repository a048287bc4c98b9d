#pragma once

#include <QString>

namespace velto {

// The idempotency key of an order creation. The server answers a known key with the order it
// already made, so a key belongs to one content (see OrderCreationKey, which keeps one per content).
class CreationKey {
 public:
  // A new key (a version-7 UUID): every creation key of the application is made here.
  static QString make();
};

}  // namespace velto
