#include "screens/product_screen/drafts_screen.h"
#include "blocs/catalogue_reads.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/draft_bloc/draft_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "screens/product_screen/widgets/product_card.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/list_page.h"
#include "widgets/order_ui.h"

#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace velto {

DraftsScreen::DraftsScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("DraftsScreen"));
  m_drafts = &context.providers.read<DraftBloc>();
  QVBoxLayout* column = catalogue_ui::pageColumn(
      this, catalogue_ui::titleBar(
                QStringLiteral("Product Drafts"), [this] { m_context.router.pop(); }, {}, this));
  m_scroll = catalogue_ui::addScrolledList(column, QStringLiteral("drafts_list"), this);
  auto* reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
  connect(reload, &QShortcut::activated, this, &DraftsScreen::refresh);
  connect(m_drafts, &BlocBase::stateChanged, this, &DraftsScreen::rebuild);
  refresh();
  rebuild();
}

void DraftsScreen::refresh() {
  if (const auto branch = catalogue_ui::branchId(m_context)) {
    m_drafts->add(FetchDrafts{*branch});
  }
}

void DraftsScreen::rebuild() {
  QWidget* content = when<QWidget*>(
      m_drafts->state(),
      [this](const QString& message) { return catalogue_ui::centredMessage(message, AppTheme::error, m_scroll); },
      [this] { return new QWidget(m_scroll); },
      [this](const QList<ProductModel>& drafts, bool) -> QWidget* {
        if (drafts.isEmpty()) {
          auto* empty = new QWidget(m_scroll);
          empty->setObjectName(QStringLiteral("no_drafts"));
          auto* column = new QVBoxLayout(empty);
          column->addStretch(1);
          column->addWidget(AppIcons::label(AppIcon::Box, 64, AppTheme::disabledText, empty), 0, Qt::AlignHCenter);
          column->addWidget(kit::text(QStringLiteral("No drafts found"), 16, QFont::Normal, AppTheme::mutedText, empty),
                            0, Qt::AlignHCenter);
          column->addStretch(1);
          return empty;
        }
        QVBoxLayout* column = catalogue_ui::cardColumn(m_scroll, QStringLiteral("draft_rows"), 12);
        QWidget* list = column->parentWidget();
        for (const ProductModel& draft : drafts) {
          column->addWidget(new ProductCard(m_context, draft, true, list));
        }
        column->addStretch(1);
        return list;
      },
      [this] { return kit::spinnerView(m_scroll); });
  catalogue_ui::replaceListContent(m_scroll, content);
  m_body = content;
}

}  // namespace velto
