#pragma once

#include "core/utils/await_guard.h"
#include "models/inventory/measurement_unit_model.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QCompleter;
class QPushButton;
class QStringListModel;
class QVBoxLayout;

namespace velto {

struct AppContext;
class CustomTextField;
class PrimaryButton;
class StockMutationBloc;
class SubmissionGate;
class TextEditingController;

namespace kit {
class ChoiceField;
}  // namespace kit

// One packaging of the add-stock form: how much of which unit one package holds, the package
// unit and the brand.
class StockFormPackaging : public QWidget {
  Q_OBJECT
 public:
  explicit StockFormPackaging(QWidget* parent = nullptr);
  CustomTextField* quantityField() const { return m_quantityField; }
  kit::ChoiceField* quantityUnitField() const { return m_quantityUnit; }
  kit::ChoiceField* unitField() const { return m_unit; }
  CustomTextField* brandField() const { return m_brandField; }
  QPushButton* removeButton() const { return m_remove; }
  QString quantity() const;
  QString brand() const;

 Q_SIGNALS:
  void removeRequested(StockFormPackaging* packaging);

 private:
  TextEditingController* m_quantityText;
  TextEditingController* m_brandText;
  CustomTextField* m_quantityField = nullptr;
  kit::ChoiceField* m_quantityUnit = nullptr;
  kit::ChoiceField* m_unit = nullptr;
  CustomTextField* m_brandField = nullptr;
  QPushButton* m_remove = nullptr;
};

// Creates a raw stock item of the current branch ("/inventory/add-stock"): its name, the unit it is
// measured in, and any number of packagings.
class StockFormScreen : public QWidget {
  Q_OBJECT
 public:
  explicit StockFormScreen(AppContext& context, QWidget* parent = nullptr);
  ~StockFormScreen() override;

  // The checks of one packaging against the loaded units and the stock's unit; none where it passes.
  struct PackagingErrors {
    std::optional<QString> quantity;
    std::optional<QString> quantityUnit;
    std::optional<QString> unit;
    bool ok() const { return !quantity && !quantityUnit && !unit; }
  };
  static PackagingErrors checkPackaging(const QString& quantity, std::optional<qint64> quantityUnitId,
                                        std::optional<qint64> unitId,
                                        const std::optional<MeasurementUnitModel>& stockUnit,
                                        const QList<MeasurementUnitModel>& units);

  CustomTextField* nameField() const { return m_nameField; }
  kit::ChoiceField* unitField() const { return m_unitField; }
  QPushButton* addPackagingButton() const { return m_addPackaging; }
  QList<StockFormPackaging*> packagings() const { return m_packagings; }
  PrimaryButton* submitButton() const { return m_submit; }
  QCompleter* nameCompleter() const { return m_completer; }

  StockFormPackaging* addPackaging();
  void submit();

 private:
  QCoro::Task<> loadExistingNames();
  void refreshUnits();
  void onMutation();
  QList<MeasurementUnitModel> loadedUnits() const;
  std::optional<qint64> quantityTypeId() const;
  std::optional<MeasurementUnitModel> stockUnit() const;

  AppContext& m_context;
  QPointer<StockMutationBloc> m_mutation;
  QStringList m_existingNames;
  TextEditingController* m_name;
  CustomTextField* m_nameField = nullptr;
  QCompleter* m_completer = nullptr;
  QStringListModel* m_names = nullptr;
  kit::ChoiceField* m_unitField = nullptr;
  QPushButton* m_addPackaging = nullptr;
  QWidget* m_packagingBox = nullptr;
  QVBoxLayout* m_packagingLayout = nullptr;
  QList<StockFormPackaging*> m_packagings;
  PrimaryButton* m_submit = nullptr;
  SubmissionGate* m_gate = nullptr;
  // The request name of this form's add under way (empty when none).
  QString m_request;
  AwaitScope m_awaits;
};

}  // namespace velto
