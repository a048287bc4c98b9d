#pragma once

#include "models/product_type_model/product_type_model.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace velto {

class PrimaryButton;

// Asks for the menu (product type) of a new product: the given types, the last one first; "Next"
// closes the sheet and hands the chosen type on.
class ProductTypeSelectionSheet : public QWidget {
  Q_OBJECT
 public:
  ProductTypeSelectionSheet(QList<ProductTypeModel> types, std::function<void(ProductTypeModel)> onSelected,
                            QWidget* parent = nullptr);

  // Opens the sheet and resumes with the confirmed type, or none.
  static QCoro::Task<std::optional<ProductTypeModel>> choose(QWidget* context, QList<ProductTypeModel> types);

  std::optional<ProductTypeModel> chosen() const { return m_chosen; }
  PrimaryButton* nextButton() const { return m_next; }

 private:
  void refresh();

  QList<ProductTypeModel> m_types;
  std::function<void(ProductTypeModel)> m_onSelected;
  std::optional<ProductTypeModel> m_chosen;
  QList<QWidget*> m_rows;
  PrimaryButton* m_next = nullptr;
};

}  // namespace velto
