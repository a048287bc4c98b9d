/*
 * Draws one closing row and turns clicks and typing into changes of the entry it refers to. The
 * entry is the source of truth: a handler changes the source first, then copies its text to the
 * field and calls refreshRow() for the rest. rebuild() makes one set of controls per source, so
 * m_rows and the entry's sources share their positions, and it has to run again whenever the
 * sources are replaced. The checks read the same sources and put each message under its count.
 */
#include "screens/inventory/stock_closing_form/widgets/closing_item_card.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "core/utils/detach.h"
#include "screens/inventory/stock_in_form/widgets/balance_breakdown.h"
#include "screens/inventory/stock_in_form/widgets/stock_picker_bottom_sheet.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/custom_text_field.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_numbers.h"
#include "widgets/text_editing_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace velto {

namespace {

QPushButton* stepper(AppIcon mark, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setAccessibleName(name);
  button->setToolTip(name);
  // Disabled, the mark and the border are drawn at half opacity.
  const QPixmap drawn = AppIcons::pixmap(mark, 18, AppTheme::primary);
  QPixmap half(drawn.size());
  // The copy takes over the pixel ratio, so both pixmaps cover the same logical size: at a ratio
  // of 2, 36 device pixels make 18 logical ones.
  half.setDevicePixelRatio(drawn.devicePixelRatio());
  // A new pixmap starts with undefined content, which would show through the half opaque mark.
  half.fill(Qt::transparent);
  {
    // The inner block ends the painter, so drawing is finished before the pixmap goes into the
    // icon.
    QPainter painter(&half);
    painter.setOpacity(0.5);
    painter.drawPixmap(0, 0, drawn);
  }
  QIcon icon(drawn);
  // Without a pixmap of its own for the disabled mode, Qt would derive a greyed one from the
  // normal mark.
  icon.addPixmap(half, QIcon::Disabled);
  button->setIcon(icon);
  button->setIconSize(QSize(18, 18));
  button->setFixedSize(36, 36);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::StrongFocus);
  AppTheme::setRole(button, QStringLiteral("stepper"));
  a11y::activateOnEnter(button);
  return button;
}

}  // namespace

// The card keeps references to the entry and to the stock list and copies neither, so both must
// outlive it. Changes the form makes to them are seen at the next rebuild() or pick.
ClosingItemCard::ClosingItemCard(ClosingItemEntry& entry, const QList<StockModel>& stocks,
                                 std::function<QSet<qint64>()> takenIds, QWidget* parent)
    : QWidget(parent), m_entry(entry), m_stocks(stocks), m_takenIds(std::move(takenIds)) {
  setObjectName(QStringLiteral("closing_item_card"));
  // A QWidget subclass does not paint its style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  AppTheme::setRole(this, QStringLiteral("card"));
  const QString title = QStringLiteral("Item #") + QString::number(entry.index);
  setAccessibleName(title);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 12, 16);
  column->setSpacing(10);
  auto* head = new QHBoxLayout();
  head->addWidget(kit::text(title, 16, QFont::Bold, AppTheme::onSurface, this), 1);
  m_remove = new IconButton(AppIcon::Close, AppTheme::slateText, 20, this);
  m_remove->setObjectName(QStringLiteral("closing_remove"));
  m_remove->setAccessibleName(QStringLiteral("Remove ") + title);
  connect(m_remove, &QAbstractButton::clicked, this, [this] { Q_EMIT removeRequested(m_entry.index); });
  head->addWidget(m_remove);
  column->addLayout(head);

  const kit::PickerField stockField = kit::pickerField(QStringLiteral("Stock Item"), this);
  column->addWidget(stockField.label);
  m_stockButton = stockField.button;
  m_stockButton->setObjectName(QStringLiteral("closing_stock"));
  connect(m_stockButton, &QPushButton::clicked, this,
          [this] { detach(pickStock(), QStringLiteral("inventory.closing")); });
  column->addWidget(m_stockButton);
  m_stockError = kit::text(QStringLiteral("Required"), 12, QFont::Normal, AppTheme::error, this);
  m_stockError->setObjectName(QStringLiteral("closing_stock_error"));
  column->addWidget(m_stockError);

  m_details = new QWidget(this);
  m_detailsLayout = kit::flushColumn(m_details, 8);
  column->addWidget(m_details);

  // The controller starts with the entry's remark and writes each change back, so the entry needs
  // no separate save step.
  m_remark = new TextEditingController(entry.remark, this);
  connect(m_remark, &TextEditingController::textChanged, this,
          [this](const QString& typed) { m_entry.remark = typed; });
  m_remarkField = kit::textField(QStringLiteral("closing_remark"),
                                 {.label = QStringLiteral("Remark"),
                                  .hint = QStringLiteral("Add a remark..."),
                                  .controller = m_remark,
                                  .maxLines = 2},
                                 this);
  column->addWidget(m_remarkField);
  // The message starts hidden, and rebuild() reads its visibility to decide whether to keep it.
  setStockError(false);
  rebuild();
}

