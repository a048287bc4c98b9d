#pragma once

#include "core/utils/creation_key.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace velto {

// One line of a new order: a pricing and how many.
struct OrderCreationLine {
  qint64 productVariantPriceId = 0;
  qint64 quantity = 0;
  bool operator==(const OrderCreationLine&) const = default;
};

// A new order as the add-order screen takes it, the repository sends or stores it, and the offline
// queue replays it: one value, one wire form (`toInput`).
struct OrderCreation {
  qint64 branchId = 0;
  qint64 orderTypeId = 0;  // 0: none chosen
  QString customerName;    // empty: none given
  QString description;
  QString duration;  // "hh:mm:00"
  QString address;
  QString phoneNumber;
  QString userEmail;
  QList<qint64> tableIds;
  QList<OrderCreationLine> items;
  // The creation's idempotency key: the same key makes the same order however often it is sent. It
  // is made by OrderCreationKey where the order is taken and travels with the order from then on:
  // sent online, or kept as the stored order's uuid and sent by every replay of its creation.
  QString uuid;

  bool operator==(const OrderCreation&) const = default;
  // The "input" variable of InternalCreateOrder with the order's `status` and total (sent in rupees
  // with its paisa). Texts are sent only when they have a visible character (the name trimmed, the
  // others as typed); and tables only those above 0.
  QJsonObject toInput(const QString& status, double totalPrice) const;
  // The server's id of the order an InternalCreateOrder answer (`data`) made, as text: a whole number
  // or a string id; empty when the answer names none.
  static QString createdId(const QJsonObject& data);
  // A short text for logs: ids and counts only (the input carries the customer's name, phone,
  // address and e-mail).
  QString toString() const;
};

// Keeps one creation key per content: a creation sent again unchanged (after a lost answer) keeps
// its key and stays one order, while a changed content gets a new key. The one place an order's
// creation key is made.
class OrderCreationKey {
 public:
  // The key for `creation` (its own uuid is ignored).
  QString keyFor(const OrderCreation& creation);
  // The key kept now (empty before the first keyFor() and after clear()).
  QString current() const { return m_kept.current(); }
  // The content the kept key was made for (its uuid empty).
  const OrderCreation& content() const { return m_kept.content(); }
  // After the creation succeeded: the next content gets a new key.
  void clear() { m_kept.clear(); }

 private:
  KeptCreationKey<OrderCreation> m_kept;
};

}  // namespace velto
