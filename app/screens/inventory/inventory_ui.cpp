/*
 * Turns stored numbers and timestamps into display text, parses typed decimals, and builds the
 * widgets that inventory screens are put together from. The text helpers keep no state and take
 * `now` as an argument, so a caller can use one moment for a whole list. The larger builders use
 * the smaller ones: batchFormPages calls titleBar, emptyState, textButton, filledButton and
 * scrollArea, and hands back plain pointers to widgets owned by their Qt parents. ChoiceField does
 * hold state; its m_filling flag keeps changes made through its own setters from reaching its
 * signal.
 */
#include "screens/inventory/inventory_ui.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/date_format.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velto::inventory_ui {

// Rounds on the digits as text, because scaling by a power of ten would itself round. The value is
// printed with 80 decimals, cut after `decimals` of them, and the next digit decides the carry.
// fixed(0.125, 2) keeps "012", sees a 5 and gives "0.13"; fixed(1.005, 2) gives "1.00", as the
// stored double lies just under 1.005. `decimals` must stay below 80, since the digit after the
// last kept one is read.
QString fixed(double value, int decimals) {
  if (!std::isfinite(value)) {
    return QString::number(value);
  }
  decimals = qMax(0, decimals);
  // The exact decimal expansion of the double (glibc prints every digit asked for exactly), so a
  // halfway case is judged on the value as stored.
  char buffer[512];
  // The largest double has 309 digits before the point; with the point, 80 decimals and the
  // terminator that makes 391 bytes, which fits the buffer. The sign is dropped here and put back
  // at the end.
  std::snprintf(buffer, sizeof buffer, "%.80f", std::fabs(value));
  const QByteArray exact(buffer);
  const qsizetype point = exact.indexOf('.');
  QByteArray digits = exact.left(point) + exact.mid(point + 1, decimals);
  if (exact.at(point + 1 + decimals) >= '5') {
    // Carries leftwards through the nines: 9.999 at two decimals holds "999", becomes "000", gets
    // a 1 in front and reads "10.00".
    qsizetype at = digits.size() - 1;
    while (at >= 0 && digits[at] == '9') {
      digits[at] = '0';
      --at;
    }
    if (at < 0) {
      digits.prepend('1');
    } else {
      digits[at] = static_cast<char>(digits[at] + 1);
    }
  }
  // Counted from the right, because a carry may have made the digits one longer.
  QString whole = QString::fromLatin1(digits.left(digits.size() - decimals));
  while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) {
    whole.remove(0, 1);
  }
  QString result = whole;
  if (decimals > 0) {
    result += QLatin1Char('.') + QString::fromLatin1(digits.right(decimals));
  }
  // Tested after rounding, so -0.004 at two decimals prints "0.00" and not "-0.00".
  const bool zero = std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c == '0'; });
  return std::signbit(value) && !zero ? QLatin1Char('-') + result : result;
}

// Wholeness is judged before rounding: 3 gives "3", but 2.999 gives "3.00".
QString wholeOrTwo(double value) { return fixed(value, value == std::floor(value) ? 0 : 2); }

QString plainNumber(double value) {
  QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
  if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
    text += QStringLiteral(".0");
  }
  return text;
}

