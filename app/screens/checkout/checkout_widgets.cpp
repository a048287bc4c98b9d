/*
 * Draws the checkout's building blocks: an icon button, section header, indicator chip, summary
 * card, buyer inputs and payment tiles. Values come in through setters, which store them and then
 * update child labels or request a repaint. User input goes out through the callbacks given to the
 * buyer and payment sections, so neither needs to know its listener. The summary card has no rows
 * until its first setSummary, and the chip has no label or colour until its first set. Amounts in
 * the card go through one formatter, which keeps their text uniform.
 */
#include "screens/checkout/checkout_widgets.h"
#include "widgets/kit_text.h"

#include "core/utils/money.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace velto {

namespace {

const QColor kCardBorder = AppTheme::divider;
const QColor kAmberText = AppTheme::onWarningNotice;

}  // namespace

namespace checkout_ui {

// The sign is dropped on purpose of display: -50 and 50 give the same text, so the caption beside
// the amount has to tell a deduction from a charge.
QString npr(double amount) { return QStringLiteral("NPR ") + money::formatAmount(std::abs(amount)); }

}  // namespace checkout_ui

// ---------------------------------------------------------------------------------------------

CheckoutIconButton::CheckoutIconButton(AppIcon icon, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(accessibleName);
  setToolTip(accessibleName);
  a11y::describe(this, QAccessible::PushButton);
  a11y::activateOnEnter(this);
}

void CheckoutIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (underMouse() || isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::lightGreyFill);
    p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
  }
  // The fixed offset of 8 centres the 24 px icon in a 40 × 40 button; another button size needs
  // another offset. It is painted after the disc so that the disc lies behind it.
  AppIcons::paint(p, m_icon, QRectF(8, 8, 24, 24), AppTheme::onSurface);
  if (hasFocus()) {
    a11y::paintFocusRing(p, rect(), height() / 2.0);
  }
}

// ---------------------------------------------------------------------------------------------

CheckoutSectionHeader::CheckoutSectionHeader(AppIcon icon, const QString& title, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 8, 0, 4);
  row->setSpacing(8);
  row->addWidget(AppIcons::label(icon, 18, AppTheme::primary, this));
  // Created empty because setTitle, at the end of the constructor, fills it; that keeps the
  // upper-casing in one place.
  m_label = kit::text(QString(), 13, QFont::Bold, AppTheme::mutedText, this);
  QFont font = m_label->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  m_label->setFont(font);
  row->addWidget(m_label);
  row->addStretch(1);
  setTitle(title);
}

void CheckoutSectionHeader::setTitle(const QString& title) {
  m_title = title;
  m_label->setText(title.toUpper());
  // The accessible name keeps the original case, so assistive tools get the title as given and not
  // the capitals.
  m_label->setAccessibleName(title);
}

// ---------------------------------------------------------------------------------------------

