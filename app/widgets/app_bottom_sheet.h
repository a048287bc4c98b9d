#pragma once

#include "widgets/responsive_modal_util.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace velto {

class IconButton;

struct AppBottomSheetOptions {
  QList<QWidget*> actions;
  QWidget* headerAction = nullptr;
  std::optional<int> maxHeight;
};

// The standard sheet body: a header with the title and a close button (or the caller's header
// action), a divider, the child, and an optional row of actions aligned right. At most `maxHeight`
// high, or 70 % of the window's height.
class AppBottomSheet : public QWidget {
  Q_OBJECT
 public:
  using Options = AppBottomSheetOptions;

  AppBottomSheet(QWidget* child, QString title, Options options, int windowHeight, QWidget* parent = nullptr);

  // Opens `child` in the sheet through ResponsiveModalUtil (white, top corners rounded) and resumes
  // with the value the child pops with, or nothing.
  template <typename T>
  static QCoro::Task<std::optional<T>> show(QWidget* child, QWidget* context, QString title, Options options = {}) {
    QPointer<ModalSheet> sheet = open(child, context, std::move(title), std::move(options));
    co_return co_await ResponsiveModalUtil::awaitResult<T>(sheet);
  }
  static ModalSheet* open(QWidget* child, QWidget* context, QString title, Options options = {});
  // The sheet's Cancel and Confirm actions ("<name>_cancel", "<name>_confirm"), 150 px wide each:
  // Cancel closes the sheet, Confirm runs `onConfirm`.
  static QList<QWidget*> cancelConfirm(const QString& name, std::function<void()> onConfirm);

  QWidget* child() const { return m_child; }
  QLabel* titleLabel() const { return m_title; }
  IconButton* closeButton() const { return m_close; }
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void elideTitle();

  QWidget* m_child;
  QLabel* m_title;
  QString m_fullTitle;
  IconButton* m_close = nullptr;
};

}  // namespace velto