std::optional<double> parseDecimal(const QString& text) {
  static const QRegularExpression decimal(QStringLiteral(R"(^\s*[-+]?(\d+\.?\d*|\.\d+)\s*$)"));
  if (!decimal.match(text).hasMatch()) {
    return std::nullopt;
  }
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

QString shortRelativeDate(const QString& text, const QDateTime& now) {
  if (text.isEmpty()) {
    return {};
  }
  const QDateTime moment = parseIsoDateTime(text);
  if (!moment.isValid()) {
    return text;
  }
  // Counts full 24-hour spans, not calendar days: 23:00 last night is still "Today" at 09:00, and
  // 30 hours ago is "Yesterday" (108000 / 86400 = 1).
  const qint64 days = moment.secsTo(now) / 86400;
  if (days == 0) {
    return QStringLiteral("Today");
  }
  if (days == 1) {
    return QStringLiteral("Yesterday");
  }
  if (days < 7) {
    return QString::number(days) + QStringLiteral(" days ago");
  }
  return QLocale(QLocale::English).toString(moment.toLocalTime().date(), QStringLiteral("d MMM"));
}

QString lastUpdatedText(const std::optional<QString>& updatedAt, const QDateTime& now) {
  const QString unknown = QStringLiteral("Last updated unknown");
  if (!updatedAt || updatedAt->isEmpty()) {
    return unknown;
  }
  const QDateTime moment = parseIsoDateTime(*updatedAt);
  if (!moment.isValid()) {
    return unknown;
  }
  // Each division drops its remainder: 59 seconds give 0 minutes, 125 minutes give 2 hours, and
  // 1500 minutes (25 hours) give 1 day.
  const qint64 minutes = moment.secsTo(now) / 60;
  if (minutes < 60) {
    return QStringLiteral("Last updated %1 minutes ago").arg(minutes);
  }
  if (minutes / 60 < 24) {
    return QStringLiteral("Last updated %1 hours ago").arg(minutes / 60);
  }
  return QStringLiteral("Last updated %1 days ago").arg(minutes / (60 * 24));
}

QString dayHeader(const QDateTime& date, const QDateTime& now) {
  // Compares local calendar dates, unlike shortRelativeDate: 23:50 seen at 00:10 is already
  // "Yesterday". A date after today gives a negative count and falls through to the written date.
  const qint64 days = date.toLocalTime().date().daysTo(now.toLocalTime().date());
  if (days == 0) {
    return QStringLiteral("Today");
  }
  if (days == 1) {
    return QStringLiteral("Yesterday");
  }
  return QLocale(QLocale::English).toString(date.toLocalTime().date(), QStringLiteral("d MMMM yyyy"));
}

QString relativeTime(const QDateTime& date, const QDateTime& now) {
  const qint64 elapsedMs = date.msecsTo(now);
  const qint64 days = elapsedMs / 86'400'000;
  const qint64 hours = elapsedMs / 3'600'000;
  const qint64 minutes = elapsedMs / 60'000;
  // Ninety minutes give "1 hours ago"; 45 fail this test with 0 hours and give "45 mins ago"
  // below. Less than a minute, a full day or more, and times ahead of `now` fall through to the
  // clock time.
  if (days == 0 && hours >= 1 && hours <= 23) {
    return QStringLiteral("%1 hours ago").arg(hours);
  }
  if (days == 0 && minutes >= 1 && minutes <= 59) {
    return QStringLiteral("%1 mins ago").arg(minutes);
  }
  return date.toLocalTime().toString(QStringLiteral("HH:mm"));
}

std::optional<qint64> currentBranchId(Providers& providers) {
  const BranchState state = providers.read<BranchBloc>().state();
  if (const auto* loaded = std::get_if<BranchLoaded>(&state); loaded && loaded->selectedBranch) {
    return loaded->selectedBranch->id;
  }
  return std::nullopt;
}

QString pickerState(bool chosen, bool failed) {
  QStringList words;
  if (!chosen) {
    words << QStringLiteral("empty");
  }
  if (failed) {
    words << QStringLiteral("error");
  }
  return words.join(QLatin1Char(' '));
}

QWidget* divider(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  line->setAttribute(Qt::WA_StyledBackground);
  AppTheme::setRole(line, QStringLiteral("divider"));
  return line;
}

QWidget* accentDivider(QWidget* parent) {
  QWidget* line = divider(parent);
  AppTheme::setRole(line, QStringLiteral("divider"), QStringLiteral("accent"));
  return line;
}

QPushButton* textButton(const QString& label, const QColor& color, QWidget* parent, const QPixmap& icon) {
  auto* button = new QPushButton(parent);
  a11y::setLiteralText(button, label);
  button->setAccessibleName(label);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setFont(AppTheme::font(14, QFont::DemiBold));
  if (!icon.isNull()) {
    button->setIcon(QIcon(icon));
    // The logical size: a 36 px pixmap with a pixel ratio of 2 gives 18, so the icon is not fitted
    // to the style's default size.
    button->setIconSize(icon.deviceIndependentSize().toSize());
  }
  // arg() fills in the two colours first, then themed() the named tokens. HexArgb keeps the alpha
  // of the hover wash (24 of 255, about 9%), which plain name() leaves out.
  button->setStyleSheet(AppTheme::themed(
      QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 6px 8px; "
                     "border-radius: 8px; }"
                     "QPushButton:hover { background: %2; }"
                     "QPushButton:focus { border: 2px solid %1; }"
                     "QPushButton:disabled { color: %disabledText%; }")
          .arg(color.name(), AppTheme::withOpacity(color, 24 / 255.0).name(QColor::HexArgb))));
  a11y::activateOnEnter(button);
  return button;
}

