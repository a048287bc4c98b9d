#pragma once

#include "core/utils/await_guard.h"
#include "models/diet_type_model/diet_type_model.h"
#include "models/variant_model/variant_model.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace velto {

struct AppContext;
class CustomTextField;
class OrderTapCard;
class PrimaryButton;

// The page on which one variant is added or edited inside the product editor: its name, diet type
// and price lines. Confirming hands the finished variant back; nothing is saved from here except
// the deletion of a price line that is already on the server.
class AddVariantScreen : public QWidget {
  Q_OBJECT
 public:
  // `deletesOnServer`: the variant belongs to a working draft, so a removed price line that is on
  // the server is deleted there at once; otherwise it only leaves the working list.
  AddVariantScreen(AppContext& context, std::optional<VariantModel> variant, QList<DietTypeModel> dietTypes,
                   bool deletesOnServer = true, QWidget* parent = nullptr);

  // Checks the form; on success `result()` holds the variant and `finished` is signalled.
  void confirm();
  // Leaves without a result.
  void goBack();
  void addPricing();
  void removePricing(int index);
  void setDietTypeId(std::optional<qint64> id);

  const std::optional<VariantModel>& result() const { return m_result; }
  const QList<PricingModel>& pricings() const { return m_pricings; }
  CustomTextField* nameField() const { return m_name; }
  OrderTapCard* dietPicker() const { return m_dietPicker; }
  QString dietText() const;
  QList<QWidget*> pricingCards() const { return m_cards; }
  // The price field of each card, in order.
  QList<CustomTextField*> priceFields() const { return m_priceFields; }
  PrimaryButton* confirmButton() const { return m_confirm; }
  QString title() const;

 Q_SIGNALS:
  void finished();

 private:
  void rebuildPricings();
  // The field message of a price beyond the largest a line may have; none otherwise.
  static void showPriceProblem(CustomTextField* field, double price);
  QCoro::Task<> openDietSheet();
  QCoro::Task<> confirmRemove(int index);

  AppContext& m_context;
  std::optional<VariantModel> m_variant;
  QList<DietTypeModel> m_dietTypes;
  std::optional<qint64> m_dietTypeId;
  QList<PricingModel> m_pricings;
  std::optional<VariantModel> m_result;
  bool m_isMart = false;
  bool m_deletesOnServer = true;
  CustomTextField* m_name = nullptr;
  OrderTapCard* m_dietPicker = nullptr;
  QLabel* m_dietLabel = nullptr;
  QLabel* m_header = nullptr;
  QWidget* m_list = nullptr;
  QVBoxLayout* m_listLayout = nullptr;
  QList<QWidget*> m_cards;
  QList<CustomTextField*> m_priceFields;
  PrimaryButton* m_confirm = nullptr;
  SubmissionGate* m_deleteGate = new SubmissionGate(this);
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
