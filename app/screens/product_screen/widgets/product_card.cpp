/*
 * Draws one product or draft as a tappable row and carries out what its menu offers. The
 * constructor reads everything it shows out of the product once, so a changed product needs a new
 * card. A tap goes straight to the router through open(), while the menu goes through choose(),
 * which checks the permission and then starts edit() or confirmDelete() as a detached coroutine.
 * Either coroutine may resume after the card is gone, so both take the context into a local before
 * they wait and touch no member afterwards.
 */
#include "screens/product_screen/widgets/product_card.h"
#include "blocs/catalogue_reads.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/draft_bloc/draft_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/detach.h"
#include "enums/app_permission.h"
#include "widgets/accessibility.h"
#include "widgets/app_badge.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/delete_question.h"
#include "widgets/order_ui.h"
#include "widgets/permission_dialog.h"
#include "widgets/submission_gate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

ProductCard::ProductCard(AppContext& context, ProductModel product, bool showActions, QWidget* parent)
    : OrderTapCard(parent), m_context(context), m_product(std::move(product)) {
  setObjectName(QStringLiteral("product_card"));
  setLook(Qt::white, AppTheme::divider, 1, 12);
  setFocusRingRadius(12);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  a11y::activateOnEnter(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 8, 10);
  row->setSpacing(12);

  auto* thumbnail = new OrderProductImage(AppIcon::ImageOff, AppIcon::Image, this);
  thumbnail->setFixedBox(56, 56);
  // A missing image list is treated like an empty one: the thumbnail then gets no address at all.
  const QList<ProductImageModel> images = m_product.images.value_or(QList<ProductImageModel>());
  if (!images.isEmpty()) {
    thumbnail->setUrl(images.first().imageUrl.value_or(QString()));
  }
  row->addWidget(thumbnail);

  auto* column = new QVBoxLayout();
  column->setSpacing(4);
  auto* name = new OrderElidedLabel(title(), this);
  QFont font = name->font();
  font.setPixelSize(15);
  font.setWeight(QFont::DemiBold);
  name->setFont(font);
  name->setObjectName(QStringLiteral("product_title"));
  column->addWidget(name);
  auto* second = new QHBoxLayout();
  second->setSpacing(8);
  m_subtitle = kit::text(subtitle(), 13, QFont::Normal, AppTheme::mutedText, this);
  m_subtitle->setObjectName(QStringLiteral("variant_count"));
  // Without variants the label is kept out of the layout and hidden. A child that no layout places
  // would otherwise show up in the card's top left corner.
  if (!subtitle().isEmpty()) {
    second->addWidget(m_subtitle);
  } else {
    m_subtitle->hide();
  }
  if (isDraft(m_product)) {
    AppBadge::Options look;
    look.backgroundColor = AppTheme::withOpacity(AppTheme::warning, 0.2);
    look.textColor = AppTheme::warningText;
    look.fontSize = 9;
    auto* badge = new AppBadge(QStringLiteral("DRAFT"), look, this);
    badge->setObjectName(QStringLiteral("draft_badge"));
    second->addWidget(badge);
  }
  second->addStretch(1);
  column->addLayout(second);
  row->addLayout(column, 1);

  // When this is skipped m_menu stays null, so callers of menuButton() must allow for that.
  if (showActions && !catalogue_ui::isPosMode()) {
    m_menu = new ActionMenuButton(
        false,
        {{QStringLiteral("Edit"), QStringLiteral("edit")}, {QStringLiteral("Delete"), QStringLiteral("delete"), true}},
        this);
    // Each row's menu says whose actions it holds (every row has one).
    m_menu->setAccessibleName(a11y::actionsFor(title()));
    // The id makes the key differ from row to row: product 42 has "product_menu:42" for its menu
    // and "product:42" for the card itself.
    m_menu->setProperty(order_ui::kFocusKey, QStringLiteral("product_menu:%1").arg(m_product.id));
    connect(m_menu, &ActionMenuButton::chosen, this, &ProductCard::choose);
    row->addWidget(m_menu);
  }
  setProperty(order_ui::kFocusKey, QStringLiteral("product:%1").arg(m_product.id));
  setAccessibleName(title());
  setAccessibleDescription(subtitle());
  connect(this, &QAbstractButton::clicked, this, [this] { open(m_context, m_product); });
}

