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
#include "widgets/focus_keys.h"
#include "widgets/list_page.h"
#include "widgets/order_ui.h"

#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

namespace {

// The draft tiles of a list, top to bottom.
QList<ProductCard*> draftsTiles(const QWidget* list) {
  return list->findChildren<ProductCard*>(Qt::FindDirectChildrenOnly);
}

// The place of the tile that holds `control` in the list, or -1.
qsizetype draftsTileRow(const QWidget* list, const QWidget* control) {
  const QList<ProductCard*> tiles = draftsTiles(list);
  for (qsizetype i = 0; i < tiles.size(); ++i) {
    if (tiles.at(i) == control || tiles.at(i)->isAncestorOf(control)) {
      return i;
    }
  }
  return -1;
}

}  // namespace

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
  // The keyboard stays on the list while it is drawn anew (a refresh that answers, a draft deleted
  // from its tile): on the same control of the same draft; when that draft is gone, on the same
  // control of the tile that took its place (the last tile when it was the last); with no tile left,
  // on the page's first control. Never wherever Qt moves it when the old tiles go. The window's focus
  // is asked, not the application's: the window may not be the active one.
  QWidget* focused = window()->focusWidget();
  const bool focusInList = m_body && focused && m_body->isAncestorOf(focused);
  const QString focusKey = focusInList ? focused->property(order_ui::kFocusKey).toString() : QString();
  const qsizetype focusRow = focusInList ? draftsTileRow(m_body, focused) : -1;
  catalogue_ui::replaceListContent(m_scroll, content);
  m_body = content;
  const bool showsTiles = !draftsTiles(content).isEmpty();
  if (focusInList) {
    keepDraftsKeyboard(focusKey, focusRow);
    // A refused deletion shows its message in the list's place until the list is read again: the
    // keyboard waits on the page meanwhile, and goes back to its tile when the tiles are back.
    m_held = showsTiles ? HeldKeyboard{} : HeldKeyboard{focusKey, focusRow, window()->focusWidget()};
  } else if (showsTiles && m_held.holder && window()->focusWidget() == m_held.holder) {
    keepDraftsKeyboard(m_held.key, m_held.row);
    m_held = {};
  }
}

void DraftsScreen::keepDraftsKeyboard(const QString& key, qsizetype row) {
  order_ui::restoreFocus(m_body, key);
  QWidget* now = window()->focusWidget();
  if (now && m_body->isAncestorOf(now)) {
    return;
  }
  const QList<ProductCard*> tiles = draftsTiles(m_body);
  if (!tiles.isEmpty() && row >= 0) {
    ProductCard* neighbour = tiles.at(std::min(row, tiles.size() - 1));
    // The same kind of control ("product:", "product_menu:") on the neighbouring tile.
    const QString kind = key.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':');
    QWidget* target = neighbour;
    for (QWidget* control : neighbour->findChildren<QWidget*>()) {
      if (!key.isEmpty() && control->property(order_ui::kFocusKey).toString().startsWith(kind) &&
          control->isEnabled()) {
        target = control;
        break;
      }
    }
    target->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (QWidget* first = kit::firstTabStop(this, this)) {
    first->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace velto
