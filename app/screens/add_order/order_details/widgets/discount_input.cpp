/*
 * Keeps a discount percentage, a visible rupee amount and the screen's own amount field in step,
 * and shows what they do to the total. Typing in one field passes acceptDiscountEdit, is converted
 * against m_total and written to the others, then validate() sets the error and redraws the
 * summary, and m_onChanged is told. A change from the screen's field comes in through m_external
 * and is not reported back. m_updating marks the widget's own writes, so that they do not return
 * as new input.
 */
#include "screens/add_order/order_details/widgets/discount_input.h"

#include "core/utils/money.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

namespace {

double readDecimal(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok ? value : 0;
}

QString npr(double value) { return QStringLiteral("NPR ") + money::formatAmount(value); }

QLineEdit* styledField(const QString& name, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setAccessibleName(name);
  field->setPlaceholderText(QStringLiteral("0"));
  field->setMinimumHeight(40);
  field->setStyleSheet(AppTheme::themed(
      QStringLiteral("QLineEdit { border: 1px solid %inputBorder%; border-radius: 8px; padding: 0 8px; "
                     "background: white; } QLineEdit:focus { border: 2px solid %primary%; }"
                     "QLineEdit[error=\"true\"] { border: 2px solid %error%; }")));
  return field;
}

}  // namespace

bool acceptDiscountEdit(const QString& newText, double bound) {
  if (newText.isEmpty() || newText == QStringLiteral(".")) {
    return true;
  }
  bool ok = false;
  const double value = newText.toDouble(&ok);
  return ok && value <= bound;
}

QString trimPercent(double value) {
  QString text = QString::number(value, 'f', 2);
  // Matches zeros, with a point before them if there is one, that have no digit after them. In
  // "10.00" the first 0 is followed by digits and stays, ".00" goes; in "12.05" nothing matches.
  static const QRegularExpression trailing(QStringLiteral("([.]*0+)(?!.*\\d)"));
  text.remove(trailing);
  return text.isEmpty() ? QStringLiteral("0") : text;
}

DiscountInput::DiscountInput(QLineEdit* amountField, double total, std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), m_total(total), m_onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("discount_input"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* card = new QWidget(this);
  card->setObjectName(QStringLiteral("discount_summary"));
  card->setAttribute(Qt::WA_StyledBackground, true);
  card->setStyleSheet(
      AppTheme::themed(QStringLiteral("#discount_summary { background: %summaryFill%; border-radius: 10px; }")));
  auto* cardColumn = new QVBoxLayout(card);
  // The label is handed back through the reference to the pointer, so that refreshSummary() can
  // fill it later.
  auto addRow = [card, cardColumn](const QString& caption, QLabel*& value) {
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(caption, card));
    row->addStretch(1);
    value = new QLabel(card);
    row->addWidget(value);
    cardColumn->addLayout(row);
  };
  addRow(QStringLiteral("Subtotal"), m_subtotal);
  addRow(QStringLiteral("Discount"), m_discount);
  addRow(QStringLiteral("Total"), m_totalLabel);
  m_totalLabel->setFont(AppTheme::font(14, QFont::Bold));
  AppTheme::setTextColor(m_totalLabel, AppTheme::primary);
  column->addWidget(card);

  auto* caption = new QLabel(QStringLiteral("Discount"), this);
  caption->setFont(AppTheme::font(13, QFont::DemiBold));
  column->addWidget(caption);
  auto* row = new QHBoxLayout();
  m_percent = styledField(QStringLiteral("Discount percentage"), this);
  m_percent->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d*\\.?\\d*$")), m_percent));
  auto* percentSign = new QLabel(QStringLiteral("%"), this);
  row->addWidget(m_percent, 1);
  row->addWidget(percentSign);
  auto* prefix = new QLabel(QStringLiteral("Rs."), this);
  row->addWidget(prefix);
  m_amount = styledField(QStringLiteral("Discount amount in rupees"), this);
  // Whole rupees only: the amount sent is the amount shown.
  m_amount->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d*$")), m_amount));
  row->addWidget(m_amount, 2);
  column->addLayout(row);
  m_error = new QLabel(this);
  m_error->setFont(AppTheme::font(11));
  AppTheme::setTextColor(m_error, AppTheme::error);
  m_error->hide();
  column->addWidget(m_error);

  // The screen's field holds the value; the visible amount field mirrors it both ways.
  m_amount->setText(amountField->text());
  // textEdited comes from typing, not from setText, so the writes below do not start this handler
  // again. A refused edit is undone from the screen's field, which still holds the last accepted
  // text.
  connect(m_amount, &QLineEdit::textEdited, this, [this, amountField](const QString& text) {
    if (!acceptDiscountEdit(text, m_total)) {
      m_updating = true;
      m_amount->setText(amountField->text());
      m_updating = false;
      return;
    }
    // Without the flag m_external would echo this write. It must be down again before
    // onAmountChanged, which returns at once while it is up.
    m_updating = true;
    amountField->setText(text);
    m_updating = false;
    onAmountChanged(text);
  });
  // The percentage has no second field to restore from, so its last accepted text is kept in this
  // property.
  m_percent->setProperty("lastText", QString());
  connect(m_percent, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!acceptDiscountEdit(text, 100)) {
      m_updating = true;
      m_percent->setText(m_percent->property("lastText").toString());
      m_updating = false;
      return;
    }
    m_percent->setProperty("lastText", text);
    onPercentChanged(text);
  });
  m_external = connect(amountField, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (m_updating) {
      return;
    }
    m_updating = true;
    m_amount->setText(text);
    m_updating = false;
    syncPercentFromAmount();
    validate();
  });
  // Writes of the percentage reach the screen's field through the visible one.
  connect(m_amount, &QLineEdit::textChanged, this, [this] { refreshSummary(); });
  m_screenField = amountField;
  syncPercentFromAmount();
  validate();
  refreshSummary();
}