QString ProductCard::titleOf(const ProductModel& product) {
  // Only a draft gets a made-up title: draft 42 without a name reads "Untitled Draft #42", whereas
  // a nameless product that is no draft has an empty title.
  if (isDraft(product) && product.name.value_or(QString()).isEmpty()) {
    return kUntitledDraft + QString::number(product.id);
  }
  return product.name.value_or(QString());
}

QString ProductCard::title() const { return titleOf(m_product); }

QString ProductCard::subtitle() const {
  // A missing list counts as 0, and 0 gives an empty text, which the constructor takes as the sign
  // to leave the label out. Three variants give "Variant: 3".
  const qsizetype count = m_product.variants ? m_product.variants->size() : 0;
  return count > 0 ? QStringLiteral("Variant: %1").arg(count) : QString();
}

void ProductCard::open(AppContext& context, const ProductModel& product) {
  context.router.push(isDraft(product) ? QStringLiteral("/edit-product") : QStringLiteral("/product-details"), product);
}

// The values must match those given to the menu in the constructor; others are ignored.
// Permissions are checked at the press and not when the menu is built, so a user without them
// still sees both entries and gets the permission dialog.
void ProductCard::choose(const QString& value) {
  if (value == QStringLiteral("edit")) {
    if (!catalogue_ui::granted(m_context, AppPermission::updateProduct)) {
      PermissionDialog::show(this);
      return;
    }
    detach(edit(), QStringLiteral("ProductCard.edit"));
  } else if (value == QStringLiteral("delete")) {
    if (!catalogue_ui::granted(m_context, AppPermission::deleteProduct)) {
      PermissionDialog::show(this);
      return;
    }
    detach(confirmDelete(), QStringLiteral("ProductCard.delete"));
  }
}

QCoro::Task<> ProductCard::edit() {
  // Taken before the wait, so that it can tell afterwards whether the card still exists.
  const AwaitGuard guard = m_awaits.guard();
  AppContext& context = m_context;
  co_await context.router.pushForResult(QStringLiteral("/edit-product"), m_product);
  if (!guard) {
    co_return;
  }
  const auto branch = catalogue_ui::branchId(context);
  if (!branch) {
    co_return;
  }
  ProductBloc& products = context.providers.read<ProductBloc>();
  const auto* loaded = std::get_if<ProductLoaded>(&products.state());
  // The list is fetched again whatever the editor's outcome was. The query of the loaded list goes
  // along so that the reload keeps it; in any other state none is sent.
  products.add(FetchProducts{*branch, loaded ? loaded->query : std::nullopt});
}

QCoro::Task<> ProductCard::confirmDelete() {
  // One deletion at a time: a second press while its question is open is dropped.
  const SubmissionGate::Attempt attempt = m_deleteGate->attempt();
  if (!attempt) {
    co_return;
  }
  const bool draft = isDraft(m_product);
  const AppConfirmDialog::Options options = kit::deleteQuestion(
      draft ? QStringLiteral("Delete Draft") : QStringLiteral("Delete Product"),
      draft ? QStringLiteral("Are you sure you want to permanently delete this draft? This action cannot be undone.")
            : kit::deleteNamedMessage(m_product.name.value_or(QString())));
  // The list draws its tiles anew whenever it changes (a refresh answering while the question is
  // open), this one with it; the answer still counts, through the app's context and the product's
  // id, which outlive the tile.
  AppContext& context = m_context;
  const qint64 id = m_product.id;
  const std::optional<bool> answer = co_await AppConfirmDialog::show(this, options);
  // An unset answer also differs from true, so a question closed without an answer deletes
  // nothing.
  if (answer != true) {
    co_return;
  }
  if (!draft) {
    context.providers.read<ProductBloc>().add(DeleteProduct{id});
    co_return;
  }
  // A draft is deleted through its own bloc and needs the branch as well as the id; without a
  // branch nothing is sent.
  if (const auto branch = catalogue_ui::branchId(context)) {
    context.providers.read<DraftBloc>().add(DeleteDraft{id, *branch});
  }
}

}  // namespace velto
