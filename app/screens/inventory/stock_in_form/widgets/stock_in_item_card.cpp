/*
 * Shows one editable row of the stock-in form and keeps its choices: the stock id, the type and
 * the typed texts. Picking a stock runs through pickStock() to setStock(), which clears the type,
 * announces the change and redraws with refresh(); the form calls refresh() again when more data
 * has arrived. The lists belong to the form and are read through a reference, so the card sees new
 * data at its next refresh(). validate() and failingField() apply the same checks, one showing the
 * messages and the other finding where to go, and toMap() gives the data to send.
 */
#include "screens/inventory/stock_in_form/widgets/stock_in_item_card.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "core/utils/detach.h"
#include "screens/inventory/stock_in_form/widgets/balance_breakdown.h"
#include "screens/inventory/stock_in_form/widgets/stock_picker_bottom_sheet.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/custom_text_field.h"
#include "widgets/kit_form.h"
#include "widgets/text_editing_controller.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velto {

// The sources are held by reference and must outlive the card. The index is fixed here and goes
// out with both signals, so the receiver can tell which row is speaking.
StockInItemCard::StockInItemCard(int index, const StockInSources& sources, QWidget* parent)
    : QWidget(parent),
      m_index(index),
      m_sources(sources),
      m_quantity(new TextEditingController(QString(), this)),
      m_cost(new TextEditingController(QString(), this)),
      m_note(new TextEditingController(QString(), this)) {
  setObjectName(QStringLiteral("stock_in_item_card"));
  setAttribute(Qt::WA_StyledBackground);
  AppTheme::setRole(this, QStringLiteral("card"));
  const QString title = QStringLiteral("Item #") + QString::number(index);
  setAccessibleName(title);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 16);
  column->setSpacing(10);
  auto* head = new QHBoxLayout();
  head->addWidget(kit::text(title, 16, QFont::Bold, AppTheme::onSurface, this), 1);
  m_remove = kit::linkButton(QStringLiteral("Remove"), AppTheme::error, this,
                             AppIcons::pixmap(AppIcon::Delete, 16, AppTheme::error));
  m_remove->setObjectName(QStringLiteral("item_remove"));
  m_remove->setAccessibleName(QStringLiteral("Remove ") + title);
  // The card doesn't remove itself; it asks, and the receiver of the signal decides what happens
  // to the row.
  connect(m_remove, &QPushButton::clicked, this, [this] { Q_EMIT removeRequested(m_index); });
  head->addWidget(m_remove);
  column->addLayout(head);

  const kit::PickerField stockField = kit::pickerField(QStringLiteral("Stock Item"), this);
  column->addWidget(stockField.label);
  m_stockButton = stockField.button;
  m_stockButton->setObjectName(QStringLiteral("item_stock"));
  connect(m_stockButton, &QPushButton::clicked, this,
          [this] { detach(pickStock(), QStringLiteral("inventory.stockIn")); });
  column->addWidget(m_stockButton);
  m_stockError = kit::text(QString(), 12, QFont::Normal, AppTheme::error, this);
  m_stockError->setObjectName(QStringLiteral("item_stock_error"));
  column->addWidget(m_stockError);

  // A fixed place in the column for the balance box, which refresh() throws away and builds anew.
  m_balanceHolder = new QWidget(this);
  m_balanceLayout = new QVBoxLayout(m_balanceHolder);
  m_balanceLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_balanceHolder);

  // The quantity and the cost: number fields whose hint repeats their label.
  const auto numberField = [this](const QString& name, const QString& label, TextEditingController* controller) {
    return kit::textField(
        name, {.label = label, .hint = label, .controller = controller, .keyboardType = TextInputType::number}, this);
  };
  auto* pair = new QHBoxLayout();
  pair->setSpacing(12);
  m_quantityField = numberField(QStringLiteral("item_quantity"), QStringLiteral("Quantity"), m_quantity);
  pair->addWidget(m_quantityField, 1, Qt::AlignTop);
  auto* typeColumn = new QVBoxLayout();
  typeColumn->setSpacing(0);
  // Two pages share this spot: a placeholder text while no type can be chosen, and the choice
  // field once there are options. refresh() switches between them, and validate() reads the
  // current page to decide where a type error goes.
  m_typeArea = new QStackedWidget(this);
  m_typePlaceholder = kit::text(QString(), 14, QFont::Normal, AppTheme::slateText, m_typeArea);
  m_typePlaceholder->setObjectName(QStringLiteral("item_type_placeholder"));
  m_typePlaceholder->setMinimumHeight(44);
  m_typePlaceholder->setStyleSheet(AppTheme::themed(
      QStringLiteral("background: %hoverFill%; border-radius: 10px; padding: 0 12px; color: %slateText%;")));
  m_typeArea->addWidget(m_typePlaceholder);
  m_typeField = new kit::ChoiceField(QString(), QStringLiteral("Select type..."), m_typeArea);
  m_typeField->comboBox()->setAccessibleName(QStringLiteral("Type"));
  m_typeField->setObjectName(QStringLiteral("item_type"));
  connect(m_typeField, &kit::ChoiceField::chosen, this, [this](qint64 index) {
    // The id that arrives is a position in m_options, as refresh() numbered the entries; the range
    // test drops ids that don't fit the current list.
    if (index >= 0 && index < m_options.size()) {
      const StockInTypeOption chosen = m_options.at(index);
      // The label doesn't count in this comparison, so choosing the same type again leaves a shown
      // quantity error in place. A different type clears it, because whether 2.5 is allowed
      // depends on the type.
      if (m_type != chosen) {
        m_type = chosen;
        m_quantityField->setErrorText(std::nullopt);  // a new type starts a fresh quantity check
        m_typeError->hide();
      }
    }
  });
  m_typeArea->addWidget(m_typeField);
  auto* typeLabel = kit::text(QStringLiteral("Type"), 13, QFont::Medium, AppTheme::onSurface, this);
  typeLabel->setObjectName(QStringLiteral("item_type_label"));
  a11y::labelField(typeLabel, m_typeField->comboBox());
  typeColumn->addWidget(typeLabel);
  typeColumn->addSpacing(6);
  typeColumn->addWidget(m_typeArea);
  m_typeError = kit::text(QString(), 12, QFont::Normal, AppTheme::error, this);
  m_typeError->setObjectName(QStringLiteral("item_type_error"));
  m_typeError->hide();
  typeColumn->addWidget(m_typeError);
  typeColumn->addStretch(1);
  pair->addLayout(typeColumn, 2);
  column->addLayout(pair);

  m_costField = numberField(QStringLiteral("item_cost"), QStringLiteral("Cost"), m_cost);
  column->addWidget(m_costField);
  m_noteField = kit::textField(
      QStringLiteral("item_note"),
      {.label = QStringLiteral("Note"), .hint = QStringLiteral("Add a note..."), .controller = m_note, .maxLines = 2},
      this);
  column->addWidget(m_noteField);
  // These two calls come last because they touch the error label, the balance layout and the type
  // widgets, which must all exist by then.
  setStockError(std::nullopt);
  refresh();
}