// Cut here, before the child fields are deleted, so that a late change of the screen's field
// cannot run the handler on them.
DiscountInput::~DiscountInput() { disconnect(m_external); }

QString DiscountInput::errorText() const { return m_error->isVisibleTo(this) ? m_error->text() : QString(); }

// Keeps the amount and recomputes the percentage: 100 off 1000 is 10%, and at a total of 800 it
// becomes 12.5%. A total of 0 or less clears the three fields. m_onChanged is not called.
void DiscountInput::setTotal(double total) {
  if (total == m_total) {
    return;
  }
  m_total = total;
  if (m_total > 0) {
    syncPercentFromAmount();
  } else {
    m_updating = true;
    m_amount->clear();
    m_screenField->clear();
    m_percent->clear();
    m_updating = false;
  }
  validate();
  refreshSummary();
}

void DiscountInput::onAmountChanged(const QString& text) {
  if (m_updating) {
    return;
  }
  const double value = readDecimal(text);
  m_updating = true;
  if (value == 0 && text.isEmpty()) {
    m_percent->clear();
  } else if (m_total > 0) {
    m_percent->setText(trimPercent(value / m_total * 100));
  }
  m_percent->setProperty("lastText", m_percent->text());
  m_updating = false;
  validate();
  if (m_onChanged) {
    m_onChanged();
  }
}

// Writes a whole amount and leaves the typed percentage alone: 12.5% of 999 is 124.875, so 125 is
// written. An empty percentage empties the amount, while "." reads as 0 and writes "0".
void DiscountInput::onPercentChanged(const QString& text) {
  if (m_updating) {
    return;
  }
  const double percent = readDecimal(text);
  m_updating = true;
  if (percent == 0 && text.isEmpty()) {
    m_amount->clear();
    m_screenField->clear();
  } else if (m_total > 0) {
    m_amount->setText(QString::number(std::llround(percent / 100 * m_total)));
    m_screenField->setText(m_amount->text());
  }
  m_updating = false;
  validate();
  if (m_onChanged) {
    m_onChanged();
  }
}

// An amount of "0", or a total that is not above 0, leaves the percentage text as it was; an empty
// amount clears it.
void DiscountInput::syncPercentFromAmount() {
  const double amount = readDecimal(m_amount->text());
  m_updating = true;
  if (m_total > 0 && amount > 0) {
    m_percent->setText(trimPercent(amount / m_total * 100));
  } else if (amount == 0 && m_amount->text().isEmpty()) {
    m_percent->clear();
  }
  m_percent->setProperty("lastText", m_percent->text());
  m_updating = false;
}

void DiscountInput::validate() {
  const double amount = readDecimal(m_amount->text());
  const bool over = amount > m_total;
  m_error->setText(over ? QStringLiteral("Discount cannot exceed total amount (NPR ") + money::formatAmount(m_total) +
                              QStringLiteral(")")
                        : QString());
  m_error->setVisible(over);
  m_amount->setProperty("error", over);
  // A style sheet rule on a property is not evaluated again when the property changes; polishing
  // anew brings the red border in or out.
  m_amount->style()->unpolish(m_amount);
  m_amount->style()->polish(m_amount);
  refreshSummary();
}

// The total stops at 0: a discount of 1500 on 1200 shows 0, not -300.
void DiscountInput::refreshSummary() {
  const double amount = readDecimal(m_amount->text());
  m_subtotal->setText(npr(m_total));
  m_discount->setText(npr(amount));
  AppTheme::setTextColor(m_discount, amount > 0 ? AppTheme::error : AppTheme::onSurface);
  m_totalLabel->setText(npr(std::max(0.0, m_total - amount)));
}

}  // namespace velto
