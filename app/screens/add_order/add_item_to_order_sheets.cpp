/*
 * Provides the sheets that open over the add-item page: the cart review and the type and category
 * pickers. The review keeps one content widget for as long as it is open, and rebuildReview()
 * swaps the body and footer inside it. Buttons in the sheet write to m_cart, whose change
 * schedules the next rebuild, so the sheet and the page show the same cart. Closing clears
 * m_reviewSheet and m_reviewContent, and a rebuild still waiting then finds nothing to do. The
 * pickers write the chosen ids to the filter notifiers, which redraw the list.
 */
#include "screens/add_order/add_item_parts.h"
#include "screens/add_order/add_item_to_order_screen.h"

#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/category_bloc/category_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/clock.h"
#include "core/utils/detach.h"
#include "screens/add_order/models/pricing_flattener.h"
#include "screens/add_order/widgets/desktop_product_panel.h"
#include "screens/add_order/widgets/pricing_list_item.h"
#include "screens/add_order/widgets/product_list_item.h"
#include "screens/add_order/widgets/selected_item_card.h"
#include "screens/add_order/widgets/variant_selection_sheet.h"
#include "widgets/app_bottom_sheet.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/app_selection_sheet.h"
#include "widgets/focus_keys.h"
#include "widgets/icon_button.h"
#include "widgets/kit_layout.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/silent_loading_bar.h"
#include "widgets/vertical_scroll_area.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

using add_item_parts::cartTotal;

// The review sheet of the chosen items and the filter sheets of the add-item page.

// ---- review sheet

void AddItemToOrderScreen::openReviewSheet() {
  // Does nothing while the page is leaving, while the sheet is already open or while there is
  // nothing to review, so callers need not check.
  if (m_leaving || m_reviewSheet || m_cart.value().isEmpty()) {
    return;
  }
  m_reviewContent = new QWidget();
  m_reviewContent->setObjectName(QStringLiteral("review_cart"));
  // Gives the content its column layout, which rebuildReview() expects to find.
  kit::flushColumn(m_reviewContent);
  AppBottomSheet::Options options;
  QWidget* window = this->window();
  options.maxHeight = qRound((window ? window->height() : 720) * 0.85);
  LinkButton::Style style;
  style.color = AppTheme::error;
  style.pixelSize = 14;
  auto* clearAll = new LinkButton(QStringLiteral("Clear all"), style);
  clearAll->setObjectName(QStringLiteral("review_clear_all"));
  connect(clearAll, &QAbstractButton::clicked, this,
          [this] { detach(confirmClearAll(), QStringLiteral("add item clear cart")); });
  options.headerAction = clearAll;
  // The content is filled before the sheet opens, so it opens with its real content. m_reviewSheet
  // is still null here and the relayout is skipped.
  rebuildReview();
  m_reviewSheet = AppBottomSheet::open(m_reviewContent, this, QStringLiteral("Review Cart"), options);
  // However it closes (Escape, the barrier, an action), the page forgets it.
  connect(m_reviewSheet, &QDialog::finished, this, [this] {
    m_reviewSheet.clear();
    m_reviewContent.clear();
  });
}

void AddItemToOrderScreen::scheduleReviewRebuild() {
  // As the list: the sender may be a button of the old sheet body.
  if (m_reviewContent) {
    m_reviewCall.schedule();
  }
}

void AddItemToOrderScreen::rebuildReview() {
  // Tested again although scheduling tested it: the sheet may have closed between the two.
  if (!m_reviewContent) {
    return;
  }
  const QString focus = order_ui::focusedKey(m_reviewContent);
  auto* layout = static_cast<QVBoxLayout*>(m_reviewContent->layout());
  // takeAt() passes the layout item over, so it is deleted here, but the item does not own its
  // widget. The widget is hidden at once because deleteLater() leaves it in the sheet until the
  // event loop runs.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  // The body takes the spare height and scrolls; the footer keeps its own height, so total and
  // confirm button stay in view.
  layout->addWidget(buildReviewBody(), 1);
  layout->addWidget(buildReviewFooter());
  if (m_reviewSheet) {
    m_reviewSheet->relayout();
  }
  // Starts at the content's parent once there is one, so that the order covers what surrounds the
  // content too. On the first fill, before opening, the content itself is the root.
  a11y::orderTabsAsTree(m_reviewContent->parentWidget() ? m_reviewContent->parentWidget() : m_reviewContent.data());
  order_ui::restoreFocus(m_reviewContent, focus);
}

