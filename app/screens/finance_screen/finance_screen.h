#pragma once

#include <QWidget>

class QTabBar;
class QVBoxLayout;

namespace velto {

class RegisterTab;
struct AppContext;

// "/finance": the sales-invoice and sales-return registers in two tabs. The tab on show is built
// anew each time it is chosen, so it starts without a date range and fetches afresh.
class FinanceScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Finance");

  explicit FinanceScreen(AppContext& context, QWidget* parent = nullptr);

  QTabBar* tabBar() const { return m_tabs; }
  RegisterTab* currentTab() const { return m_current; }

 private:
  void showTab(int index);

  AppContext& m_context;
  QTabBar* m_tabs = nullptr;
  QVBoxLayout* m_body = nullptr;
  RegisterTab* m_current = nullptr;
};

}  // namespace velto
