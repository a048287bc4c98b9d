#pragma once

#include "models/bill_model/checkout_models.h"
#include "themes/app_theme.h"
#include "widgets/app_icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QVariantAnimation;

namespace velto {

// The red of the checkout's warnings and errors.
inline const QColor kCheckoutRed = AppTheme::alert;

namespace checkout_ui {

// "NPR " and the absolute amount with exactly two decimals.
QString npr(double amount);

}  // namespace checkout_ui

// A flat icon button of the app bar: focusable, shows its focus, acts on Space and Enter.
class CheckoutIconButton : public QAbstractButton {
  Q_OBJECT
 public:
  CheckoutIconButton(AppIcon icon, const QString& accessibleName, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {40, 40}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon m_icon;
};

// A section header: an icon and the title in upper case.
class CheckoutSectionHeader : public QWidget {
  Q_OBJECT
 public:
  CheckoutSectionHeader(AppIcon icon, const QString& title, QWidget* parent = nullptr);
  // The title as given (shown upper-cased).
  QString title() const { return m_title; }
  void setTitle(const QString& title);

 private:
  QString m_title;
  QLabel* m_label;
};

// A rounded indicator chip: an icon and a label in one colour on a light tint of it.
class CheckoutIndicator : public QWidget {
  Q_OBJECT
 public:
  CheckoutIndicator(QWidget* parent = nullptr);
  void set(AppIcon icon, const QString& label, const QColor& color);
  QString label() const { return m_label; }
  QColor color() const { return m_color; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon m_icon = AppIcon::CheckCircleOutline;
  QString m_label;
  QColor m_color;
};

// The amounts of the bill: Subtotal, Discount (when above 0), Taxable Amount and VAT (when a rate
// applies). Each amount as "NPR " with two decimals, never signed.
class CheckoutSummaryCard : public QWidget {
  Q_OBJECT
 public:
  explicit CheckoutSummaryCard(QWidget* parent = nullptr);
  void setSummary(const BillSummaryViewModel& summary);
  // The rows as shown: label and amount text, top to bottom.
  QList<QPair<QString, QString>> rows() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BillSummaryViewModel m_summary;
  class QVBoxLayout* m_column;
  QList<QPair<QLabel*, QLabel*>> m_rows;
};

// One outlined buyer input: an icon in front, the name as hint text, an optional length limit.
class CheckoutInput : public QWidget {
  Q_OBJECT
 public:
  CheckoutInput(AppIcon icon, const QString& hint, int maxLength, QWidget* parent = nullptr);
  QLineEdit* lineEdit() const { return m_edit; }
  QString text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* m_edit;
  bool m_focused = false;
};

// The buyer's four inputs, with the amber notice when the buyer's name is required.
class CheckoutBuyerInfoSection : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kRequiredNotice =
      QStringLiteral("Taxable amount exceeds Rs. 10,000. Standard invoice rules apply. Buyer Name is mandatory.");

  // `onChanged` runs after every change of any of the four texts.
  CheckoutBuyerInfoSection(QWidget* parent, std::function<void()> onChanged);
  void setRequired(bool required);
  bool isRequired() const { return m_required; }
  CheckoutInput* nameInput() const { return m_name; }
  CheckoutInput* panInput() const { return m_pan; }
  CheckoutInput* phoneInput() const { return m_phone; }
  CheckoutInput* addressInput() const { return m_address; }
  QWidget* notice() const { return m_notice; }

 private:
  bool m_required = false;
  QWidget* m_notice;
  CheckoutInput* m_name;
  CheckoutInput* m_pan;
  CheckoutInput* m_phone;
  CheckoutInput* m_address;
};

// One payment method tile; the selected one is filled with the accent colour (animated, 200 ms).
class CheckoutPaymentTile : public QAbstractButton {
  Q_OBJECT
 public:
  CheckoutPaymentTile(const QString& label, AppIcon icon, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  QSize sizeHint() const override { return {150, 72}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon m_icon;
  bool m_selected = false;
  qreal m_fill = 0;  // 0 plain … 1 selected
  QVariantAnimation* m_animation;
};

// "Cash", "Card" and "Bank Transfer" in a wrapping row.
class CheckoutPaymentSection : public QWidget {
  Q_OBJECT
 public:
  static inline const QStringList kMethods = {QStringLiteral("Cash"), QStringLiteral("Card"),
                                              QStringLiteral("Bank Transfer")};

  // `onChosen` gets the label of every tap, also of the tile already selected.
  CheckoutPaymentSection(QWidget* parent, std::function<void(const QString&)> onChosen);
  void setSelected(const QString& label);
  QString selected() const { return m_selected; }
  CheckoutPaymentTile* tile(const QString& label) const;

 private:
  QString m_selected;
  QList<CheckoutPaymentTile*> m_tiles;
};

}  // namespace velto
