/*
 * Builds the parts that forms are made of: buttons, title bars, dividers, an empty state, a
 * drop-down field and a whole page for a list of items. The builder functions return widgets, or
 * small structs of pointers to them, that live in Qt's parent tree. ChoiceField tells a user's
 * choice from a change made by code with one flag. Fields show their errors first; focusFirstError
 * then walks the Tab order to find the first of them. RowsForm joins the title bar, page, empty
 * state and item rows, and its show() picks what is visible.
 */
#include "widgets/kit_form.h"

#include "core/router/navigator.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/ad_date_picker.h"
#include "widgets/app_icons.h"
#include "widgets/kit_layout.h"
#include "widgets/kit_text.h"
#include "widgets/text_field_base.h"
#include "widgets/vertical_scroll_area.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace velto::kit {

namespace {

// Waits for the first Show event of the widget it watches, then runs its work once.
class FirstShowWatch : public QObject {
 public:
  // The watched widget is the parent, so the watcher goes with it if it is never shown.
  FirstShowWatch(QWidget* widget, std::function<void()> run) : QObject(widget), m_run(std::move(run)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == parent()) {
      // Taken off at once, because deleteLater leaves this object alive for a while and a second
      // Show would find m_run already moved away.
      watched->removeEventFilter(this);
      // The zero timer lets the show finish before the work runs. With the widget as its context,
      // the call is dropped if the widget is destroyed first.
      QTimer::singleShot(0, watched, std::move(m_run));
      deleteLater();
    }
    // Passes the base result on, so the widget still receives its Show event.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> m_run;
};

}  // namespace

// `widget` must not be null. On a widget that is already visible, the work waits for the next Show
// event.
void onFirstShow(QWidget* widget, std::function<void()> run) { new FirstShowWatch(widget, std::move(run)); }

// The two flags are independent: nothing chosen plus a failure gives "empty error", while a valid
// choice gives an empty string.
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

// Label and button are both direct children of `parent` and are in no layout yet; the caller
// places them and sets the button's text.
PickerField pickerField(const QString& label, QWidget* parent) {
  PickerField field;
  field.label = kit::text(label, 13, QFont::Medium, AppTheme::onSurface, parent);
  field.button = new QPushButton(parent);
  field.button->setCursor(Qt::PointingHandCursor);
  field.button->setIcon(QIcon(AppIcons::pixmap(AppIcon::Search, 18, AppTheme::slateText)));
  // Right to left puts the icon after the text, at the right end of the button.
  field.button->setLayoutDirection(Qt::RightToLeft);
  field.button->setMinimumHeight(44);
  field.button->setFont(AppTheme::font(14));
  a11y::labelField(field.label, field.button);
  a11y::activateOnEnter(field.button);
  return field;
}

QWidget* divider(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  // Lets the style sheet paint this plain widget's background; the line draws nothing itself and
  // takes its look from the role.
  line->setAttribute(Qt::WA_StyledBackground);
  AppTheme::setRole(line, QStringLiteral("divider"));
  return line;
}

QWidget* accentDivider(QWidget* parent) {
  QWidget* line = divider(parent);
  // Replaces the role that divider() has just set with its accent variant.
  AppTheme::setRole(line, QStringLiteral("divider"), QStringLiteral("accent"));
  return line;
}