// Sets the message and the button's text together, so it serves after a pick as well as in a
// check. A stock that is not in the list, or has no name, leaves "Select stock..." and the look of
// an empty field.
void ClosingItemCard::setStockError(bool failed) {
  m_stockError->setVisible(failed);
  bool chosen = false;
  QString name = QStringLiteral("Select stock...");
  for (const StockModel& stock : m_stocks) {
    if (m_entry.stockId && stock.id == *m_entry.stockId && stock.name) {
      name = *stock.name;
      chosen = true;
    }
  }
  m_stockButton->setText(name);
  m_stockButton->setAccessibleName(QStringLiteral("Stock Item"));
  m_stockButton->setAccessibleDescription(failed ? QStringLiteral("Required") : QString());
  AppTheme::setRole(m_stockButton, QStringLiteral("pickerField"), kit::pickerState(chosen, failed));
}

bool ClosingItemCard::validate() {
  setStockError(!m_entry.stockId);
  bool counts = true;
  // The loop does not stop at the first failure, so every faulty count gets its message. Of three
  // changed counts "5", "" and "x", the last two are marked.
  for (int at = 0; at < m_rows.size(); ++at) {
    showCountError(at, true);
    counts = counts && !m_entry.sources.at(at).countError();
  }
  return m_entry.stockId.has_value() && counts;
}

// Reads the entry and not the visible messages, so the answer does not depend on validate() having
// run before.
std::pair<QWidget*, QWidget*> ClosingItemCard::failingField() const {
  if (!m_entry.stockId) {
    return {m_stockButton, m_stockButton};
  }
  for (int at = 0; at < m_rows.size(); ++at) {
    if (m_entry.sources.at(at).countError()) {
      return {m_rows.at(at).count, m_rows.at(at).widget};
    }
  }
  return {nullptr, nullptr};
}

// validate() passes `checked` as true, refreshRow() as false. A count emptied while typing
// therefore stays silent until the first check. After that check, typing "4" removes the message,
// and emptying the field again stays silent until the next check.
void ClosingItemCard::showCountError(int at, bool checked) {
  const CloseSourceRow& row = m_rows.at(at);
  // Once shown, the message follows the typing until the count can be sent.
  const std::optional<QString> error =
      checked || row.error->isVisible() ? m_entry.sources.at(at).countError() : std::nullopt;
  row.error->setText(error.value_or(QString()));
  row.error->setVisible(error.has_value());
  row.count->setAccessibleDescription(error.value_or(QString()));
}

QCoro::Task<> ClosingItemCard::pickStock() {
  const AwaitGuard guard = m_awaits.guard();
  // Every argument is a named value: GCC 12 may destroy a temporary of a co_await expression twice.
  QList<StockModel> stocks = m_stocks;
  // An empty function is allowed and means that no stock is taken; calling it would throw.
  QSet<qint64> taken = m_takenIds ? m_takenIds() : QSet<qint64>();
  const std::optional<StockModel> picked =
      co_await StockPickerBottomSheet::show(this, std::move(stocks), m_entry.stockId, std::move(taken));
  // The guard comes first, because the entry may not be read once the card is gone. A picker
  // closed without a choice leaves the row as it was.
  if (!guard || !picked) {
    co_return;
  }
  m_entry.stockId = picked->id;
  setStockError(false);
  // The id is stored before the signal, since the form compares it with the stock whose packagings
  // arrive. The redraw follows the signal, since the receiver clears the sources of the old stock.
  Q_EMIT stockChanged(m_entry.index, picked->id);
  rebuild();
}