QPushButton* filledButton(const QString& label, QWidget* parent, const QPixmap& icon) {
  auto* button = new QPushButton(parent);
  a11y::setLiteralText(button, label);
  button->setAccessibleName(label);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setFont(AppTheme::font(16, QFont::DemiBold));
  button->setMinimumHeight(48);
  if (!icon.isNull()) {
    button->setIcon(QIcon(icon));
    button->setIconSize(icon.deviceIndependentSize().toSize());
  }
  button->setStyleSheet(
      AppTheme::themed(QStringLiteral("QPushButton { color: white; background: %primary%; border: none; border-radius: "
                                      "12px; padding: 0 20px; }"
                                      "QPushButton:focus { border: 3px solid %onSelectedFill%; }"
                                      "QPushButton:disabled { background: %disabledFill%; color: %disabledText%; }")));
  a11y::activateOnEnter(button);
  return button;
}

void paintBackground(QWidget* widget, const QColor& color) {
  // Without auto-fill a child widget lets its parent show through, and the palette colour set
  // below would not be seen.
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
}

QLabel* glyphLabel(AppIcon mark, int size, const QColor& color, QWidget* parent) {
  QLabel* label = AppIcons::label(mark, size, color, parent);
  a11y::setPicture(label);
  return label;
}

// With a null `popWith` there is no back button, onBack stays empty and the title starts 16 px in.
// With a context the left margin drops to 8, as the 40 px button brings space of its own around
// its 22 px icon.
TitleBar titleBar(const QString& title, AppContext* popWith, QWidget* parent) {
  kit::TitleBarLook look;
  look.name = QStringLiteral("inventory_title_bar");
  look.titleName = QStringLiteral("inventory_title");
  look.margins = QMargins(popWith ? 8 : 16, 8, 16, 8);
  look.titleFont = AppTheme::font(20, QFont::Bold);
  look.titleColor = AppTheme::onSurface;
  look.fill = Qt::white;
  look.divider = true;
  QPushButton* back = nullptr;
  std::function<void()> onBack;
  if (popWith) {
    back = new QPushButton();
    back->setObjectName(QStringLiteral("inventory_back"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setToolTip(QStringLiteral("Back"));
    back->setIcon(QIcon(AppIcons::pixmap(AppIcon::ArrowBack, 22, AppTheme::onSurface)));
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(40, 40);
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(
        AppTheme::themed(QStringLiteral("QPushButton { border: none; border-radius: 20px; background: transparent; }"
                                        "QPushButton:hover { background: %hoverFill%; }"
                                        "QPushButton:focus { border: 2px solid %primary%; }")));
    a11y::activateOnEnter(back);
    // The callback keeps a pointer to the router, so the router has to outlive the bar.
    Navigator* router = &popWith->router;
    onBack = [router] { router->pop(); };
  }
  return kit::titleBar(title, look, back, std::move(onBack), parent);
}

// setWidget makes the area the owner of `content`, which is then deleted with it. NoFocus keeps
// Tab from stopping at the area itself; the controls inside still take focus.
QScrollArea* scrollArea(QWidget* content, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidget(content);
  area->setFocusPolicy(Qt::NoFocus);
  area->viewport()->setAutoFillBackground(false);
  return area;
}

// The returned `button` is null when `buttonText` is empty, so a caller must check it before use.
EmptyState emptyState(const QString& title, const QString& line, const QString& buttonText,
                      std::function<void()> onPressed, QWidget* parent) {
  EmptyState state;
  state.widget = new QWidget(parent);
  state.widget->setObjectName(QStringLiteral("inventory_empty_state"));
  auto* column = new QVBoxLayout(state.widget);
  column->setContentsMargins(16, 32, 16, 32);
  column->setSpacing(12);
  column->setAlignment(Qt::AlignCenter);
  auto* circle = new QLabel(state.widget);
  circle->setFixedSize(72, 72);
  circle->setAlignment(Qt::AlignCenter);
  circle->setPixmap(AppIcons::pixmap(AppIcon::Box, 36, AppTheme::statusNeutral));
  circle->setStyleSheet(AppTheme::themed(QStringLiteral("background: %hoverFill%; border-radius: 36px;")));
  a11y::setPicture(circle);
  column->addWidget(circle, 0, Qt::AlignHCenter);
  QLabel* heading = kit::text(title, 16, QFont::DemiBold, AppTheme::onSurface, state.widget);
  column->addWidget(heading, 0, Qt::AlignHCenter);
  QLabel* sentence = kit::text(line, 14, QFont::Normal, kGrey, state.widget);
  sentence->setAlignment(Qt::AlignCenter);
  sentence->setWordWrap(true);
  column->addWidget(sentence, 0, Qt::AlignHCenter);
  if (!buttonText.isEmpty()) {
    state.button = filledButton(buttonText, state.widget, AppIcons::pixmap(AppIcon::Plus, 18, Qt::white));
    state.button->setObjectName(QStringLiteral("inventory_empty_action"));
    // Calling an empty std::function throws, so one is not connected; the button is still built
    // and the caller can connect it later. With state.widget as the context, the connection ends
    // when that widget goes.
    if (onPressed) {
      QObject::connect(state.button, &QPushButton::clicked, state.widget, std::move(onPressed));
    }
    column->addSpacing(8);
    column->addWidget(state.button, 0, Qt::AlignHCenter);
  }
  return state;
}

namespace {

// The choice field's drop-down: its mark is the kit's chevron, drawn as the drawer draws its own.
class InventoryChoiceBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The base class draws first so that the chevron lands on top. In a box of 200 by 44 the mark
    // starts at x 168, y 12, leaving 12 px to the right edge.
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF mark(width() - 12 - 20, (height() - 20) / 2.0, 20, 20);
    AppIcons::paint(painter, AppIcon::ChevronDown, mark, isEnabled() ? AppTheme::mutedText : kLightGrey);
  }
};

}  // namespace

