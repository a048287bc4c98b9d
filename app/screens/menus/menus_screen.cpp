/*
 * Shows the branch's menus as a scrolling list that follows one ProductSetupBloc. The constructor
 * builds the fixed frame (title bar, divider, refresh bar, scroll area), queues a fetch and draws
 * once; after that each state change runs rebuild(), which makes the whole list content anew from
 * the bloc's state. The cards hold no state that must outlive a rebuild.
 */
#include "screens/menus/menus_screen.h"

#include "blocs/catalogue_reads.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "screens/menus/widgets/product_type_card.h"
#include "widgets/app_bar_actions.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/list_page.h"
#include "widgets/silent_loading_bar.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

MenusScreen::MenusScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("MenusScreen"));
  m_setup = &context.providers.read<ProductSetupBloc>();
  QVBoxLayout* column = catalogue_ui::pageColumn(
      this, catalogue_ui::titleBar(QStringLiteral("Menus"), {}, {new AppBarActions(context, true, false)}, this));
  auto* divider = new QWidget(this);
  divider->setFixedHeight(1);
  AppTheme::setRole(divider, QStringLiteral("divider"));
  column->addWidget(divider);
  m_bar = new SilentLoadingBar(false, AppTheme::primary, this);
  column->addWidget(m_bar);
  m_scroll = catalogue_ui::addScrolledList(column, QStringLiteral("menus_list"), this);
  connect(m_setup, &BlocBase::stateChanged, this, &MenusScreen::rebuild);
  // Without a selected branch nothing is fetched, and the page shows whatever state the bloc
  // already has.
  if (const auto branch = catalogue_ui::branchId(context)) {
    m_setup->add(FetchSetupData{*branch, catalogue_ui::branchTypeId(context)});
  }
  // The signal reports later changes only, so the state held now has to be drawn by hand.
  rebuild();
}

void MenusScreen::rebuild() {
  const ProductSetupState& state = m_setup->state();
  QWidget* content = nullptr;
  const auto* loaded = std::get_if<ProductSetupLoaded>(&state);
  // The bar marks a refresh behind a list that stays visible; a first load shows the spinner
  // instead.
  m_bar->setLoading(loaded && loaded->isRefreshing);
  if (std::holds_alternative<ProductSetupLoading>(state)) {
    content = kit::spinnerView(m_scroll);
  } else if (const auto* error = std::get_if<ProductSetupError>(&state)) {
    content = catalogue_ui::centredMessage(error->message, AppTheme::error, m_scroll);
  } else if (loaded && loaded->productTypes.isEmpty()) {
    content = catalogue_ui::centredMessage(QStringLiteral("No menu types found."), AppTheme::mutedText, m_scroll);
  } else if (loaded) {
    QVBoxLayout* column = catalogue_ui::cardColumn(m_scroll, QStringLiteral("menu_rows"), 10);
    content = column->parentWidget();
    // Counts down to put the last type first: three types are added as 2, 1, 0. The index must
    // stay signed, as the loop ends at -1; an empty list was handled above.
    for (qsizetype i = loaded->productTypes.size() - 1; i >= 0; --i) {
      column->addWidget(new ProductTypeCard(m_context, loaded->productTypes.at(i), content));
    }
    column->addStretch(1);
  } else {
    // Remaining states get a blank widget, so content is never null below.
    content = new QWidget(m_scroll);
  }
  catalogue_ui::replaceListContent(m_scroll, content);
  m_body = content;
}

}  // namespace velto
