#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace velto {

// Judges one edit of a discount field: empty or "." passes; text that is no number, or a value above
// the bound, is refused (the old text stays).
bool acceptDiscountEdit(const QString& newText, double bound);
// "12.50" → "12.5", "10.00" → "10", "0.00" → "0".
QString trimPercent(double value);

// The discount entry of both order-details screens: a percentage field and an amount field kept in
// step, and a summary of sub total, discount and total. The amount is whole rupees: the field takes
// digits only and the percentage writes a rounded whole amount, so what is shown is what is sent.
class DiscountInput : public QWidget {
  Q_OBJECT
 public:
  DiscountInput(QLineEdit* amountField, double total, std::function<void()> onChanged, QWidget* parent = nullptr);
  ~DiscountInput() override;

  QLineEdit* percentField() const { return m_percent; }
  QLineEdit* amountField() const { return m_amount; }
  QString errorText() const;
  void setTotal(double total);

 private:
  void onAmountChanged(const QString& text);
  void onPercentChanged(const QString& text);
  void syncPercentFromAmount();
  void validate();
  void refreshSummary();

  QLineEdit* m_amount;  // shown here; mirrors the screen's field
  QLineEdit* m_screenField = nullptr;
  QLineEdit* m_percent;
  QLabel* m_error;
  QLabel* m_subtotal;
  QLabel* m_discount;
  QLabel* m_totalLabel;
  double m_total;
  std::function<void()> m_onChanged;
  bool m_updating = false;
  QMetaObject::Connection m_external;
};

}  // namespace velto