ChoiceField::ChoiceField(const QString& label, const QString& hint, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  // Without a label the caller shows its own above the field.
  QLabel* title = label.isEmpty() ? nullptr : kit::text(label, 13, QFont::Medium, AppTheme::onSurface, this);
  if (title) {
    column->addWidget(title);
  }
  m_combo = new InventoryChoiceBox(this);
  m_combo->setObjectName(QStringLiteral("choice_combo"));
  m_combo->setPlaceholderText(hint);
  m_combo->setFont(AppTheme::font(14));
  m_combo->setMinimumHeight(44);
  m_combo->setFocusPolicy(Qt::StrongFocus);
  m_combo->setAccessibleName(label);
  if (title) {
    a11y::labelField(title, m_combo);
  }
  column->addWidget(m_combo);
  m_message = kit::text(QString(), 12, QFont::Normal, kRed, this);
  m_message->setObjectName(QStringLiteral("choice_error"));
  m_message->hide();
  column->addWidget(m_message);
  // Gives the field its no-error look by the same path as later changes. It touches both m_combo
  // and m_message, so it has to follow their creation.
  setError(std::nullopt);
  // currentIndexChanged also fires for changes made in code, which m_filling filters out; index -1
  // carries no id. The old error is cleared before the signal goes out, so an error set by a
  // listener stays. Picking the entry that is already chosen emits nothing.
  connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_filling || index < 0) {
      return;
    }
    setError(std::nullopt);
    Q_EMIT chosen(m_combo->itemData(index).toLongLong());
  });
}

void ChoiceField::setEntries(const QList<std::pair<QString, qint64>>& entries) {
  // Read before clear(), which drops the selection along with the entries.
  const std::optional<qint64> keep = currentId();
  m_filling = true;
  m_combo->clear();
  for (const auto& [label, id] : entries) {
    m_combo->addItem(label, QVariant::fromValue(id));
  }
  // Qt may make the first entry added to an empty box current. This undoes that while the guard is
  // still on.
  m_combo->setCurrentIndex(-1);
  m_filling = false;
  // If the kept id is not among the new entries, the field ends up with nothing chosen and no
  // signal says so.
  setCurrentId(keep);
}

void ChoiceField::setHint(const QString& hint) { m_combo->setPlaceholderText(hint); }

std::optional<qint64> ChoiceField::currentId() const {
  // Without this check the missing data would convert to 0 and pass for an id.
  if (m_combo->currentIndex() < 0) {
    return std::nullopt;
  }
  return m_combo->currentData().toLongLong();
}

// findData gives -1 for an unknown id, which clears the choice just as none does. The id is
// wrapped as the same qint64 type that setEntries stored, so the two compare equal. A shown error
// stays, and `chosen` is not emitted.
void ChoiceField::setCurrentId(std::optional<qint64> id) {
  m_filling = true;
  m_combo->setCurrentIndex(id ? m_combo->findData(QVariant::fromValue(*id)) : -1);
  m_filling = false;
}

// Keeps the stored message, the red label, the box's role and its accessible description in step,
// so errors should change through here alone.
void ChoiceField::setError(const std::optional<QString>& message) {
  m_error = message;
  m_message->setText(message.value_or(QString()));
  m_message->setVisible(message.has_value());
  AppTheme::setRole(m_combo, QStringLiteral("choiceBox"), message ? QStringLiteral("error") : QString());
  m_combo->setAccessibleDescription(message.value_or(QString()));
}

