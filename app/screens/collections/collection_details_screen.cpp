/*
 * Shows a single collection and keeps it current from a state holder that other openings of the
 * screen share. The constructor builds the fixed widgets once, subscribes to the holder, asks for
 * the details and draws the route's record until they arrive. After that onState() turns holder
 * states into m_shown and the loading and deleting flags, and render() draws from those fields
 * alone. Code that changes a flag therefore has to call render() itself. Editing and deleting run
 * as coroutines started from the menu; the outcome of a deletion comes back through onState(),
 * which closes the route with true.
 */
#include "screens/collections/collection_details_screen.h"
#include "widgets/kit_text.h"

#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/detach.h"
#include "widgets/accessibility.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_icons.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/catalogue_ui.h"
#include "widgets/delete_question.h"
#include "widgets/layout_clearing.h"
#include "widgets/product_thumbnail.h"
#include "widgets/submission_gate.h"
#include "widgets/vertical_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace ui = catalogue_ui;

namespace {

// A product of the collection: picture, name and a chevron; a tap opens its details.
class CollectionProductTile : public TapArea {
 public:
  CollectionProductTile(const ProductModel& product, QWidget* parent) : TapArea(parent) {
    // productTiles() picks the tiles out by this object name, so the two strings must change
    // together.
    setObjectName(QStringLiteral("collection_product"));
    setMinimumHeight(70);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(kit::productThumbnail(product, 50, this));
    const QString name = product.name ? *product.name : QStringLiteral("Unknown Product");
    row->addWidget(kit::text(name, 15, QFont::Medium, AppTheme::onSurface, this), 1);
    auto* chevron = new QLabel(this);
    chevron->setPixmap(AppIcons::pixmap(AppIcon::ChevronRight, 20, AppTheme::hintText, 2.0));
    row->addWidget(chevron);
    setAccessibleName(name);
  }

 protected:
  // The shadow is drawn first and the white card over it, ending higher. In a tile 70 high the
  // shadow reaches y 70 and the card stops at 68, which leaves a thin dark strip below. The
  // half-pixel insets put the one-pixel border in the middle of a pixel row, so it stays sharp.
  void paintBackground(QPainter& painter) override {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::shadow(12));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 2, -1, 0), 12, 12);
    painter.setPen(QPen(AppTheme::divider, 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -2), 12, 12);
  }
};

}  // namespace