// Looks the chosen id up in the form's list on every call. The pointer leads into that list, so
// use it at once and don't keep it across a change of the sources. Null means that no stock is
// chosen or that the id is not in the list.
const StockModel* StockInItemCard::stock() const {
  if (!m_stockId) {
    return nullptr;
  }
  for (const StockModel& stock : m_sources.stocks) {
    if (stock.id == *m_stockId) {
      return &stock;
    }
  }
  return nullptr;
}

void StockInItemCard::setStockError(const std::optional<QString>& message) {
  m_stockError->setText(message.value_or(QString()));
  m_stockError->setVisible(message.has_value());
  // The button's look depends on two things, whether the stock is found and whether there is an
  // error, so both are passed again whenever either may have changed.
  AppTheme::setRole(m_stockButton, QStringLiteral("pickerField"),
                    kit::pickerState(stock() != nullptr, message.has_value()));
  m_stockButton->setAccessibleDescription(message.value_or(QString()));
}

QCoro::Task<> StockInItemCard::pickStock() {
  // The card may be destroyed while the sheet is open. The guard is taken before the wait and
  // tested after it, before any member is touched.
  const AwaitGuard guard = m_awaits.guard();
  // Every argument is a named value: GCC 12 may destroy a temporary of a co_await expression twice.
  QList<StockModel> stocks = m_sources.stocks;
  // Nothing is excluded, so the same stock may be picked on several rows.
  QSet<qint64> none;
  const std::optional<StockModel> picked =
      co_await StockPickerBottomSheet::show(this, std::move(stocks), m_stockId, std::move(none));
  if (!guard || !picked) {
    // Closing the sheet without a choice keeps the earlier stock and type.
    co_return;
  }
  setStock(picked->id);
}

void StockInItemCard::setStock(qint64 stockId) {
  m_stockId = stockId;
  m_type.reset();  // another stock starts without a type; quantity, cost and note stay
  setStockError(std::nullopt);
  // Sent before the redraw, so a directly connected receiver runs first, and packagings it already
  // has in the sources show up at once. Those that come later need another refresh().
  Q_EMIT stockChanged(m_index, stockId);
  refresh();
}

// Moves the combo box and leaves m_type to the chosen handler, the same way a choice by hand goes.
void StockInItemCard::setType(int index) { m_typeField->comboBox()->setCurrentIndex(index); }

