/*
 * Offers two cards for adding a scanned item to the menu and runs a coroutine for the one clicked.
 * The link card opens a message dialog. The create card opens the product editor with an empty
 * draft, waits for the id it returns and then loads that product again through ProductEditing.
 * Since the screen may be gone by the time the editor closes, the creation path holds a guard
 * across that wait.
 */
#include "screens/inventory/barcode_add_to_menu_screen.h"
#include "blocs/product_detail_bloc/product_editing.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/router/route_state.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/kit_form.h"
#include "widgets/order_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

// Builds one card: icon, title over subtitle, and a chevron. The parent owns the card, and the
// card owns its labels and layout, so the caller deletes nothing.
OrderTapCard* option(AppIcon icon, const QString& title, const QString& subtitle, QWidget* parent) {
  auto* card = new OrderTapCard(parent);
  card->setLook(Qt::white, Qt::white, 0, 8);
  card->setCursor(Qt::PointingHandCursor);
  // Key presses go to the focused widget, so the card must be able to take focus for the Enter
  // handling below to work.
  card->setFocusPolicy(Qt::StrongFocus);
  a11y::activateOnEnter(card);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(16);
  row->addWidget(AppIcons::label(icon, 28, AppTheme::primary, card));
  auto* texts = new QVBoxLayout();
  texts->addWidget(kit::text(title, 16, QFont::DemiBold, AppTheme::onSurface, card));
  texts->addWidget(kit::text(subtitle, 13, QFont::Normal, AppTheme::mutedText, card));
  // The stretch of 1 gives the texts all spare width, which keeps the chevron at the right edge.
  row->addLayout(texts, 1);
  row->addWidget(AppIcons::label(AppIcon::ChevronRight, 22, AppTheme::mutedText, card));
  // The visible words belong to child labels, so the card itself needs a name and description for
  // assistive technology.
  card->setAccessibleName(title);
  card->setAccessibleDescription(subtitle);
  return card;
}

}  // namespace

BarcodeAddToMenuScreen::BarcodeAddToMenuScreen(AppContext& context, QString barcode, QWidget* parent)
    : QWidget(parent), m_context(context), m_barcode(std::move(barcode)) {
  setObjectName(QStringLiteral("BarcodeAddToMenuScreen"));
  kit::paintBackground(this, Qt::white);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(catalogue_ui::titleBar(QStringLiteral("Add to Menu"), {}, {}, this));
  auto* body = new QVBoxLayout();
  body->setContentsMargins(16, 8, 16, 16);
  body->setSpacing(8);
  body->addWidget(kit::text(QStringLiteral("How would you like to add this to your menu?"), 16, QFont::DemiBold,
                            AppTheme::onSurface, this));
  m_link = option(AppIcon::Box, QStringLiteral("Link to Existing Product"),
                  QStringLiteral("Add as a new variant to a product you already have"), this);
  m_link->setObjectName(QStringLiteral("link_existing"));
  connect(m_link, &QAbstractButton::clicked, this,
          [this] { detach(showLinkDialog(), QStringLiteral("BarcodeAddToMenuScreen.link")); });
  body->addWidget(m_link);
  auto* divider = new QWidget(this);
  divider->setFixedHeight(1);
  AppTheme::setRole(divider, QStringLiteral("divider"));
  body->addWidget(divider);
  m_create = option(AppIcon::Plus, QStringLiteral("Create New Product"),
                    QStringLiteral("Create a brand new product in your menu"), this);
  m_create->setObjectName(QStringLiteral("create_new"));
  // The lambda just starts the coroutine and is not one itself: the member function's frame keeps
  // `this`, so nothing depends on the lambda's captures after the first suspension.
  connect(m_create, &QAbstractButton::clicked, this,
          [this] { detach(createProduct(), QStringLiteral("BarcodeAddToMenuScreen.create")); });
  body->addWidget(m_create);
  body->addStretch(1);
  column->addLayout(body, 1);
}

QCoro::Task<> BarcodeAddToMenuScreen::showLinkDialog() {
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Link to Existing Product");
  options.message = QStringLiteral(
      "To link this barcode to an existing product, you need to select a product and enter a variant name.\n\n"
      "(Product picker implementation pending based on UI requirements)");
  options.showConfirm = false;
  co_await AppConfirmDialog::show(this, options);
}

QCoro::Task<> BarcodeAddToMenuScreen::createProduct() {
  const AwaitGuard guard = m_awaits.guard();
  ProductModel placeholder;
  // Id 0 marks a product that does not exist yet; the check on the result below likewise accepts
  // ids above 0 alone.
  placeholder.id = 0;
  placeholder.name = QString();
  placeholder.isDraft = true;
  ArgumentMap extra;
  extra.emplace(QStringLiteral("product"), placeholder);
  const std::any result = co_await m_context.router.pushForResult(QStringLiteral("/edit-product"), extra);
  // If the screen was destroyed during the wait, m_context can no longer be reached through it, so
  // this test comes before any member is used.
  if (!guard) {
    co_return;
  }
  // The type must match exactly: a result stored as a plain int gives null here, just as an empty
  // one does, and both end the flow without a reload.
  const auto* id = std::any_cast<qint64>(&result);
  if (!id || *id <= 0) {
    co_return;
  }
  try {
    // Neither the code after this wait nor the handler uses a member, so the guard is not tested a
    // second time. The returned product is not used here.
    co_await m_context.providers.read<ProductEditing>().getProductById(*id);
  } catch (const std::exception& error) {
    // Nothing is shown: the saved product is already in the catalogue.
    qCWarning(lcErrors) << "The product added from a barcode did not reload:" << ErrorHandler::forLog(error);
  }
}

}  // namespace velto
