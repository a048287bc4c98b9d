#pragma once

#include "models/order_item_model/order_item_model.h"
#include "models/product_model/product_model.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace velto {

class OrderTapCard;
class RoundIconButton;
class PrimaryButton;
class OrderRoundedBox;

// How many of each price line of one product go into the order. Starts from the product's lines
// already in the cart (a saved line "itemId_pricingId" and a new line "pricingId" of one price line
// count together) and hands the product's complete new set of lines to the confirm action on
// "Continue". A price line that has a saved line keeps that line's id, holding the whole quantity. The sheet never
// changes the cart itself; the opener closes it.
class VariantSelectionSheet : public QWidget {
  Q_OBJECT
 public:
  using ConfirmAction = std::function<void(QList<OrderItemModel>)>;
  static inline const QString kContinue = QStringLiteral("Continue");

  VariantSelectionSheet(ProductModel product, QList<OrderItemModel> existingLines, ConfirmAction onConfirm,
                        QWidget* parent = nullptr);

  // Pricing id → quantity, in the order the entries were made (never 0).
  const QList<QPair<qint64, qint64>>& selection() const { return m_selection; }
  qint64 quantityOf(qint64 pricingId) const;
  qint64 selectedCount() const;
  // The lines "Continue" hands over now.
  QList<OrderItemModel> resultLines() const;

  void increment(qint64 pricingId);
  void decrement(qint64 pricingId);
  PrimaryButton* continueButton() const { return m_continue; }

  // The starting selection of a product's lines (a line whose pricing part is no number is left out).
  static QList<QPair<qint64, qint64>> initialSelection(const QList<OrderItemModel>& lines);
  // The pricing id of a line: the part after its last "_" (the whole id without one).
  static std::optional<qint64> pricingIdOf(const QString& lineId);

  QSize sizeHint() const override;

 private:
  struct PricingCard {
    qint64 pricingId = 0;
    PricingModel pricing;
    OrderRoundedBox* box = nullptr;
    QLabel* amount = nullptr;
    QLabel* quantity = nullptr;
    RoundIconButton* minus = nullptr;
  };

  QWidget* buildHeader();
  QWidget* buildBody();
  QWidget* buildFooter();
  QWidget* buildPricingCard(const QString& variantName, const PricingModel& pricing, QWidget* parent);
  void setQuantity(qint64 pricingId, qint64 quantity);
  void refresh();
  void confirm();

  ProductModel m_product;
  ConfirmAction m_onConfirm;
  // The id of a line already saved on the server ("itemId_pricingId"), by pricing id: the line the
  // sheet's result keeps for that price line, so that no second server line is made for it.
  QHash<qint64, QString> m_savedLineIds;
  QList<QPair<qint64, qint64>> m_selection;
  QList<PricingCard> m_cards;
  QLabel* m_selected = nullptr;
  PrimaryButton* m_continue = nullptr;
};

}  // namespace velto
