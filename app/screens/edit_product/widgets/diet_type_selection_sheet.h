#pragma once

#include "models/diet_type_model/diet_type_model.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace velto {

// Chooses a variant's diet type: one row per type; a tap hands it on and closes the sheet.
class DietTypeSelectionSheet : public QWidget {
  Q_OBJECT
 public:
  DietTypeSelectionSheet(QList<DietTypeModel> dietTypes, std::optional<qint64> selectedId,
                         std::function<void(DietTypeModel)> onSelected, QWidget* parent = nullptr);
  QList<QWidget*> rows() const { return m_rows; }

 private:
  QList<QWidget*> m_rows;
};

}  // namespace velto
