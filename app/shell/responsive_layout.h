#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace velto {

struct AppContext;
class AppDrawer;

// The desktop split: the navigation drawer in a 280-pixel column, a thin divider, and the routed
// content filling the rest (object name "responsive_layout_expanded"). The same row at every width.
//
// The keyboard: Tab runs through the drawer's controls, then the content's, then back to the
// drawer (Shift+Tab the other way); F6 (or Shift+F6) jumps between drawer and content, to where the
// focus last was there (in the drawer: the current entry).
class ResponsiveLayout : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDrawerWidth = 280;
  static inline const QString kContentKey = QStringLiteral("responsive_layout_expanded");

  // `matchedLocation` gives the location the drawer highlights (read at each rebuild).
  ResponsiveLayout(AppContext& context, QWidget* child, std::function<QString()> matchedLocation,
                   QWidget* parent = nullptr);
  ~ResponsiveLayout() override;
  ResponsiveLayout(const ResponsiveLayout&) = delete;
  ResponsiveLayout& operator=(const ResponsiveLayout&) = delete;

  AppDrawer* drawer() const { return m_drawer; }
  QWidget* content() const { return m_content; }

  // Moves the focus from the drawer to the content or back.
  void switchPane();

 protected:
  bool focusNextPrevChild(bool next) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The controls Tab visits in `pane`, in order.
  QList<QWidget*> tabStops(QWidget* pane) const;
  void remember(QWidget* now);

  AppDrawer* m_drawer;
  QWidget* m_content;
  QPointer<QWidget> m_lastInDrawer;
  QPointer<QWidget> m_lastInContent;
  QMetaObject::Connection m_focusWatch;
};

}  // namespace velto
