#include "widgets/vertical_scroll_area.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QScrollBar>

#include <algorithm>

namespace velto {

namespace {

// Qt's scroll area follows only a Tab pressed inside it; a press that brings the focus in from a
// control outside the area (before or after it in the window's order) left that control out of
// view. This one scrolls to it. A click focuses what is already seen: it is left as it is.
class FocusFollowingScrollArea : public QScrollArea {
 public:
  explicit FocusFollowingScrollArea(QWidget* parent) : QScrollArea(parent) {
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget* before, QWidget* now) { followFocusIn(before, now); });
  }
  // The watch ends before the area is taken apart (its content, losing the focus on the way, would
  // otherwise call back into a half-destroyed area).
  ~FocusFollowingScrollArea() override { disconnect(m_focusWatch); }
  FocusFollowingScrollArea(const FocusFollowingScrollArea&) = delete;
  FocusFollowingScrollArea& operator=(const FocusFollowingScrollArea&) = delete;

 private:
  void followFocusIn(QWidget* before, QWidget* now) {
    QWidget* content = widget();
    if (!content || !now || !isVisible() || QGuiApplication::mouseButtons() != Qt::NoButton) {
      return;
    }
    if (!content->isAncestorOf(now) || (before && content->isAncestorOf(before))) {
      return;
    }
    ensureWidgetVisible(now);
  }

  QMetaObject::Connection m_focusWatch;
};

}  // namespace

void scrollAbove(QScrollArea* scroll, const QWidget* shown, int clearBottom) {
  const int bottom = QRect(shown->mapTo(scroll->viewport(), QPoint(0, 0)), shown->size()).bottom();
  if (bottom > clearBottom) {
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(std::min(bar->maximum(), bar->value() + bottom - clearBottom));
  }
}

QScrollArea* framelessScrollArea(QWidget* parent) {
  auto* scroll = new FocusFollowingScrollArea(parent);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  return scroll;
}

}  // namespace velto
