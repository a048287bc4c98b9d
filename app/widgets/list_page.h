#pragma once

#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace velto {

class PrimaryButton;

// The kit's list page: the part of a list screen below its title and search. It shows one of five
// views: blank (nothing asked yet), loading (a spinner), the list (a scrolled column of rows),
// empty (the caller's empty content) and failure (the message and a Retry button). F5 inside the
// page's parent (the screen) asks for a refresh, and a floating action (an add button) is kept in
// the lower right corner above the views. The page knows no state holder: the screen renders its
// state into it.
class ListPage : public QWidget {
  Q_OBJECT
 public:
  enum class View { Blank, Loading, List, Empty, Failure };

  // `name` prefixes the object names of the parts ("<name>_scroll", "<name>_error", "<name>_retry").
  explicit ListPage(const QString& name, QWidget* parent = nullptr);

  // What the empty view shows; the page takes it over.
  void setEmptyContent(QWidget* content);
  // A widget (the add button or its permission gate) kept in the lower right corner, 24 pixels in.
  void setFloatingAction(QWidget* action);
  // The margins and spacing of the list's column.
  void setListSpacing(const QMargins& margins, int spacing);

  void showBlank();
  void showLoading();
  void showFailure(const QString& message);
  // Replaces the rows (made with rowParent() as parent) and shows the list, or the empty view when
  // there are none.
  void showRows(const QList<QWidget*>& rows);

  View view() const { return m_view; }
  QWidget* rowParent() const { return m_rows; }
  QList<QWidget*> rows() const;
  // The failure's message while the failure shows, else empty.
  QString failureText() const;
  PrimaryButton* retryButton() const { return m_retry; }
  QScrollArea* scrollArea() const { return m_scroll; }

 Q_SIGNALS:
  // Retry was pressed on the failure view.
  void retryRequested();
  // F5 was pressed inside the page's parent.
  void refreshRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void switchTo(View view, QWidget* page);
  void placeAction();
  int actionRoom() const;
  void keepClearOfAction(QWidget* focused);

  View m_view = View::Blank;
  QStackedWidget* m_stack;
  QWidget* m_blank;
  QWidget* m_loading;
  QScrollArea* m_scroll;
  QWidget* m_rows;
  QVBoxLayout* m_rowColumn;
  QWidget* m_empty;
  QVBoxLayout* m_emptyColumn;
  QWidget* m_failure;
  QLabel* m_message;
  PrimaryButton* m_retry;
  QWidget* m_action = nullptr;
  QMargins m_listMargins{16, 12, 16, 96};  // the floating action covers none of the last row
  QMetaObject::Connection m_focusWatch;
};

}  // namespace velto