CollectionDetailsScreen::CollectionDetailsScreen(AppContext& context, CollectionModel collection, QWidget* parent)
    : QWidget(parent), m_context(context), m_collection(std::move(collection)), m_shown(m_collection) {
  setObjectName(QStringLiteral("CollectionDetailsScreen"));
  ui::paintWhite(this);
  m_bloc = &m_context.providers.read<CollectionDetailBloc>();
  // Taken before the first onState(), so an error that the shared holder still carries from
  // earlier does not count as a change and is not announced here.
  m_lastState = m_bloc->state();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = framelessScrollArea(this);
  outer->addWidget(scroll);
  auto* page = new QWidget(scroll);
  ui::paintWhite(page);
  scroll->setWidget(page);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 24);
  column->setSpacing(0);

  // The header: the picture with the back button and the menu over it.
  m_picture = new ui::Picture(AppIcon::Image, page);
  m_picture->setRadius(0);
  m_picture->setFixedHeight(300);
  column->addWidget(m_picture);
  auto* overlay = new QHBoxLayout(m_picture);
  overlay->setContentsMargins(16, 16, 16, 16);
  QToolButton* back = ui::glyphButton(AppIcon::ChevronLeft, QStringLiteral("Back"), m_picture, 22);
  back->setObjectName(QStringLiteral("collection_back"));
  back->setFixedSize(40, 40);
  AppTheme::setRole(back, QStringLiteral("pictureDisc"));
  connect(back, &QToolButton::clicked, this, [this] { m_context.router.pop(); });
  overlay->addWidget(back, 0, Qt::AlignTop);
  overlay->addStretch(1);
  // In POS mode m_menu, m_edit and m_delete stay null, so code that uses them has to check first.
  if (!PosModeService::instance().isPosMode()) {
    m_menu = ui::glyphButton(AppIcon::More, QStringLiteral("Collection actions"), m_picture, 22);
    m_menu->setObjectName(QStringLiteral("collection_menu"));
    m_menu->setFixedSize(40, 40);
    AppTheme::setRole(m_menu, QStringLiteral("pictureDisc"));
    auto* menu = new QMenu(m_menu);
    m_edit = menu->addAction(QIcon(AppIcons::pixmap(AppIcon::Edit, 18, AppTheme::onSurface)),
                             QStringLiteral("Edit Collection"));
    m_delete =
        menu->addAction(AppIcons::icon(AppIcon::Delete, AppTheme::error, 18), QStringLiteral("Delete Collection"));
    connect(m_edit, &QAction::triggered, this,
            [this] { detach(editCollection(), QStringLiteral("CollectionDetailsScreen.edit")); });
    connect(m_delete, &QAction::triggered, this,
            [this] { detach(confirmDelete(), QStringLiteral("CollectionDetailsScreen.delete")); });
    // The button is the context of the connection and the parent of the menu, so neither captured
    // pointer is used after its object is gone.
    connect(m_menu, &QToolButton::clicked, m_menu,
            [button = m_menu, menu] { a11y::popUpMenu(menu, button, button->accessibleName()); });
    overlay->addWidget(m_menu, 0, Qt::AlignTop);
  }

  auto* body = new QVBoxLayout();
  body->setContentsMargins(24, 20, 24, 0);
  body->setSpacing(8);
  // The texts start empty; render() fills them, also for the first drawing.
  m_name = kit::text(QString(), 26, QFont::Bold, AppTheme::onSurface, page);
  m_name->setObjectName(QStringLiteral("collection_title"));
  m_name->setWordWrap(true);
  body->addWidget(m_name);
  m_description = kit::text(QString(), 15, QFont::Normal, AppTheme::mutedText, page);
  m_description->setObjectName(QStringLiteral("collection_description"));
  m_description->setWordWrap(true);
  body->addWidget(m_description);
  body->addSpacing(12);
  body->addWidget(ui::divider(page));
  body->addSpacing(12);
  auto* heading = new QHBoxLayout();
  heading->setSpacing(8);
  heading->addWidget(kit::text(QStringLiteral("Products"), 18, QFont::Bold, AppTheme::onSurface, page));
  m_count = kit::text(QString(), 12, QFont::Bold, Qt::white, page);
  m_count->setObjectName(QStringLiteral("collection_product_count"));
  m_count->setAlignment(Qt::AlignCenter);
  m_count->setMinimumWidth(24);
  m_count->setStyleSheet(
      AppTheme::themed(QStringLiteral("background: %primary%; color: white; border-radius: 9px; padding: 1px 7px;")));
  heading->addWidget(m_count);
  m_countSpinner = new AppLoadingIndicator(AppTheme::primary, 16, 2, page);
  heading->addWidget(m_countSpinner);
  heading->addStretch(1);
  body->addLayout(heading);
  body->addSpacing(8);
  // A layout of its own for the tiles: render() empties it without touching the heading or the
  // rest of the page.
  m_products = new QVBoxLayout();
  m_products->setSpacing(12);
  body->addLayout(m_products);
  column->addLayout(body);
  column->addStretch(1);

  // Connected before the request goes out, so that no reply is missed. The direct onState() call
  // at the end draws the first content without waiting for a signal.
  connect(m_bloc, &BlocBase::stateChanged, this, &CollectionDetailsScreen::onState);
  m_loading = true;
  m_bloc->add(FetchCollectionDetail{m_collection.id});
  onState();
}

// Compares the holder's state with the last one seen, so a message or a pop follows a change and
// not a mere repeat. Two equal errors with nothing between them give one message.
void CollectionDetailsScreen::onState() {
  if (!m_bloc) {
    return;
  }
  const CollectionDetailState state = m_bloc->state();
  const bool changed = state != m_lastState;
  m_lastState = state;
  if (const auto* loaded = std::get_if<collection_detail::Loaded>(&state)) {
    // Only the details of this route's collection are taken; a reply for another opening of the
    // screen (the holder is shared) is not.
    if (loaded->collection.id == m_collection.id) {
      m_shown = loaded->collection;
      m_detailsLoaded = true;
      m_loading = false;
    }
  } else if (std::holds_alternative<collection_detail::Error>(state)) {
    // An error ends loading and deleting alike, which enables the delete action again. Details
    // that were loaded before stay on screen; without them the route's record does.
    m_loading = false;
    m_deleting = false;
    m_shown = m_detailsLoaded ? m_shown : m_collection;
    // A screen that is not visible, such as one still in its constructor, shows no message.
    if (changed && isVisible()) {
      ui::snackbar(m_context, std::get<collection_detail::Error>(state).message, SnackbarType::error);
    }
  } else if (std::holds_alternative<collection_detail::DeleteSuccess>(state)) {
    // m_deleting tells this screen's own deletion from one that another user of the shared holder
    // asked for. It returns straight after the pop, so nothing is drawn on a closed route.
    if (changed && m_deleting) {
      m_deleting = false;
      ui::snackbar(m_context, kDeleted, SnackbarType::success);
      render();
      m_context.router.pop(true);
      return;
    }
  }
  render();
}