// May be called at any time and repeatedly: typed texts are not touched, and the type is kept if
// it is still on offer.
void StockInItemCard::refresh() {
  const StockModel* chosen = stock();
  m_stockButton->setText(chosen && chosen->name ? *chosen->name : QStringLiteral("Select stock..."));
  m_stockButton->setAccessibleName(QStringLiteral("Stock Item"));
  // Sets the shown message again because the button's look also depends on whether the stock is
  // found, which may have changed with the sources.
  setStockError(m_stockError->isVisible() ? std::optional<QString>(m_stockError->text()) : std::nullopt);
  // takeAt() hands over the layout item but not its widget, so both need cleaning up. The old box
  // is hidden at once, since deleteLater() removes it only when control is back in the event loop.
  while (QLayoutItem* item = m_balanceLayout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  m_balanceHolder->setVisible(m_stockId.has_value());
  if (m_stockId) {
    // An id that is missing from the list gives a box made from a blank stock.
    m_balanceLayout->addWidget(BalanceBreakdown::of(chosen ? *chosen : StockModel{}).widget(m_balanceHolder));
  }
  if (m_sources.units.isEmpty()) {
    m_typePlaceholder->setText(QStringLiteral("Loading units..."));
    m_typeArea->setCurrentWidget(m_typePlaceholder);
    // The options go but m_type stays, so a later refresh() can find the choice again.
    m_options.clear();
  } else if (!chosen) {
    m_typePlaceholder->setText(QStringLiteral("Select stock first"));
    m_typeArea->setCurrentWidget(m_typePlaceholder);
    m_options.clear();
  } else {
    // Packagings not fetched yet count as an empty list, which leaves the open option alone on
    // offer.
    m_options = stockInTypeOptions(*chosen, m_sources.conversionsByStock.value(chosen->id), m_sources.units);
    QList<std::pair<QString, qint64>> entries;
    for (qsizetype i = 0; i < m_options.size(); ++i) {
      entries.append({m_options.at(i).label.isEmpty() ? QStringLiteral("(no unit)") : m_options.at(i).label, i});
    }
    // Copied before the field is refilled, so nothing the field reports meanwhile can change which
    // type is looked for.
    const std::optional<StockInTypeOption> keep = m_type;
    m_typeField->setEntries(entries);
    m_typeField->setCurrentId(std::nullopt);
    if (keep) {
      // Finds the type by value, not by position. If the open option was chosen while it stood
      // alone at 0 and two packagings then arrive, it is found again at 2.
      const qsizetype at = m_options.indexOf(*keep);
      if (at >= 0) {
        m_typeField->setCurrentId(at);
      } else {
        // The chosen type is no longer on offer, so the row needs a new choice before it passes.
        m_type.reset();
      }
    }
    m_typeArea->setCurrentWidget(m_typeField);
  }
  m_typePlaceholder->setAccessibleName(QStringLiteral("Type: ") + m_typePlaceholder->text());
}

bool StockInItemCard::validate() {
  const StockInRowErrors errors = checkStockInRow(m_stockId, m_type, m_quantity->text(), m_cost->text());
  setStockError(errors.stock);
  // A type error must appear on the page in view: the choice field shows its own, while the
  // separate label serves the placeholder.
  const bool placeholder = m_typeArea->currentWidget() == m_typePlaceholder;
  m_typeField->setError(placeholder ? std::nullopt : errors.type);
  m_typeError->setText(errors.type.value_or(QString()));
  m_typeError->setVisible(placeholder && errors.type.has_value());
  m_quantityField->setErrorText(errors.quantity);
  m_costField->setErrorText(errors.cost);
  return errors.ok();
}

// Runs the checks afresh and changes no messages. The first widget of the pair is the one to
// focus, the second the part to bring into view.
std::pair<QWidget*, QWidget*> StockInItemCard::failingField() const {
  const StockInRowErrors errors = checkStockInRow(m_stockId, m_type, m_quantity->text(), m_cost->text());
  auto typed = [](CustomTextField* field) -> std::pair<QWidget*, QWidget*> {
    // Prefers the inner line edit and falls back to the whole field when there is none.
    return {field->lineEdit() ? static_cast<QWidget*>(field->lineEdit()) : field, field};
  };
  // Without a stock the type waits for one: the stock is where to go.
  if (errors.stock || (errors.type && m_typeArea->currentWidget() == m_typePlaceholder)) {
    return {m_stockButton, m_stockButton};
  }
  // The quantity stands to the left of the type, so it comes first here, although
  // checkStockInRow() looks at the type earlier.
  if (errors.quantity) {
    return typed(m_quantityField);
  }
  if (errors.type) {
    return {m_typeField->comboBox(), m_typeField};
  }
  if (errors.cost) {
    return typed(m_costField);
  }
  return {nullptr, nullptr};
}

// Gives an empty object without a stock or a type, but doesn't check the quantity or the cost;
// call validate() first.
QJsonObject StockInItemCard::toMap() const {
  return m_stockId && m_type ? stockInItemMap(*m_stockId, *m_type, m_quantity->text(), m_cost->text(), m_note->text())
                             : QJsonObject();
}

}  // namespace velto