QPushButton* linkButton(const QString& label, const QColor& color, QWidget* parent, const QPixmap& icon) {
  auto* button = new QPushButton(parent);
  a11y::setLiteralText(button, label);
  button->setAccessibleName(label);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setFont(AppTheme::font(14, QFont::DemiBold));
  if (!icon.isNull()) {
    button->setIcon(QIcon(icon));
    // The size in logical pixels: a 36 pixel pixmap with a device pixel ratio of 2 gives 18, so a
    // sharp icon isn't drawn twice as large.
    button->setIconSize(icon.deviceIndependentSize().toSize());
  }
  // arg() fills %1 and %2 first, and themed() then gets the text with the named colours such as
  // %disabledText%. The hover colour is written as HexArgb because a plain name() would lose its
  // opacity.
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

// Changes the Window colour in a copy of the palette, so the widget's other colours stay. Both
// steps are needed: without the auto fill, the new colour would not be painted behind a plain
// widget.
void paintBackground(QWidget* widget, const QColor& color) {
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

// `popWith` may be null: the bar then has no back button, and its left margin is 16 instead of 8.
// With a button, the 22 pixel icon centred in 40 pixels has 9 pixels of space around it, so the
// arrow begins at about 8 + 9 = 17 and nearly keeps the same left edge.
TitleBar pageTitleBar(const QString& title, Navigator* popWith, QWidget* parent) {
  kit::TitleBarLook look;
  look.name = QStringLiteral("page_title_bar");
  look.titleName = QStringLiteral("page_title");
  look.margins = QMargins(popWith ? 8 : 16, 8, 16, 8);
  look.titleFont = AppTheme::font(20, QFont::Bold);
  look.titleColor = AppTheme::onSurface;
  look.fill = Qt::white;
  look.divider = true;
  QPushButton* back = nullptr;
  std::function<void()> onBack;
  if (popWith) {
    back = new QPushButton();
    back->setObjectName(QStringLiteral("page_back"));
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
    // Keeps the bare pointer, so the navigator has to outlive the back button.
    onBack = [popWith] { popWith->pop(); };
  }
  return titleBar(title, look, back, std::move(onBack), parent);
}

TitleBar panelTitleBar(const QString& title, const QString& titleName, QWidget* parent) {
  TitleBarLook look;
  look.titleName = titleName;
  look.height = 56;
  look.margins = QMargins(20, 0, 12, 0);
  look.spacing = -1;
  look.titleFont = AppTheme::font(20, QFont::Bold);
  look.titleColor = AppTheme::onSurface;
  return titleBar(title, look, nullptr, {}, parent);
}

QScrollArea* scrollArea(QWidget* content, QWidget* parent) {
  auto* area = framelessScrollArea(parent);
  // The area takes ownership of `content`. Qt wants the content's layout to be in place before
  // this call, otherwise the content may not become visible.
  area->setWidget(content);
  // Leaves the viewport unpainted, so the background behind it shows through.
  area->viewport()->setAutoFillBackground(false);
  return area;
}

EmptyState emptyState(const QString& title, const QString& line, const QString& buttonText,
                      std::function<void()> onPressed, QWidget* parent) {
  EmptyState state;
  state.widget = new QWidget(parent);
  state.widget->setObjectName(QStringLiteral("empty_state"));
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
  QLabel* sentence = kit::text(line, 14, QFont::Normal, AppTheme::slateText, state.widget);
  sentence->setAlignment(Qt::AlignCenter);
  sentence->setWordWrap(true);
  column->addWidget(sentence, 0, Qt::AlignHCenter);
  // Without a button text no button is made and `onPressed` is dropped, so callers must expect
  // `state.button` to be unset.
  if (!buttonText.isEmpty()) {
    state.button = filledButton(buttonText, state.widget, AppIcons::pixmap(AppIcon::Plus, 18, Qt::white));
    state.button->setObjectName(QStringLiteral("empty_action"));
    if (onPressed) {
      // The state's widget is the context object, so the connection ends with it.
      QObject::connect(state.button, &QPushButton::clicked, state.widget, std::move(onPressed));
    }
    column->addSpacing(8);
    column->addWidget(state.button, 0, Qt::AlignHCenter);
  }
  return state;
}

namespace {

// The choice field's drop-down: its mark is the kit's chevron, drawn as the drawer draws its own.
class ChoiceFieldBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The base class paints the box and text first, so the chevron lies on top. In a box 200 by 44
    // it covers x 168 to 188 and y 12 to 32.
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF mark(width() - 12 - 20, (height() - 20) / 2.0, 20, 20);
    AppIcons::paint(painter, AppIcon::ChevronDown, mark, isEnabled() ? AppTheme::mutedText : AppTheme::hoverFill);
  }
};

}  // namespace

