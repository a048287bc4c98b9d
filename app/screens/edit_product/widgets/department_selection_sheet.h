#pragma once

#include "models/department_type_model/department_type_model.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace velto {

class PrimaryButton;

// Chooses the department of a product being completed, by its short name.
class DepartmentSelectionSheet : public QWidget {
  Q_OBJECT
 public:
  DepartmentSelectionSheet(QList<DepartmentTypeModel> departments, std::optional<QString> selectedShortName,
                           std::function<void(QString)> onSelected, int windowHeight, QWidget* parent = nullptr);

  QList<QWidget*> tiles() const { return m_tiles; }
  // The sheet asks for the size it is given (a share of the window's height).
  QSize sizeHint() const override { return minimumSize(); }
  PrimaryButton* confirmButton() const { return m_confirm; }
  std::optional<QString> selected() const { return m_selected; }

 private:
  void refresh();

  QList<DepartmentTypeModel> m_departments;
  std::optional<QString> m_selected;
  std::function<void(QString)> m_onSelected;
  QList<QWidget*> m_tiles;
  PrimaryButton* m_confirm = nullptr;
};

}  // namespace velto
