/*
 * Shows the current branch's collections as tappable cards with a search field above them. The
 * screen asks the bloc for a list when it opens, when the search text changes, when the list page
 * wants a refresh or retry, and when the page opened from a card returns true. Requests and
 * drawing meet only in the bloc: refreshList() adds an event and draws nothing, while render()
 * turns the bloc's present state into new cards and requests nothing.
 */
#include "screens/collections/collections_screen.h"
#include "blocs/catalogue_reads.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "widgets/kit_text.h"

#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/detach.h"
#include "enums/app_permission.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/catalogue_ui.h"
#include "widgets/list_page_rows.h"
#include "widgets/list_state.h"
#include "widgets/search_line.h"
#include "widgets/silent_loading_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace ui = catalogue_ui;

// ---- CollectionCard

QString CollectionCard::countTextFor(const CollectionModel& collection) {
  return QString::number(collection.productCount.value_or(0)) + QStringLiteral(" Products");
}

CollectionCard::CollectionCard(CollectionModel collection, std::function<void()> onTap, QWidget* parent)
    : CatalogueCard(parent), m_collection(std::move(collection)) {
  setObjectName(QStringLiteral("CollectionCard"));
  setMinimumHeight(80);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(14);
  m_thumbnail = new ui::Picture(AppIcon::Folder, this);
  m_thumbnail->setFixedSize(56, 56);
  // The picture needs an image, a URL in it and some text in that URL. If one is missing, setUrl()
  // is not called and the picture stays with the Folder icon it was built with.
  if (m_collection.image && m_collection.image->imageUrl && !m_collection.image->imageUrl->isEmpty()) {
    m_thumbnail->setUrl(m_collection.image->imageUrl);
  }
  row->addWidget(m_thumbnail);
  auto* texts = new QVBoxLayout();
  texts->setSpacing(4);
  QLabel* name = kit::text(m_collection.name, 16, QFont::DemiBold, AppTheme::onSurface, this);
  name->setObjectName(QStringLiteral("collection_name"));
  texts->addWidget(name);
  m_count = kit::text(countTextFor(m_collection), 13, QFont::Normal, AppTheme::mutedText, this);
  m_count->setObjectName(QStringLiteral("collection_count"));
  texts->addWidget(m_count);
  row->addLayout(texts, 1);
  auto* chevron = new QLabel(this);
  chevron->setPixmap(AppIcons::pixmap(AppIcon::ChevronRight, 20, AppTheme::hintText, 2.0));
  row->addWidget(chevron);
  setAccessibleName(m_collection.name + QStringLiteral(", ") + countTextFor(m_collection));
  // Calling an empty std::function throws, so a card made without a handler ignores the tap.
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) {
      onTap();
    }
  });
}

QString CollectionCard::countText() const { return m_count->text(); }

// ---- CollectionsScreen

CollectionsScreen::CollectionsScreen(AppContext& context, QWidget* parent) : ListScreen(parent), m_context(context) {
  setObjectName(QStringLiteral("CollectionsScreen"));
  ui::paintWhite(this);
  m_bloc = &m_context.providers.read<CollectionBloc>();
  QVBoxLayout* column = ui::listColumn(this, m_context, kTitle, false).column;
  m_bar = new SilentLoadingBar(false, AppTheme::primary, this);
  column->addWidget(m_bar);

  auto* searchRow = new QHBoxLayout();
  searchRow->setContentsMargins(16, 8, 16, 12);
  m_search = kit::searchLine(QStringLiteral("Search collections..."), QStringLiteral("Search collections"), this);
  m_search->setObjectName(QStringLiteral("collections_search"));
  searchRow->addWidget(m_search);
  column->addLayout(searchRow);
  column->addWidget(ui::divider(this));

  m_list = new ListPage(QStringLiteral("collections"), this);
  column->addWidget(m_list, 1);
  QLabel* none = kit::text(QStringLiteral("No collections found"), 16, QFont::Medium, AppTheme::mutedText, nullptr);
  none->setObjectName(QStringLiteral("collections_empty"));
  none->setAlignment(Qt::AlignCenter);
  m_list->setEmptyContent(none);
  connect(m_list, &ListPage::refreshRequested, this, &CollectionsScreen::refreshList);
  connect(m_list, &ListPage::retryRequested, this, &CollectionsScreen::refreshList);

  m_add = ui::floatingAddButton(QStringLiteral("Create collection"), AppPermission::createProduct,
                                m_context.providers.read<RbacBloc>(), m_list, m_context, this,
                                QStringLiteral("/create-collection"));

  // The slot takes no argument: the signal's text is dropped and refreshList() reads the field
  // itself. Clearing the field is a change too, and asks again with an empty text.
  connect(m_search, &QLineEdit::textChanged, this, &CollectionsScreen::refreshList);
  connect(m_bloc, &BlocBase::stateChanged, this, &CollectionsScreen::render);
  // The bloc comes from the providers and may already hold a state, which is drawn before the new
  // request goes out. The signal is connected first, so no change caused by that request is
  // missed.
  render();
  refreshList();
}

void CollectionsScreen::refreshList() {
  const std::optional<qint64> branchId = ui::currentBranchId(m_context);
  // Without a current branch, or with the bloc gone, no event is added and the list stays as it
  // is.
  if (!branchId || !m_bloc) {
    return;
  }
  m_bloc->add(FetchCollections{*branchId, m_search->text()});
}

void CollectionsScreen::render() {
  const CollectionState state = m_bloc ? m_bloc->state() : CollectionState{CollectionInitial{}};
  kit::showListState<CollectionLoading, CollectionLoaded, CollectionError>(
      m_list, m_bar, state, [this](const CollectionLoaded& loaded) {
        QList<QWidget*> cards;
        for (const CollectionModel& collection : loaded.collections) {
          // Each handler keeps its own copy of the collection, because the state read above is
          // local and has ended by the time of a tap.
          cards << new CollectionCard(
              collection,
              [this, collection] { detach(openDetails(collection), QStringLiteral("CollectionsScreen.open")); },
              m_list->rowParent());
        }
        return cards;
      });
}

QList<CollectionCard*> CollectionsScreen::cards() const { return kit::rowsOf<CollectionCard>(m_list); }

QCoro::Task<> CollectionsScreen::openDetails(CollectionModel collection) {
  // Taken before the wait, since afterwards the screen may be gone and no member may be touched
  // until the guard has been tested.
  const AwaitGuard guard = m_awaits.guard();
  const std::any result = co_await m_context.router.pushForResult(QStringLiteral("/collection-details"), collection);
  if (!guard) {
    co_return;
  }
  // The pointer form of any_cast gives null for an empty or non-bool result instead of throwing.
  // Going back without a result therefore leaves the list alone, and true reloads it.
  const bool* deleted = std::any_cast<bool>(&result);
  if (deleted && *deleted) {
    refreshList();
  }
}

}  // namespace velto