void ClosingItemCard::rebuild() {
  // The message survives only if it was visible and there is still no stock. The call also renews
  // the name on the button after the list of stocks has changed.
  setStockError(m_stockError->isVisible() && !m_entry.stockId);
  while (QLayoutItem* item = m_detailsLayout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // A layout item does not own its widget, so the two are deleted separately. deleteLater()
      // waits for the event loop, and hiding keeps the old widget from showing among the new ones
      // until then.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  // Cleared with the widgets, so that m_rows keeps no pointer to a control that is about to be
  // deleted.
  m_rows.clear();
  m_details->setVisible(m_entry.stockId.has_value());
  if (!m_entry.stockId) {
    return;
  }
  StockModel stock;
  for (const StockModel& candidate : m_stocks) {
    if (candidate.id == *m_entry.stockId) {
      stock = candidate;
    }
  }
  m_detailsLayout->addWidget(BalanceBreakdown::of(stock).widget(m_details));
  if (!m_entry.sources.isEmpty()) {
    m_detailsLayout->addWidget(
        kit::text(QStringLiteral("Available Items"), 14, QFont::DemiBold, AppTheme::onSurface, m_details));
  }
  for (qsizetype i = 0; i < m_entry.sources.size(); ++i) {
    const CloseSource& source = m_entry.sources.at(i);
    CloseSourceRow row;
    row.widget = new QWidget(m_details);
    row.widget->setObjectName(QStringLiteral("close_source"));
    row.widget->setAttribute(Qt::WA_StyledBackground);
    auto* box = new QVBoxLayout(row.widget);
    box->setContentsMargins(12, 10, 12, 10);
    box->setSpacing(8);
    auto* first = new QHBoxLayout();
    row.title = kit::text(source.label, 14, QFont::Normal, AppTheme::slateText, row.widget);
    first->addWidget(row.title, 1);
    row.remaining = kit::text(QString(), 12, QFont::Normal, AppTheme::slateText, row.widget);
    row.remaining->setObjectName(QStringLiteral("close_source_remaining"));
    first->addWidget(row.remaining);
    box->addLayout(first);
    auto* second = new QHBoxLayout();
    second->addStretch(1);
    row.minus = stepper(AppIcon::Minus, QStringLiteral("Decrease ") + source.label, row.widget);
    second->addWidget(row.minus);
    row.count = new QLineEdit(source.text, row.widget);
    row.count->setObjectName(QStringLiteral("close_source_count"));
    row.count->setFixedWidth(80);
    row.count->setAlignment(Qt::AlignCenter);
    row.count->setFont(AppTheme::font(16, QFont::Bold));
    row.count->setAccessibleName(source.label + QStringLiteral(" remaining"));
    row.count->setEnabled(source.countable);
    // Packages are counted whole, so only digits can be typed. The pattern also accepts an empty
    // text, so the field can be cleared before a new number is entered. Loose amounts have no
    // validator and rely on afterTyping() and countError().
    if (source.packaged()) {
      row.count->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), row.count));
    }
    second->addWidget(row.count);
    row.plus = stepper(AppIcon::Plus, QStringLiteral("Increase ") + source.label, row.widget);
    second->addWidget(row.plus);
    row.word = kit::text(source.countable ? QStringLiteral("Remaining") : QStringLiteral("Unit unknown: not counted"),
                         13, QFont::Normal, AppTheme::slateText, row.widget);
    second->addWidget(row.word);
    second->addStretch(1);
    box->addLayout(second);
    row.error = kit::text(QString(), 12, QFont::Normal, AppTheme::error, row.widget);
    row.error->setObjectName(QStringLiteral("close_source_error"));
    row.error->setAlignment(Qt::AlignCenter);
    // showCountError() takes a visible label as the sign that the row was already checked, so it
    // must start hidden.
    row.error->hide();
    box->addWidget(row.error);
    // The handlers keep the position and not a reference, because both lists may move their
    // elements. Position 2 means the same source in both until the next rebuild.
    const int at = static_cast<int>(i);
    connect(row.plus, &QPushButton::clicked, this, [this, at] {
      m_entry.sources[at].plus();
      // setText() does not emit textEdited, so this does not run through the typing handler below.
      m_rows[at].count->setText(m_entry.sources[at].text);
      refreshRow(at);
    });
    connect(row.minus, &QPushButton::clicked, this, [this, at] {
      m_entry.sources[at].minus();
      m_rows[at].count->setText(m_entry.sources[at].text);
      refreshRow(at);
    });
    connect(row.count, &QLineEdit::textEdited, this, [this, at](const QString& typed) {
      CloseSource& edited = m_entry.sources[at];
      edited.text = edited.afterTyping(typed);
      // setText() moves the cursor to the end, so the field is written only when the text was
      // corrected. With 5 packages on hand, a typed 7 is replaced by the most that may be counted,
      // while a typed 3 is left alone.
      if (edited.text != typed) {
        m_rows[at].count->setText(edited.text);
      }
      refreshRow(at);
    });
    // Stored before refreshRow(), which looks the row up by its position.
    m_rows << row;
    m_detailsLayout->addWidget(row.widget);
    refreshRow(at);
  }
  // Qt's default tab order follows creation, and these counters were made after the remark field
  // below them, so the order is set again after each rebuild.
  a11y::orderTabsAsTree(this);
}

void ClosingItemCard::refreshRow(int at) {
  const CloseSource& source = m_entry.sources.at(at);
  const CloseSourceRow& row = m_rows.at(at);
  // The mark follows the text and not the fact that something was typed: over a first text of "4",
  // typing "3" sets it and typing "4" again takes it away.
  const bool edited = source.edited();
  AppTheme::setRole(row.widget, QStringLiteral("countRow"), edited ? QStringLiteral("edited") : QString());
  AppTheme::setTextColor(row.title, edited ? AppTheme::primary : AppTheme::slateText);
  row.title->setFont(AppTheme::font(14, edited ? QFont::DemiBold : QFont::Normal));
  AppTheme::setTextColor(row.word, edited ? AppTheme::primary : AppTheme::slateText);
  row.word->setFont(AppTheme::font(13, edited ? QFont::DemiBold : QFont::Normal));
  row.remaining->setText(QStringLiteral("Remaining: ") + kit::fixed(source.onHand, 1) + QLatin1Char(' ') +
                         source.unitLabel);
  row.count->setStyleSheet(AppTheme::themed(
      QStringLiteral("QLineEdit { color: %primary%; border: 1px solid %inputBorder%; border-radius: 8px; "
                     "min-height: 34px; background: white; }"
                     "QLineEdit:focus { border: 2px solid %primary%; }")));
  row.minus->setEnabled(source.canMinus());
  row.plus->setEnabled(source.canPlus());
  showCountError(at, false);
}

}  // namespace velto