ChoiceField::ChoiceField(const QString& label, const QString& hint, QWidget* parent) : QWidget(parent) {
  auto* column = kit::flushColumn(this, 6);
  // Without a label the caller shows its own above the field.
  QLabel* title = label.isEmpty() ? nullptr : kit::text(label, 13, QFont::Medium, AppTheme::onSurface, this);
  if (title) {
    column->addWidget(title);
  }
  m_combo = new ChoiceFieldBox(this);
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
  m_message = kit::text(QString(), 12, QFont::Normal, AppTheme::error, this);
  m_message->setObjectName(QStringLiteral("choice_error"));
  m_message->hide();
  column->addWidget(m_message);
  // Gives the box its starting role and description by the same path as later changes; it needs
  // both m_combo and m_message to exist.
  setError(std::nullopt);
  connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
    // m_filling marks changes made by setEntries and setCurrentId. They must not emit `chosen`, or
    // a caller that fills the field would be told of a choice the user never made.
    if (m_filling || index < 0) {
      return;
    }
    // Cleared before the signal, so an error that a listener sets in reply stays visible.
    setError(std::nullopt);
    Q_EMIT chosen(m_combo->itemData(index).toLongLong());
  });
}

// Swaps the list and keeps the choice by id, not by position. With 2 chosen, new ids 2 and 5 keep
// 2; new ids 5 and 6 leave nothing chosen. That loss emits no signal, so a caller that cares has
// to read currentId() again.
void ChoiceField::setEntries(const QList<std::pair<QString, qint64>>& entries) {
  const std::optional<qint64> keep = currentId();
  m_filling = true;
  m_combo->clear();
  for (const auto& [label, id] : entries) {
    m_combo->addItem(label, QVariant::fromValue(id));
  }
  // A combo box can select its first row by itself while it is filled; this goes back to no
  // choice, so the hint shows.
  m_combo->setCurrentIndex(-1);
  m_filling = false;
  setCurrentId(keep);
}

void ChoiceField::setHint(const QString& hint) { m_combo->setPlaceholderText(hint); }

std::optional<qint64> ChoiceField::currentId() const {
  // Tells "nothing chosen" apart from an id of 0, which is what an empty item value would convert
  // to.
  if (m_combo->currentIndex() < 0) {
    return std::nullopt;
  }
  return m_combo->currentData().toLongLong();
}

void ChoiceField::setCurrentId(std::optional<qint64> id) {
  m_filling = true;
  // findData returns -1 for an id that isn't in the list, which clears the choice just as an empty
  // `id` does. With duplicate ids the first row is taken.
  m_combo->setCurrentIndex(id ? m_combo->findData(QVariant::fromValue(*id)) : -1);
  m_filling = false;
}

// Whether there is a message decides, not its text: an empty string still counts as an error.
// std::nullopt hides the line and clears the role and description.
void ChoiceField::setError(const std::optional<QString>& message) {
  m_error = message;
  m_message->setText(message.value_or(QString()));
  m_message->setVisible(message.has_value());
  AppTheme::setRole(m_combo, QStringLiteral("choiceBox"), message ? QStringLiteral("error") : QString());
  m_combo->setAccessibleDescription(message.value_or(QString()));
}

