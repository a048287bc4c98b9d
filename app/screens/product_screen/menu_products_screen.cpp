/*
 * Lists the products of one menu in the current branch. The constructor requests the branch's
 * products from ProductBloc, and each state change passes through onState, which reports successes
 * and failures, to rebuild, which draws the list. The request is not limited to the menu; rebuild
 * picks out the matching products itself.
 */
#include "screens/product_screen/menu_products_screen.h"

#include "blocs/catalogue_reads.h"
#include "blocs/product_bloc/product_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "screens/product_screen/widgets/product_card.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/list_page.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

MenuProductsScreen::MenuProductsScreen(AppContext& context, ProductTypeModel menu, QWidget* parent)
    : QWidget(parent), m_context(context), m_menu(std::move(menu)) {
  setObjectName(QStringLiteral("MenuProductsScreen"));
  m_products = &context.providers.read<ProductBloc>();
  QVBoxLayout* column = catalogue_ui::pageColumn(
      this, catalogue_ui::titleBar(
                m_menu.name.value_or(QString()), [this] { m_context.router.pop(); }, {}, this));
  m_scroll = catalogue_ui::addScrolledList(column, QStringLiteral("menu_products_list"), this);
  // Connected before the request so that its answer is not missed. Without a current branch
  // nothing is requested, and rebuild draws whatever state the bloc already holds.
  connect(m_products, &BlocBase::stateChanged, this, &MenuProductsScreen::onState);
  if (const auto branch = catalogue_ui::branchId(context)) {
    m_products->add(FetchProducts{*branch, std::nullopt});
  }
  rebuild();
}

void MenuProductsScreen::onState() {
  const ProductState& state = m_products->state();
  if (const auto* success = std::get_if<ProductSuccess>(&state)) {
    catalogue_ui::snack(m_context, success->message, SnackbarType::success);
  } else if (const auto* failure = std::get_if<ProductFailure>(&state)) {
    catalogue_ui::snack(m_context, failure->message, SnackbarType::error);
  }
  rebuild();
}

// Makes one new content widget for the present state and swaps it into the scroll area.
void MenuProductsScreen::rebuild() {
  const ProductState& state = m_products->state();
  QWidget* content = nullptr;
  if (const auto* loaded = std::get_if<ProductLoaded>(&state)) {
    // While a refresh runs, what is already drawn stays as it is. On the first draw m_body is
    // null, so even a refreshing list is shown.
    if (loaded->isRefreshing && m_body) {
      return;
    }
    QList<ProductModel> kept;
    for (const ProductModel& product : loaded->products) {
      // With a menu id of 7, only products whose type id is 7 are kept, in the order the bloc gave
      // them.
      if (product.productTypeId == m_menu.id) {
        kept.append(product);
      }
    }
    if (kept.isEmpty()) {
      content = catalogue_ui::centredMessage(QStringLiteral("No products found"), AppTheme::mutedText, m_scroll);
    } else {
      QVBoxLayout* column = catalogue_ui::cardColumn(m_scroll, QStringLiteral("menu_product_rows"), 12);
      content = column->parentWidget();
      for (const ProductModel& product : kept) {
        column->addWidget(new ProductCard(m_context, product, true, content));
      }
      column->addStretch(1);
    }
  } else if (std::holds_alternative<ProductLoading>(state)) {
    content = kit::spinnerView(m_scroll);
  } else if (const auto* failure = std::get_if<ProductFailure>(&state)) {
    content = catalogue_ui::centredMessage(failure->message, AppTheme::onSurface, m_scroll);
  } else {
    content = catalogue_ui::centredMessage(QStringLiteral("No products found"), AppTheme::mutedText, m_scroll);
  }
  catalogue_ui::replaceListContent(m_scroll, content);
  // Besides naming the present content, m_body tells the refresh check above that something has
  // been drawn.
  m_body = content;
}

}  // namespace velto
