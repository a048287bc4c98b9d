#pragma once

#include "models/bill_model/bill_summary_model.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace velto {

// One row of bill history: the bill's server id, its order and creation time, its status badge, the
// customer (when named) with the bill type, and the total. It opens on a click, Enter or Space
// while it has a tap action.
class BillSummaryCard : public QAbstractButton {
  Q_OBJECT
 public:
  explicit BillSummaryCard(BillSummaryModel bill, std::function<void()> onTap = {}, QWidget* parent = nullptr);

  // `createdAt` read as ISO-8601 in local time, "MMM d, yyyy h:mm a"; the raw text when unreadable.
  static QString createdText(const QString& createdAt);
  // The badge colour of a status: issued green, draft amber, cancelled red, any other grey.
  static QColor statusColour(const QString& status);
  // "Rs. " and the amount with two decimals.
  static QString totalText(double grandTotal);

  const BillSummaryModel& bill() const { return m_bill; }
  void setOnTap(std::function<void()> onTap);
  bool hasTapAction() const { return static_cast<bool>(m_onTap); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  BillSummaryModel m_bill;
  std::function<void()> m_onTap;
  bool m_keyboardFocus = false;
};

}  // namespace velto
