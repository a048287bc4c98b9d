/*
 * Lays the card out once in the constructor; after that only the value label changes. The full
 * value stays in m_value while the label holds a copy cut to its present width, so a new value and
 * a resize both end in refreshValue().
 */
#include "screens/finance_screen/finance_overview_card.h"

#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/kit_text.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

FinanceOverviewCard::FinanceOverviewCard(QString title, QString value, QPixmap icon, QColor accent, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_value(std::move(value)) {
  setObjectName(QStringLiteral("finance_card"));
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", QStringLiteral("card"));
  setMinimumHeight(84);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 14, 16, 14);
  row->setSpacing(14);
  auto* square = new QLabel(this);
  square->setFixedSize(48, 48);
  square->setAlignment(Qt::AlignCenter);
  square->setPixmap(icon);
  square->setStyleSheet(AppTheme::themed(QStringLiteral("background: %1; border-radius: 10px;"))
                            .arg(AppTheme::withOpacity(accent, 0.1).name(QColor::HexArgb)));
  a11y::setPicture(square);
  row->addWidget(square);
  auto* column = new QVBoxLayout();
  column->setSpacing(4);
  QLabel* heading = kit::text(m_title, 13, QFont::Normal, AppTheme::mutedText, this);
  column->addWidget(heading);
  m_valueLabel = kit::text(m_value, 20, QFont::Bold, AppTheme::onSurface, this);
  m_valueLabel->setObjectName(QStringLiteral("finance_card_value"));
  // Without a set minimum, the label's own text would keep a long value from shrinking; with 40
  // the layout may squeeze it and the ellipsis takes over.
  m_valueLabel->setMinimumWidth(40);
  column->addWidget(m_valueLabel);
  row->addLayout(column, 1);
  refreshValue();
}

void FinanceOverviewCard::setValue(const QString& value) {
  if (value == m_value) {
    return;
  }
  m_value = value;
  refreshValue();
}

void FinanceOverviewCard::resizeEvent(QResizeEvent* event) {
  // The layout has already placed the label when this handler runs, so refreshValue() measures the
  // new width.
  QWidget::resizeEvent(event);
  refreshValue();
}

void FinanceOverviewCard::refreshValue() {
  const int room = std::max(40, m_valueLabel->width());
  // Cut from m_value, not from the label's text, so a card that widens again gets its lost
  // characters back.
  m_valueLabel->setText(QFontMetrics(m_valueLabel->font()).elidedText(m_value, Qt::ElideRight, room));
  // The whole value, as assistive technology reads it, with its title.
  m_valueLabel->setAccessibleName(m_title + QStringLiteral(": ") + m_value);
}

}  // namespace velto