CheckoutIndicator::CheckoutIndicator(QWidget* parent) : QWidget(parent) {
  a11y::describe(this, QAccessible::StaticText);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The width depends on the label and the size policy is fixed, so updateGeometry has to tell the
// layout to ask for the size again; update alone would repaint the new label in the old width.
void CheckoutIndicator::set(AppIcon icon, const QString& label, const QColor& color) {
  m_icon = icon;
  m_label = label;
  m_color = color;
  setAccessibleName(label);
  a11y::nameChanged(this);
  updateGeometry();
  update();
}

// Adds up what paintEvent draws: 12 left margin, 18 icon, 8 gap, the text, 14 right margin. A
// label 60 px wide gives 112 × 34. The font must stay the same as in paintEvent, or the text no
// longer fits its chip.
QSize CheckoutIndicator::sizeHint() const {
  const QFontMetrics metrics(AppTheme::font(13, QFont::DemiBold));
  return {12 + 18 + 8 + metrics.horizontalAdvance(m_label) + 14, 34};
}

void CheckoutIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(AppTheme::withOpacity(m_color, 0.45), 1));
  p.setBrush(AppTheme::withOpacity(m_color, 0.12));
  // A radius of 17 is half the hinted height of 34, which makes the ends fully round.
  p.drawRoundedRect(box, 17, 17);
  AppIcons::paint(p, m_icon, QRectF(12, (height() - 18) / 2.0, 18, 18), m_color);
  p.setFont(AppTheme::font(13, QFont::DemiBold));
  p.setPen(m_color.darker(125));
  // The text starts at 38, which is the 12 + 18 + 8 of sizeHint; change both together.
  p.drawText(QRectF(38, 0, width() - 38, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

// ---------------------------------------------------------------------------------------------

CheckoutSummaryCard::CheckoutSummaryCard(QWidget* parent) : QWidget(parent) {
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(20, 16, 20, 16);
  m_column->setSpacing(10);
  setAccessibleName(QStringLiteral("Order Summary"));
}

void CheckoutSummaryCard::setSummary(const BillSummaryViewModel& summary) {
  // An unchanged summary keeps its rows. The empty check lets the first call through even when the
  // summary equals the default-constructed one, so the Subtotal row still gets built.
  if (!m_rows.isEmpty() && summary == m_summary) {
    return;
  }
  m_summary = summary;
  for (const auto& [label, amount] : m_rows) {
    // Both labels are children of one row widget, so deleting that parent removes the pair.
    // Deletion waits for the event loop, while the list is cleared right after so that no pointer
    // to an old label stays in it.
    label->parentWidget()->deleteLater();
  }
  m_rows.clear();
  const auto addRow = [this](const QString& caption, double value, bool red) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = kit::text(caption, 14, QFont::Normal, AppTheme::mutedText, row);
    auto* amount = kit::text(checkout_ui::npr(value), 14, red ? QFont::Bold : QFont::DemiBold,
                             red ? kCheckoutRed : AppTheme::onSurface, row);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The accessible name joins caption and amount, so the figure makes sense when read out
    // without its neighbour.
    amount->setAccessibleName(caption + QStringLiteral(": ") + amount->text());
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(amount);
    m_column->addWidget(row);
    m_rows.append(qMakePair(label, amount));
  };
  addRow(QStringLiteral("Subtotal"), summary.subtotal, false);
  if (summary.discountAmount > 0) {
    addRow(QStringLiteral("Discount"), summary.discountAmount, true);
  }
  // A rate of 0 leaves out both the taxable amount and the VAT row, even if the summary carries
  // values for them.
  if (summary.taxRate > 0) {
    addRow(QStringLiteral("Taxable Amount"), summary.taxableAmount, false);
    // The rate as a real number with its decimal part: 13 reads "13.0".
    QString rate = QString::number(summary.taxRate, 'g', 15);
    // Fifteen significant digits hide binary rounding noise. 13 comes out as "13" and becomes
    // "13.0", 12.5 already has its point and stays, and a number in exponent form is left alone
    // because a suffix would garble it.
    if (!rate.contains(QLatin1Char('.')) && !rate.contains(QLatin1Char('e'))) {
      rate += QStringLiteral(".0");
    }
    addRow(QStringLiteral("VAT (%1%)").arg(rate), summary.taxAmount, false);
  }
}

// Reads the texts back from the labels, so the result is what is displayed, including the
// formatted amounts and the rate inside the VAT caption.
QList<QPair<QString, QString>> CheckoutSummaryCard::rows() const {
  QList<QPair<QString, QString>> rows;
  for (const auto& [label, amount] : m_rows) {
    rows.append(qMakePair(label->text(), amount->text()));
  }
  return rows;
}

void CheckoutSummaryCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kCardBorder, 1));
  p.setBrush(AppTheme::groupFill);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// ---------------------------------------------------------------------------------------------

CheckoutInput::CheckoutInput(AppIcon icon, const QString& hint, int maxLength, QWidget* parent) : QWidget(parent) {
  setFixedHeight(48);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 0, 12, 0);
  row->setSpacing(10);
  row->addWidget(AppIcons::label(icon, 20, AppTheme::mutedText, this));
  m_edit = new QLineEdit(this);
  m_edit->setPlaceholderText(hint);
  m_edit->setAccessibleName(hint);
  m_edit->setFrame(false);
  m_edit->setFont(AppTheme::font(14));
  // The line edit gives up its own frame and fill because paintEvent draws them around the icon
  // and the text together.
  m_edit->setStyleSheet(AppTheme::themed(QStringLiteral("QLineEdit { background: transparent; border: none; }")));
  // A limit of 0 or less leaves the line edit's default length in place.
  if (maxLength > 0) {
    m_edit->setMaxLength(maxLength);
  }
  m_edit->installEventFilter(this);
  row->addWidget(m_edit, 1);
  // Focus given to this widget lands in the line edit. The outline therefore can't rely on this
  // widget's own focus events and follows the line edit's through the event filter.
  setFocusProxy(m_edit);
}

