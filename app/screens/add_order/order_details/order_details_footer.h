#pragma once

#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace velto {

// The totals footer of both order-details screens, from top to bottom: an optional cancel link,
// the payments row (payment chip, the add or view link, sub total), the discount row (edit link,
// amount) and the last row with the screen's own action at the left and the total at the right.
// The links report through signals; the rows are built again by each setContent().
class OrderDetailsFooter : public QWidget {
  Q_OBJECT
 public:
  struct Content {
    double subtotal = 0;
    double discount = 0;
    std::optional<QString> cancelLink;  // the link's text, when the order may be cancelled here
    std::optional<QString> chipText;    // the payment chip, when shown
    QColor chipColour;
    std::optional<QString> paymentsLink;  // "Add Payments", "View Payments" and the like, when shown
    bool discountEditable = false;
  };
  // Fills the left of the last row (the screen's button, or a message).
  using ActionRow = std::function<void(QHBoxLayout* row, QWidget* parent)>;

  // `role` is the look of the theme's sheet the bar takes ("bottomBar" …).
  OrderDetailsFooter(const QString& name, const QString& role, QMargins margins, QWidget* parent = nullptr);

  void setContent(const Content& content, const ActionRow& action = {});

 Q_SIGNALS:
  void cancelClicked();
  void paymentsClicked();
  void editDiscountClicked();

 private:
  // Gives the keyboard to the control known by `key` (or the first control) after a rebuild.
  void restoreFocus(const QString& key);

  QVBoxLayout* m_column;
};

}  // namespace velto