namespace {

// Set by markFieldError on a control that shows an error of its own.
constexpr char kMarkedError[] = "veltoFieldError";

// The field that `stop` (a Tab stop under `root`) is the editor of, when that field shows an error:
// a text field's editor, a date field, a choice's drop-down, a control marked by markFieldError.
QWidget* fieldInError(QWidget* stop, const QWidget* root) {
  // A control that was never marked has no such property, which reads as false.
  if (stop->property(kMarkedError).toBool()) {
    return stop;
  }
  if (auto* date = qobject_cast<AdDatePicker*>(stop)) {
    return date->errorText() ? date : nullptr;
  }
  // The climb includes `root` itself and ends above it, so a field may be passed as the root. It
  // also ends at a window, which has no parent.
  for (QWidget* up = stop->parentWidget(); up && up != root->parentWidget(); up = up->parentWidget()) {
    if (auto* text = qobject_cast<TextFieldBase*>(up)) {
      // A field can hold Tab stops other than its editor. They give no match, and the search does
      // not go on to outer fields.
      const bool editor = stop == text->lineEdit() || stop == static_cast<QWidget*>(text->textEdit());
      return editor && text->shownError() ? text : nullptr;
    }
    if (auto* choice = qobject_cast<ChoiceField*>(up)) {
      return stop == choice->comboBox() && choice->error() ? choice : nullptr;
    }
  }
  return nullptr;
}

}  // namespace

// Draws nothing itself: it leaves the mark that focusFirstError looks for and passes the message
// to assistive technology. Calling it with std::nullopt takes both away.
void markFieldError(QWidget* control, const std::optional<QString>& message) {
  control->setProperty(kMarkedError, message.has_value());
  control->setAccessibleDescription(message.value_or(QString()));
}

// Call it after the errors have been set and while the form is visible, since hidden widgets are
// skipped. Returns the widget that got the focus, which is the editor and not the field around it,
// or null if no error was found.
QWidget* focusFirstError(QWidget* root) {
  if (!root) {
    return nullptr;
  }
  QWidget* at = root;
  // The focus chain is a ring, so the walk normally ends back at `root`; the limit ends it if the
  // chain never returns there.
  for (int guard = 0; guard < 20000; ++guard) {
    at = at->nextInFocusChain();
    if (!at || at == root) {
      break;
    }
    // The ring runs through the whole window, so widgets outside `root` have to be passed over, as
    // do those that Tab could not reach now.
    if (!root->isAncestorOf(at) || !(at->focusPolicy() & Qt::TabFocus) || !at->isVisible() || !at->isEnabled()) {
      continue;
    }
    QWidget* field = fieldInError(at, root);
    if (!field) {
      continue;
    }
    for (QWidget* up = field->parentWidget(); up; up = up->parentWidget()) {
      auto* scroll = qobject_cast<QScrollArea*>(up);
      if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(field)) {
        // The messages just shown change the fields' heights: lay them out before measuring.
        if (QLayout* column = scroll->widget()->layout()) {
          column->activate();
        }
        // Scrolls to the whole field and not just its editor, so that its message comes into view
        // too. Just the innermost scroll area around the field is moved.
        scroll->ensureWidgetVisible(field, 20, 20);
        break;
      }
    }
    at->setFocus(Qt::OtherFocusReason);
    return at;
  }
  return nullptr;
}