QString CheckoutInput::text() const { return m_edit->text(); }

bool CheckoutInput::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    m_focused = event->type() == QEvent::FocusIn;
    update();
  }
  // The event is observed and passed on; returning true here would keep the line edit from
  // handling its own focus change.
  return QWidget::eventFilter(watched, event);
}

void CheckoutInput::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Focus shows as a 2 px accent outline.
  p.setPen(m_focused ? QPen(AppTheme::primary, 2) : QPen(AppTheme::inputBorder, 1));
  p.setBrush(Qt::white);
  // Half the pen width, so the 1 px and the 2 px outline both stay inside the widget and are not
  // clipped.
  const qreal inset = m_focused ? 1.0 : 0.5;
  p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), AppTheme::inputRadius,
                    AppTheme::inputRadius);
}

// ---------------------------------------------------------------------------------------------

CheckoutBuyerInfoSection::CheckoutBuyerInfoSection(QWidget* parent, std::function<void()> onChanged) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  m_notice = new QWidget(this);
  // The stylesheet below selects by this name, which keeps the fill and border off the icon and
  // text inside the notice. Rename both together.
  m_notice->setObjectName(QStringLiteral("checkout_buyer_notice"));
  m_notice->setAttribute(Qt::WA_StyledBackground);
  m_notice->setStyleSheet(
      AppTheme::themed(QStringLiteral("#checkout_buyer_notice { background: %pendingContainer%; border: 1px solid "
                                      "%warningBorder%; border-radius: 10px; }")));
  auto* noticeRow = new QHBoxLayout(m_notice);
  noticeRow->setContentsMargins(12, 10, 12, 10);
  noticeRow->setSpacing(10);
  noticeRow->addWidget(AppIcons::label(AppIcon::WarningOutline, 20, AppTheme::warning, m_notice), 0, Qt::AlignTop);
  auto* noticeText = kit::text(kRequiredNotice, 13, QFont::Medium, kAmberText, m_notice);
  noticeText->setWordWrap(true);
  noticeText->setAccessibleName(kRequiredNotice);
  noticeRow->addWidget(noticeText, 1);
  m_notice->hide();
  column->addWidget(m_notice);

  // Creation order is also the default tab order: name, PAN, phone, address, matching the grid
  // read row by row. A length of 0 means no limit of our own.
  m_name = new CheckoutInput(AppIcon::Person, QStringLiteral("Buyer Name"), 0, this);
  m_pan = new CheckoutInput(AppIcon::Pan, QStringLiteral("Buyer PAN"), 9, this);
  m_phone = new CheckoutInput(AppIcon::Phone, QStringLiteral("Phone"), 10, this);
  m_address = new CheckoutInput(AppIcon::Location, QStringLiteral("Address"), 0, this);
  // Input method hints only steer on-screen keyboards; the validator below does the filtering. Its
  // pattern also accepts an empty or shorter text.
  m_pan->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
  // A PAN is digits only: nothing else can be typed or pasted.
  m_pan->lineEdit()->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), m_pan->lineEdit()));
  m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  // Two inputs a row keep the payment methods and the total in view at 1280 × 720.
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(10);
  grid->addWidget(m_name, 0, 0);
  grid->addWidget(m_pan, 0, 1);
  grid->addWidget(m_phone, 1, 0);
  grid->addWidget(m_address, 1, 1);
  column->addLayout(grid);
  for (CheckoutInput* input : {m_name, m_pan, m_phone, m_address}) {
    // textChanged also fires when code sets the text, not just on typing. The callback gets no
    // arguments, so the listener reads the current values from the inputs. Calling an empty
    // std::function would throw, hence the check.
    connect(input->lineEdit(), &QLineEdit::textChanged, this, [onChanged] {
      if (onChanged) {
        onChanged();
      }
    });
  }
}

// Switches only the flag and the notice; the inputs accept the same text either way.
void CheckoutBuyerInfoSection::setRequired(bool required) {
  m_required = required;
  m_notice->setVisible(required);
}

// ---------------------------------------------------------------------------------------------

CheckoutPaymentTile::CheckoutPaymentTile(const QString& label, AppIcon icon, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_animation(new QVariantAnimation(this)) {
  // The text is more than a caption: the payment section finds and selects tiles by comparing it.
  setText(label);
  setAccessibleName(label);
  setFocusPolicy(Qt::StrongFocus);
  a11y::describe(this, QAccessible::RadioButton);
  a11y::activateOnEnter(this);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(72);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_animation->setDuration(200);
  connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    m_fill = value.toReal();
    update();
  });
}

