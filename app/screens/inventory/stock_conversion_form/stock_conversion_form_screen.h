#pragma once

#include "core/utils/await_guard.h"
#include "models/inventory/measurement_unit_model.h"
#include "models/inventory/stock_conversion_model.h"
#include "models/inventory/stock_model.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace velto {

struct AppContext;
class ConversionMutationBloc;
class CustomTextField;
class TextEditingController;

namespace kit {
class ChoiceField;
}  // namespace kit

// The sheet that adds a packaging to a stock item or changes one: the stock, the packaging unit,
// the measurement unit, how much of it one package holds, the brand and an optional bar code.
class StockConversionFormScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kContentMessage = QStringLiteral("Enter a number greater than 0");

  StockConversionFormScreen(AppContext& context, StockModel stock, std::optional<StockConversionModel> packaging,
                            QWidget* parent = nullptr);

  // The content check: "Required" for an empty text, kContentMessage for anything that is not a
  // finite number above 0.
  static std::optional<QString> contentError(const QString& text);

  kit::ChoiceField* stockField() const { return m_stockField; }
  kit::ChoiceField* packagingUnitField() const { return m_packagingUnitField; }
  kit::ChoiceField* measurementUnitField() const { return m_unitField; }
  CustomTextField* quantityField() const { return m_quantityField; }
  CustomTextField* brandField() const { return m_brandField; }
  CustomTextField* barCodeField() const { return m_barCodeField; }
  QPushButton* submitButton() const { return m_submit; }
  bool isLoaded() const { return m_loaded; }

 private:
  QCoro::Task<> loadData();
  void updateMeasurementType(qint64 stockId);
  void refreshChoices();
  QString unitName(std::optional<qint64> unitId) const;
  void submit();
  void setSubmitting(bool submitting);
  void onMutation();

  AppContext& m_context;
  StockModel m_stock;
  std::optional<StockConversionModel> m_packaging;
  std::optional<qint64> m_stockId;
  std::optional<qint64> m_packagingUnitId;
  std::optional<qint64> m_unitId;
  std::optional<qint64> m_typeId;
  QList<StockModel> m_stocks;
  QList<MeasurementUnitModel> m_units;
  bool m_submitting = false;
  // The request name of this form's save under way.
  QString m_request;
  bool m_loaded = false;
  QPointer<ConversionMutationBloc> m_mutation;
  TextEditingController* m_quantity;
  TextEditingController* m_brand;
  TextEditingController* m_barCode;
  kit::ChoiceField* m_stockField = nullptr;
  kit::ChoiceField* m_packagingUnitField = nullptr;
  kit::ChoiceField* m_unitField = nullptr;
  CustomTextField* m_quantityField = nullptr;
  CustomTextField* m_brandField = nullptr;
  CustomTextField* m_barCodeField = nullptr;
  QPushButton* m_submit = nullptr;
  AwaitScope m_awaits;
};

}  // namespace velto