// A QStackedWidget shows the first page added to it, so the screen opens on the loading page and
// the caller switches from there. `screen` must not have a layout yet, and the context's router
// must outlive it, because both title bars point to it. Clicks on addItem and next are left for
// the caller to connect.
BatchFormPages batchFormPages(QWidget* screen, AppContext& context, const BatchFormTexts& texts,
                              std::function<void()> onCreateStock) {
  BatchFormPages built;
  paintBackground(screen, AppTheme::pageWash);
  auto* column = new QVBoxLayout(screen);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  built.pages = new QStackedWidget(screen);
  column->addWidget(built.pages, 1);

  built.loadingPage = new QWidget(built.pages);
  auto* loadingColumn = new QVBoxLayout(built.loadingPage);
  loadingColumn->addWidget(new AppLoadingIndicator(kAccent, 32, 3, built.loadingPage), 0, Qt::AlignCenter);
  built.pages->addWidget(built.loadingPage);

  built.emptyPage = new QWidget(built.pages);
  auto* emptyColumn = new QVBoxLayout(built.emptyPage);
  emptyColumn->setContentsMargins(0, 0, 0, 0);
  emptyColumn->addWidget(titleBar(texts.emptyTitle, &context, built.emptyPage).widget);
  emptyColumn->addStretch(1);
  EmptyState empty = emptyState(QStringLiteral("No stock items"), texts.emptyLine, QStringLiteral("Create Stock Item"),
                                std::move(onCreateStock), built.emptyPage);
  built.createStock = empty.button;
  emptyColumn->addWidget(empty.widget);
  emptyColumn->addStretch(1);
  built.pages->addWidget(built.emptyPage);

  built.formPage = new QWidget(built.pages);
  auto* formColumn = new QVBoxLayout(built.formPage);
  formColumn->setContentsMargins(0, 0, 0, 0);
  formColumn->setSpacing(0);
  formColumn->addWidget(titleBar(texts.formTitle, &context, built.formPage).widget);
  // Has no parent yet; scrollArea() below takes it over through setWidget.
  built.rowsWidget = new QWidget();
  paintBackground(built.rowsWidget, AppTheme::pageWash);
  auto* rowsColumn = new QVBoxLayout(built.rowsWidget);
  rowsColumn->setContentsMargins(16, 16, 16, 16);
  rowsColumn->setSpacing(12);
  auto* header = new QHBoxLayout();
  header->addWidget(kit::text(QStringLiteral("Items"), 18, QFont::Bold, AppTheme::onSurface, built.rowsWidget), 1);
  built.addItem =
      textButton(QStringLiteral("Add Item"), kAccent, built.rowsWidget, AppIcons::pixmap(AppIcon::Plus, 18, kAccent));
  built.addItem->setObjectName(texts.namePrefix + QStringLiteral("_add_item"));
  header->addWidget(built.addItem);
  rowsColumn->addLayout(header);
  built.noRows = kit::text(QStringLiteral("No items added yet. Tap \"Add Item\" to begin."), 14, QFont::Normal, kGrey,
                           built.rowsWidget);
  built.noRows->setObjectName(texts.namePrefix + QStringLiteral("_no_rows"));
  built.noRows->setAlignment(Qt::AlignCenter);
  rowsColumn->addWidget(built.noRows);
  // A layout of its own, so rows that a caller appends land below the noRows line and above the
  // stretch, however many there are.
  built.rows = new QVBoxLayout();
  built.rows->setSpacing(12);
  rowsColumn->addLayout(built.rows);
  rowsColumn->addStretch(1);
  formColumn->addWidget(scrollArea(built.rowsWidget, built.formPage), 1);
  // Placed under the scroll area and not inside it, so "Next" stays in view while the rows scroll.
  built.bottomBar = new QWidget(built.formPage);
  paintBackground(built.bottomBar, Qt::white);
  auto* bottom = new QHBoxLayout(built.bottomBar);
  bottom->setContentsMargins(16, 12, 16, 16);
  built.next = filledButton(QStringLiteral("Next"), built.bottomBar);
  built.next->setObjectName(texts.namePrefix + QStringLiteral("_next"));
  bottom->addWidget(built.next);
  formColumn->addWidget(built.bottomBar);
  built.pages->addWidget(built.formPage);
  return built;
}

}  // namespace velto::inventory_ui