// Shows one card per product, in the order in which products first appear in the cart. Products 5,
// 9, 5 give the order 5, 9, with positions 0 and 2 on the first card and 1 on the second. The
// separate order list is needed because a QHash keeps none.
QWidget* AddItemToOrderScreen::buildReviewBody() {
  auto* scroll = framelessScrollArea(m_reviewContent);
  scroll->setObjectName(QStringLiteral("review_list"));
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  body->setObjectName(QStringLiteral("review_body"));
  body->setProperty("role", QStringLiteral("surfacePanel"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 16, 24, 16);
  column->setSpacing(12);
  const QList<OrderItemModel> cart = m_cart.value();
  QList<qint64> order;
  QHash<qint64, QList<QPair<OrderItemModel, qsizetype>>> groups;
  for (qsizetype i = 0; i < cart.size(); ++i) {
    if (!groups.contains(cart[i].productId)) {
      order.append(cart[i].productId);
    }
    // The line's position in the cart goes along, since the card's buttons report that position
    // and not the place within the group.
    groups[cart[i].productId].append({cart[i], i});
  }
  const AwaitGuard guard = m_awaits.guard();
  // Shared by plus and minus: it edits a copy of the present cart and stores it, which schedules
  // the redraw. A position outside the cart is ignored. Minus turns 2 into 1 and leaves 1 as it
  // is.
  const auto change = [this, guard](qsizetype position, qint64 delta) {
    if (!guard) {
      return;
    }
    QList<OrderItemModel> next = m_cart.value();
    if (position < 0 || position >= next.size() || (delta < 0 && next[position].quantity <= 1)) {
      return;  // the minus stops at one; only the bin removes a line
    }
    next[position].quantity += delta;
    m_cart.setValue(next);
  };
  for (qint64 productId : order) {
    const auto& lines = groups[productId];
    auto* card = new SelectedItemCard(
        lines.first().first.name, lines, [change](qsizetype position) { change(position, 1); },
        [change](qsizetype position) { change(position, -1); },
        [this, guard](qsizetype position) {
          if (!guard) {
            return;
          }
          QList<OrderItemModel> next = m_cart.value();
          if (position < 0 || position >= next.size()) {
            return;
          }
          next.removeAt(position);
          m_cart.setValue(next);
          // Without lines there is nothing left to review. setValue() has already scheduled a
          // review rebuild, and closing clears the content, so that rebuild returns early.
          if (next.isEmpty()) {
            closeReviewSheet();
          }
        },
        false, body);
    column->addWidget(card);
  }
  column->addStretch(1);
  scroll->setWidget(body);
  // The list asks for as much height as its content needs, up to 360: a body of 200 gets 200, one
  // of 900 gets 360 and scrolls.
  scroll->setMinimumHeight(std::min(360, body->sizeHint().height()));
  return scroll;
}

// The total is worked out while building and needs no update of its own, because every cart change
// rebuilds the footer too. Two units at 150 and one at 100 add up to 400.
QWidget* AddItemToOrderScreen::buildReviewFooter() {
  auto* footer = new QWidget(m_reviewContent);
  footer->setObjectName(QStringLiteral("review_footer"));
  footer->setAttribute(Qt::WA_StyledBackground, true);
  footer->setProperty("role", QStringLiteral("bottomBar"));
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(24, 14, 24, 18);
  row->setSpacing(12);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  texts->addWidget(kit::text(QStringLiteral("Total Price"), 13, QFont::Normal, AppTheme::mutedText, footer));
  auto* total = kit::text(order_ui::npr(cartTotal(m_cart.value())), 20, QFont::Bold, AppTheme::onSurface, footer);
  total->setObjectName(QStringLiteral("review_total"));
  texts->addWidget(total);
  row->addLayout(texts, 1);
  PrimaryButton::Options options;
  options.width = 150;
  options.height = 48;
  options.onPressed = [this] { confirmItems(); };
  auto* confirm = new PrimaryButton(kConfirmItems, options, footer);
  confirm->setObjectName(QStringLiteral("review_confirm"));
  // A fixed key lets the keyboard focus return to this button when a rebuild replaces it.
  confirm->setProperty(order_ui::kFocusKey, QStringLiteral("review-confirm"));
  row->addWidget(confirm);
  return footer;
}

QCoro::Task<> AddItemToOrderScreen::confirmClearAll() {
  // Taken before the wait, because the page may end while the question is open. After the wait it
  // must be tested before any member is used.
  const AwaitGuard guard = m_awaits.guard();
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Clear Cart?");
  options.message = QStringLiteral("Are you sure you want to clear all items from the cart?");
  options.confirmText = QStringLiteral("Clear All");
  // The question belongs over the review sheet when that is open, otherwise over the page.
  QWidget* host = m_reviewSheet ? static_cast<QWidget*>(m_reviewSheet.data()) : this;
  const std::optional<bool> answer = co_await AppConfirmDialog::show(host, options);
  // Comparing with true treats a dialog closed without an answer like a refusal: the cart stays.
  if (!guard || answer != true) {
    co_return;
  }
  m_cart.setValue({});
  closeReviewSheet();
}

// Both pointers are cleared before pop(), so the page already counts as having no sheet while it
// closes, and the handler of `finished` finds nothing left to clear. The local pointer is what
// still reaches the sheet. With no sheet open the call has no effect.
void AddItemToOrderScreen::closeReviewSheet() {
  m_reviewContent.clear();
  if (m_reviewSheet) {
    QPointer<ModalSheet> sheet = m_reviewSheet;
    m_reviewSheet.clear();
    sheet->pop();
  }
}

void AddItemToOrderScreen::confirmItems() {
  if (m_leaving) {
    return;  // a second click while the page goes
  }
  // Dropping the focus first lets a widget that reacts to losing it do so before the cart is read.
  if (QWidget* focused = QApplication::focusWidget()) {
    focused->clearFocus();
  }
  // The cart is copied and not emptied. The sheet closes before the page leaves, so that it is not
  // left above the page that follows.
  const QList<OrderItemModel> result = m_cart.value();
  closeReviewSheet();
  leave(result);
}

// ---- filters

QCoro::Task<> AddItemToOrderScreen::openTypesSheet() {
  if (!m_setup || m_leaving) {
    co_return;
  }
  // The pointer reaches into the holder's state, which may be replaced while the sheet is open, so
  // it is used only before the wait below.
  const auto* setup = std::get_if<ProductSetupLoaded>(&m_setup->state());
  if (!setup) {
    co_return;  // only once the setup data is there
  }
  const AwaitGuard guard = m_awaits.guard();
  AppSelectionSheet<ProductTypeModel>::Options options;
  options.title = QStringLiteral("Product Types");
  options.items = setup->productTypes;
  options.labelBuilder = [](const ProductTypeModel& type) { return type.name.value_or(QStringLiteral("Unknown")); };
  // The sheet starts from the types chosen now. The callback is guarded because the page may be
  // gone when it comes; storing the ids updates the label and the list.
  AppSelectionSheet<ProductTypeModel>::filterByIds(options, m_selectedTypes.value(), [this, guard](QList<qint64> ids) {
    if (guard) {
      m_selectedTypes.setValue(ids);
    }
  });
  co_await AppSelectionSheet<ProductTypeModel>::show(this, std::move(options));
}

QCoro::Task<> AddItemToOrderScreen::openCategoriesSheet() {
  // Follows the same steps as the types sheet: loaded data only, and a guarded callback.
  if (!m_categories || m_leaving) {
    co_return;
  }
  const auto* loaded = std::get_if<CategoryLoaded>(&m_categories->state());
  if (!loaded) {
    co_return;  // only once the categories are there
  }
  const AwaitGuard guard = m_awaits.guard();
  AppSelectionSheet<CategoryModel>::Options options;
  options.title = QStringLiteral("Categories");
  // A mart offers the categories that are nobody's parent.
  const bool mart = m_branches && m_branches->isMart();
  // With a parent Food and its child Snacks, a mart offers just Snacks and other branches offer
  // both. Without a branch holder the full list is used.
  options.items = mart ? leafCategories(loaded->allCategories) : loaded->allCategories;
  options.labelBuilder = [](const CategoryModel& category) {
    return category.name.value_or(QStringLiteral("Unknown"));
  };
  const auto apply = [this, guard](QList<qint64> ids) {
    if (guard) {
      m_selectedCategories.setValue(ids);
    }
  };
  AppSelectionSheet<CategoryModel>::filterByIds(options, m_selectedCategories.value(), apply);
  co_await AppSelectionSheet<CategoryModel>::show(this, std::move(options));
}

}  // namespace velto
