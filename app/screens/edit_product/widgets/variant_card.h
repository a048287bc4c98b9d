#pragma once

#include "models/diet_type_model/diet_type_model.h"
#include "models/variant_model/variant_model.h"

#include <QList>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace velto {

// One variant in the product editor: its name, its diet-type tag ("GENERAL" when none matches), its
// price lines, and round edit and delete buttons.
class VariantCard : public QWidget {
  Q_OBJECT
 public:
  VariantCard(VariantModel variant, const QList<DietTypeModel>& dietTypes, std::function<void()> onEdit,
              std::function<void()> onDelete, QWidget* parent = nullptr);

  // The tag shown under the name, upper-cased.
  static QString tagFor(const VariantModel& variant, const QList<DietTypeModel>& dietTypes);
  QAbstractButton* editButton() const { return m_edit; }
  QAbstractButton* deleteButton() const { return m_delete; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QAbstractButton* m_edit = nullptr;
  QAbstractButton* m_delete = nullptr;
};

}  // namespace velto
