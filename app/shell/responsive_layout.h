#pragma once

#include <QWidget>

#include <functional>

namespace velto {

struct AppContext;
class AppDrawer;

// The desktop split: the navigation drawer in a 280-pixel column, a thin divider, and the routed
// content filling the rest (object name "responsive_layout_expanded"). The same row at every width.
class ResponsiveLayout : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDrawerWidth = 280;
  static inline const QString kContentKey = QStringLiteral("responsive_layout_expanded");

  // `matchedLocation` gives the location the drawer highlights (read at each rebuild).
  ResponsiveLayout(AppContext& context, QWidget* child, std::function<QString()> matchedLocation,
                   QWidget* parent = nullptr);

  AppDrawer* drawer() const { return m_drawer; }
  QWidget* content() const { return m_content; }

 private:
  AppDrawer* m_drawer;
  QWidget* m_content;
};

}  // namespace velto