// Restarts from the current fill, so a change in mid-animation doesn't jump: a tile deselected at
// 0.6 fades from 0.6 to 0. The early return keeps an unchanged tile from animating again.
void CheckoutPaymentTile::setSelected(bool selected) {
  if (selected == m_selected) {
    return;
  }
  m_selected = selected;
  a11y::setSelected(this, selected);
  m_animation->stop();
  m_animation->setStartValue(m_fill);
  m_animation->setEndValue(selected ? 1.0 : 0.0);
  m_animation->start();
}

void CheckoutPaymentTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The uneven inset leaves room outside the box for the shadow, shifted 3 px down, and for the
  // focus ring, 3 px out on each side.
  const QRectF box = QRectF(rect()).adjusted(4, 3, -4, -7);
  if (m_fill > 0) {
    // The selected tile's shadow.
    QColor shadow = AppTheme::primary;
    shadow.setAlphaF(0.22 * m_fill);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawRoundedRect(box.translated(0, 3), 12, 12);
  }
  // Blends each channel from white to the accent by 1 - (1 - c) × fill. With c = 0.2, a fill of 0
  // gives 1, 0.5 gives 0.6 and 1 gives 0.2.
  const QColor fill =
      QColor::fromRgbF(1 - (1 - AppTheme::primary.redF()) * m_fill, 1 - (1 - AppTheme::primary.greenF()) * m_fill,
                       1 - (1 - AppTheme::primary.blueF()) * m_fill);
  p.setPen(QPen(m_fill > 0.5 ? AppTheme::primary : AppTheme::inputBorder, 1));
  p.setBrush(fill);
  p.drawRoundedRect(box, 12, 12);
  // Border and ink switch at the halfway point instead of blending, so the text is dark on the
  // lighter half of the fade and white on the stronger half.
  const QColor ink = m_fill > 0.5 ? Qt::white : AppTheme::onSurface;
  AppIcons::paint(p, m_icon, QRectF(box.center().x() - 11, box.top() + 9, 22, 22), ink);
  p.setPen(ink);
  p.setFont(AppTheme::font(13, QFont::DemiBold));
  p.drawText(QRectF(box.left(), box.top() + 34, box.width(), 22), Qt::AlignCenter, text());
  if (hasFocus()) {
    a11y::paintFocusRing(p, box.adjusted(-3, -3, 3, 3), 14);
  }
}

CheckoutPaymentSection::CheckoutPaymentSection(QWidget* parent, std::function<void(const QString&)> onChosen)
    : QWidget(parent), m_selected(kMethods.first()) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // Matched to kMethods by index, so a new method needs its icon at the same position; a shorter
  // array would be read past its end.
  const AppIcon icons[] = {AppIcon::Cash, AppIcon::Card, AppIcon::Bank};
  for (int i = 0; i < kMethods.size(); ++i) {
    auto* tile = new CheckoutPaymentTile(kMethods[i], icons[i], this);
    tile->setObjectName(QStringLiteral("checkout_payment_") + kMethods[i]);
    row->addWidget(tile, 1);
    m_tiles.append(tile);
    const QString label = kMethods[i];
    connect(tile, &QAbstractButton::clicked, this, [this, label, onChosen] {
      // The selection is updated before the callback, so a listener that asks for selected()
      // already gets the new label.
      setSelected(label);
      if (onChosen) {
        onChosen(label);
      }
    });
  }
  // The first method starts out selected without a callback, since only clicks report; a listener
  // has to know this default by itself.
  setSelected(m_selected);
  m_tiles.first()->setSelected(true);
}

// A label that matches no tile is still stored and leaves every tile deselected.
void CheckoutPaymentSection::setSelected(const QString& label) {
  m_selected = label;
  for (CheckoutPaymentTile* tile : m_tiles) {
    tile->setSelected(tile->text() == label);
  }
}

// The match is exact and case-sensitive; an unknown label gives null, which the caller has to
// check.
CheckoutPaymentTile* CheckoutPaymentSection::tile(const QString& label) const {
  for (CheckoutPaymentTile* tile : m_tiles) {
    if (tile->text() == label) {
      return tile;
    }
  }
  return nullptr;
}

}  // namespace velto
