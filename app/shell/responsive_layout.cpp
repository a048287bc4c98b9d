#include "shell/responsive_layout.h"

#include "core/themes/app_theme.h"
#include "shell/app_drawer.h"

#include <QFrame>
#include <QHBoxLayout>

namespace velto {

ResponsiveLayout::ResponsiveLayout(AppContext& context, QWidget* child, std::function<QString()> matchedLocation,
                                   QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ResponsiveLayout"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  m_drawer = new AppDrawer(context, std::move(matchedLocation), this);
  m_drawer->setFixedWidth(kDrawerWidth);
  row->addWidget(m_drawer);

  auto* divider = new QFrame(this);
  divider->setObjectName(QStringLiteral("ResponsiveLayoutDivider"));
  divider->setFixedWidth(1);
  divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::divider.name()));
  row->addWidget(divider);

  m_content = new QWidget(this);
  m_content->setObjectName(kContentKey);
  auto* contentLayout = new QVBoxLayout(m_content);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  contentLayout->setSpacing(0);
  if (child) {
    contentLayout->addWidget(child);
  }
  row->addWidget(m_content, 1);
}

}  // namespace velto