void CollectionDetailsScreen::render() {
  const CollectionModel& c = m_shown;
  m_picture->setUrl(c.image ? c.image->imageUrl : std::nullopt);
  m_name->setText(c.name);
  const bool hasDescription = c.description && !c.description->isEmpty();
  m_description->setText(hasDescription ? *c.description : QString());
  m_description->setVisible(hasDescription);
  // The record's own count wins over the length of its list: a productCount of 12 with 5 products
  // shows 12, no productCount shows 5, and neither shows 0.
  const qint64 count = c.productCount ? *c.productCount : (c.products ? c.products->size() : 0);
  m_count->setText(QString::number(count));
  m_countSpinner->setVisible(m_loading);
  // Both actions are created together, so this one check covers m_delete too.
  if (m_edit) {
    // Edit works on the loaded details of this collection (with its products) only.
    m_edit->setEnabled(m_detailsLoaded && !m_deleting);
    m_delete->setEnabled(!m_deleting);
  }
  // The tiles are built anew on each call, so pointers from productTiles() must not be kept across
  // a render.
  kit::clearLayout(m_products);
  const QList<ProductModel> products = c.products.value_or(QList<ProductModel>());
  if (products.isEmpty()) {
    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("collection_no_products"));
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 24, 0, 24);
    auto* glyph = new QLabel(empty);
    glyph->setPixmap(AppIcons::pixmap(AppIcon::Box, 56, AppTheme::disabledFill));
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    column->addWidget(
        kit::text(QStringLiteral("No products in this collection"), 15, QFont::Normal, AppTheme::mutedText, empty), 0,
        Qt::AlignHCenter);
    m_products->addWidget(empty);
    return;
  }
  for (const ProductModel& product : products) {
    auto* tile = new CollectionProductTile(product, this);
    // The product is captured by value, because the list it comes from ends with this call while
    // the tap comes later.
    connect(tile, &QAbstractButton::clicked, this,
            [this, product] { m_context.router.push(QStringLiteral("/product-details"), product); });
    m_products->addWidget(tile);
  }
}

QList<QWidget*> CollectionDetailsScreen::productTiles() const {
  QList<QWidget*> tiles;
  for (int i = 0; i < m_products->count(); ++i) {
    // An item without a widget gives null here, and the empty notice has another object name; both
    // are left out.
    QWidget* widget = m_products->itemAt(i)->widget();
    if (widget && widget->objectName() == QLatin1String("collection_product")) {
      tiles << widget;
    }
  }
  return tiles;
}

QString CollectionDetailsScreen::countText() const { return m_count->text(); }

// Opens the edit form with the loaded record and fetches the details again only when the form
// returns true. A result of another type gives a null pointer and changes nothing.
QCoro::Task<> CollectionDetailsScreen::editCollection() {
  if (!m_detailsLoaded || m_shown.id != m_collection.id) {
    co_return;
  }
  const AwaitGuard guard = m_awaits.guard();
  const std::any result = co_await m_context.router.pushForResult(QStringLiteral("/edit-collection"), m_shown);
  // The screen may be gone after the wait, so no member is read before this check.
  if (!guard) {
    co_return;
  }
  const bool* saved = std::any_cast<bool>(&result);
  if (saved && *saved && m_bloc) {
    m_loading = true;
    m_bloc->add(FetchCollectionDetail{m_collection.id});
    // Shows the spinner at once, without waiting for the holder's next state.
    render();
  }
}

QCoro::Task<> CollectionDetailsScreen::confirmDelete() {
  const AwaitGuard guard = m_awaits.guard();
  // One deletion at a time: a second press while its question is open is dropped.
  const SubmissionGate::Attempt attempt = m_deleteGate->attempt();
  if (!attempt) {
    co_return;
  }
  const AppConfirmDialog::Options options = kit::deleteQuestion(
      QStringLiteral("Delete Collection"),
      QStringLiteral("Are you sure you want to delete this collection? This action cannot be undone."));
  const std::optional<bool> confirmed = co_await AppConfirmDialog::show(this, options);
  // An empty answer also differs from true, so closing the question without choosing deletes
  // nothing.
  if (!guard || confirmed != true || !m_bloc) {
    co_return;
  }
  // Always the route's collection, whatever the shared holder last loaded.
  m_deleting = true;
  // The flag has to be set before the event goes out, since onState() accepts a DeleteSuccess only
  // while it is set. It also keeps both menu actions disabled once this coroutine has ended.
  m_bloc->add(DeleteCollection{m_collection.id});
  render();
}

}  // namespace velto
