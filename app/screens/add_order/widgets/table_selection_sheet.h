#pragma once

#include "models/property_model/property_model.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace velto {

class ModalSheet;
class OrderTapCard;

// Picks the dining table of an order from the branch's tables: capacity shown, tables taken by
// open orders marked "Occupied" and not selectable. A tap selects one table (dropping the others)
// or unselects it; "Confirm" hands the selected ids to the confirm action. The caller's list is
// never changed by the sheet.
class TableSelectionSheet : public QWidget {
  Q_OBJECT
 public:
  using ConfirmAction = std::function<void(QList<qint64>)>;
  static inline const QString kTitle = QStringLiteral("Select table");

  TableSelectionSheet(QList<PropertyModel> tables, QList<qint64> selectedIds, QSet<qint64> occupiedIds,
                      ConfirmAction onConfirm, QWidget* parent = nullptr);

  const QList<qint64>& localSelected() const { return m_localSelected; }
  void tapTable(qint64 id);
  void clearAll();
  void confirm();
  QList<OrderTapCard*> rows() const { return m_rows; }

  // Opens the sheet over `context` (white, top corners rounded).
  static ModalSheet* open(QWidget* context, QList<PropertyModel> tables, QList<qint64> selectedIds,
                          QSet<qint64> occupiedIds, ConfirmAction onConfirm);

  QSize sizeHint() const override;

 Q_SIGNALS:
  void selectionChanged();

 private:
  void buildRows(QWidget* body);
  void refreshRows();

  QList<PropertyModel> m_tables;
  QList<qint64> m_localSelected;
  QSet<qint64> m_occupied;
  ConfirmAction m_onConfirm;
  QVBoxLayout* m_list = nullptr;
  QList<OrderTapCard*> m_rows;
};

}  // namespace velto