ItemRows itemRows(const QString& namePrefix, QWidget* parent) {
  ItemRows built;
  built.widget = new QWidget(parent);
  auto* column = kit::flushColumn(built.widget);
  // Made without a parent; scrollArea() below takes it over once its layout is filled.
  built.rowsWidget = new QWidget();
  paintBackground(built.rowsWidget, AppTheme::pageWash);
  auto* rowsColumn = new QVBoxLayout(built.rowsWidget);
  rowsColumn->setContentsMargins(16, 16, 16, 16);
  rowsColumn->setSpacing(12);
  auto* header = new QHBoxLayout();
  header->addWidget(kit::text(QStringLiteral("Items"), 18, QFont::Bold, AppTheme::onSurface, built.rowsWidget), 1);
  built.addItem = linkButton(QStringLiteral("Add Item"), AppTheme::primary, built.rowsWidget,
                             AppIcons::pixmap(AppIcon::Plus, 18, AppTheme::primary));
  built.addItem->setObjectName(namePrefix + QStringLiteral("_add_item"));
  header->addWidget(built.addItem);
  rowsColumn->addLayout(header);
  built.noRows = kit::text(QStringLiteral("No items added yet. Tap \"Add Item\" to begin."), 14, QFont::Normal,
                           AppTheme::slateText, built.rowsWidget);
  built.noRows->setObjectName(namePrefix + QStringLiteral("_no_rows"));
  built.noRows->setAlignment(Qt::AlignCenter);
  rowsColumn->addWidget(built.noRows);
  // Starts empty and is where the caller adds its rows; the stretch after it keeps few rows at the
  // top.
  built.rows = new QVBoxLayout();
  built.rows->setSpacing(12);
  rowsColumn->addLayout(built.rows);
  rowsColumn->addStretch(1);
  // The scroll area takes all spare height and the bottom bar stays outside it, so Next doesn't
  // scroll away with the rows.
  column->addWidget(scrollArea(built.rowsWidget, built.widget), 1);
  built.bottomBar = new QWidget(built.widget);
  paintBackground(built.bottomBar, Qt::white);
  auto* bottom = new QHBoxLayout(built.bottomBar);
  bottom->setContentsMargins(16, 12, 16, 16);
  built.next = filledButton(QStringLiteral("Next"), built.bottomBar);
  built.next->setObjectName(namePrefix + QStringLiteral("_next"));
  bottom->addWidget(built.next);
  column->addWidget(built.bottomBar);
  return built;
}

// Fills `screen`, whose child widgets own everything built here; this object just keeps pointers,
// so show() must not be called once the screen is gone. `onRetry` has to hold a function, while
// `onEmptyAction` may be empty because emptyState checks it.
RowsForm::RowsForm(QWidget* screen, Navigator* popWith, const RowsFormTexts& texts, std::function<void()> onEmptyAction,
                   std::function<void()> onRetry)
    : m_texts(texts) {
  paintBackground(screen, AppTheme::pageWash);
  auto* column = kit::flushColumn(screen);
  m_bar = pageTitleBar(texts.formTitle, popWith, screen);
  column->addWidget(m_bar.widget);
  m_page = new ListPage(texts.namePrefix, screen);
  column->addWidget(m_page, 1);
  EmptyState empty =
      emptyState(texts.emptyHeading, texts.emptyLine, texts.emptyAction, std::move(onEmptyAction), m_page);
  m_emptyAction = empty.button;
  m_page->setEmptyContent(empty.widget);
  m_rows = itemRows(texts.namePrefix, m_page);
  m_page->setContent(m_rows.widget);
  QObject::connect(m_page, &ListPage::retryRequested, m_page, std::move(onRetry));
}

// The first true state wins: loading, then failure, then nothing to pick, then the rows. Loading
// with an old failure still set therefore shows loading.
void RowsForm::show(bool loading, const std::optional<QString>& failure, bool nothingToPick, bool hasRows) {
  if (loading) {
    m_page->showLoading();
  } else if (failure) {
    m_page->showFailure(*failure);
  } else if (nothingToPick) {
    m_page->showRows({});
  } else {
    m_page->showContent();
  }
  // The empty title appears just when the empty page does; during loading or after a failure the
  // form title stays, even if `nothingToPick` is true.
  const QString title = !loading && !failure && nothingToPick ? m_texts.emptyTitle : m_texts.formTitle;
  m_bar.title->setText(title);
  m_bar.title->setAccessibleName(title);
  // The hint and the bottom bar are opposites: without rows there is no Next to press. Both are
  // set on each call, even while the rows are hidden, so they are right when the content appears.
  m_rows.noRows->setVisible(!hasRows);
  m_rows.bottomBar->setVisible(hasRows);
}

}  // namespace velto::kit
