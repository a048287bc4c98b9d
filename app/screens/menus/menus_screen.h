#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace velto {

struct AppContext;
class ProductSetupBloc;
class SilentLoadingBar;

// "/menus": the branch's menus (product types), the last one first.
class MenusScreen : public QWidget {
  Q_OBJECT
 public:
  explicit MenusScreen(AppContext& context, QWidget* parent = nullptr);
  QWidget* body() const { return m_body; }

 private:
  void rebuild();

  AppContext& m_context;
  QPointer<ProductSetupBloc> m_setup;
  SilentLoadingBar* m_bar = nullptr;
  QScrollArea* m_scroll = nullptr;
  QWidget* m_body = nullptr;
};

}  // namespace velto
