#pragma once

#include "widgets/double_click_origin.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <QColor>
#include <QDialog>
#include <QPointer>

#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace velto {

// Signals once when an awaited modal closes or is destroyed (lives in the awaiting frame).
class ModalCloseNotifier : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void closed();
};

// Corner radii of a modal's outline.
struct ModalShape {
  qreal topLeft = 20;
  qreal topRight = 20;
  qreal bottomLeft = 20;
  qreal bottomRight = 20;
  static ModalShape rounded(qreal radius) { return {radius, radius, radius, radius}; }
  static ModalShape topRounded(qreal radius) { return {radius, radius, 0, 0}; }
};

// A modal shown inside its host widget: a black barrier at 54 % over the host and a centred panel
// holding the content. A tap on the barrier or Escape dismisses it with no value; the content
// closes it with ModalSheet::of(this)->pop(value).
//
// For the keyboard and assistive technology it is a dialog like a window of its own: read as a
// dialog named by its title (the content's window title, else the title label it shows), the
// focus goes to its first control when it opens (its first field; in a sheet of choices, the chosen
// one or else the first), Tab and Shift+Tab stay inside it, and when it closes the focus goes back
// to the widget that had it before. A screen that built that widget again while the sheet was open
// (new data arrived) gets the focus on the new widget of the same object name under the same parent.
class ModalSheet : public QDialog {
  Q_OBJECT
 public:
  struct Options {
    QColor backgroundColor = Qt::white;
    int maxWidth = 600;
    int maxHeight = 800;
    ModalShape shape;
    bool barrierDismissible = true;
  };

  ModalSheet(QWidget* host, Options options);

  void setContent(QWidget* content);
  QWidget* content() const { return m_content; }
  QWidget* panel() const { return m_panel; }
  const Options& options() const { return m_options; }

  // The name assistive technology reads for the sheet.
  QString title() const;
  // The widget that had the focus when the sheet opened (it gets it back when the sheet closes).
  QWidget* opener() const { return m_opener; }
  // Where the opener sat and its object name; they outlive it (a screen that builds its content
  // again puts a new widget of that name there).
  QWidget* openerParent() const { return m_openerParent; }
  const QString& openerName() const { return m_openerName; }

  // Closes with a value, or with none.
  template <typename T>
  void pop(T value) {
    m_result = std::move(value);
    done(QDialog::Accepted);
  }
  void pop() {
    m_result.reset();
    done(QDialog::Rejected);
  }
  const std::any& value() const { return m_result; }

  // Lays the panel out again (after the content changed its size).
  void relayout();

  // The sheet that holds `widget`, or nullptr.
  static ModalSheet* of(const QWidget* widget);

  // The widget the sheet was opened from (its page), when it was opened through ResponsiveModalUtil.
  QWidget* owner() const { return m_owner; }
  void setOwner(QWidget* owner) { m_owner = owner; }
  // Closes (with no value) every open sheet opened from inside `page`, and the sheets opened from
  // those: a page that goes takes its sheets and dialogs with it. Gives how many it closed.
  static int closeSheetsOf(QWidget* page);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // The second press of a double click whose first press opened this sheet does not close it.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // The controls Tab visits inside the panel, in order.
  QList<QWidget*> tabStops() const;
  void focusFirstControl();
  // The opener, or the widget built in its place when it is gone or hidden; nullptr when neither
  // can take the focus.
  QWidget* openerToFocus() const;

  Options m_options;
  QPointer<QWidget> m_opener;
  // Where the opener sat and its object name, to find the widget a screen built in its place.
  QPointer<QWidget> m_openerParent;
  QString m_openerName;
  QPointer<QWidget> m_owner;
  QWidget* m_panel;
  QWidget* m_content = nullptr;
  std::any m_result;
  DoubleClickOrigin m_doubleClick;
  // Where the sheet put the keyboard when it opened, for want of a field or a choice (a header
  // action); cleared once the user moves it.
  QPointer<QWidget> m_placedFocus;
};

// How every sheet of the application is opened: always a centred modal dialog in the nearest
// navigator host, whatever the window size.
class ResponsiveModalUtil {
 public:
  using Options = ModalSheet::Options;

  // Marks `widget` as a navigator: modals opened from inside it cover it (and not the whole window).
  static void setNavigatorHost(QWidget* widget, bool isNavigator = true);
  // The nearest navigator host above `context`, or its window.
  static QWidget* navigatorFor(QWidget* context);

  // Creates and opens the sheet (not awaited); the caller owns nothing: the sheet deletes itself
  // after it closes.
  static ModalSheet* open(QWidget* context, QWidget* content, Options options = {}, bool useRootNavigator = false);

  // Opens the content built by `builder` and resumes with the value it pops with, or nothing when
  // dismissed (or when it pops a value of another type).
  template <typename T>
  static QCoro::Task<std::optional<T>> showResponsiveBottomSheet(QWidget* context, std::function<QWidget*()> builder,
                                                                 Options options = {}) {
    QPointer<ModalSheet> sheet = open(context, builder(), options);
    co_return co_await awaitResult<T>(sheet);
  }

  // Awaits an opened sheet's result. The value is taken when the sheet closes, so the sheet may be
  // deleted right after; a sheet destroyed while open (its host went away) gives nothing.
  template <typename T>
  static QCoro::Task<std::optional<T>> awaitResult(QPointer<ModalSheet> sheet) {
    if (!sheet || !sheet->isVisible()) {
      co_return std::nullopt;
    }
    ModalCloseNotifier notifier;
    auto value = std::make_shared<std::any>();
    QObject::connect(sheet.data(), &QDialog::finished, &notifier, [&notifier, value, sheet] {
      if (sheet) {
        *value = sheet->value();
      }
      Q_EMIT notifier.closed();
    });
    QObject::connect(sheet.data(), &QObject::destroyed, &notifier, &ModalCloseNotifier::closed);
    co_await qCoro(&notifier, &ModalCloseNotifier::closed);
    std::optional<T> result;
    if (const T* typed = std::any_cast<T>(value.get())) {
      result = *typed;
    }
    co_return result;
  }
};

}  // namespace velto
