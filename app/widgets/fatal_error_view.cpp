/*
 * Builds a static, centred column with an error icon, a title, an explanation, the given detail
 * and a quit button. Everything happens in the constructor, and m_detail is kept so that
 * detailLabel() can hand it out later.
 */
#include "widgets/fatal_error_view.h"

#include "themes/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/kit_form.h"
#include "widgets/primary_button.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

FatalErrorView::FatalErrorView(const QString& detail, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FatalErrorView"));
  kit::paintBackground(this, Qt::white);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(32, 32, 32, 32);
  column->setSpacing(14);
  // Together with the stretch after the button, this shares the spare height equally and keeps the
  // content in the vertical middle.
  column->addStretch(1);

  auto* icon = new QLabel(this);
  icon->setPixmap(AppIcons::pixmap(AppIcon::Error, 56, AppTheme::error, devicePixelRatioF()));
  icon->setAlignment(Qt::AlignCenter);
  column->addWidget(icon);

  auto* title = new QLabel(kTitle, this);
  title->setObjectName(QStringLiteral("fatal_title"));
  title->setFont(AppTheme::font(22, QFont::Bold));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);

  auto* message = new QLabel(kMessage, this);
  message->setFont(AppTheme::font(14));
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  message->setMaximumWidth(480);
  column->addWidget(message, 0, Qt::AlignHCenter);

  m_detail = new QLabel(detail, this);
  m_detail->setObjectName(QStringLiteral("fatal_detail"));
  m_detail->setFont(AppTheme::font(13));
  m_detail->setAlignment(Qt::AlignCenter);
  m_detail->setWordWrap(true);
  m_detail->setMaximumWidth(480);
  m_detail->setProperty("role", QStringLiteral("captionMuted"));
  // The label is created even for an empty detail, so detailLabel() never returns null; hiding it
  // also removes its row from the layout.
  m_detail->setVisible(!detail.isEmpty());
  column->addWidget(m_detail, 0, Qt::AlignHCenter);

  PrimaryButton::Options options;
  options.width = 200;
  // Ends the running event loop, so the button has an effect once exec() has been entered.
  options.onPressed = [] { QCoreApplication::quit(); };
  auto* quit = new PrimaryButton(kQuit, options, this);
  column->addSpacing(8);
  column->addWidget(quit, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

}  // namespace velto
