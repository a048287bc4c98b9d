/*
 * Shows one product and lets permitted users edit or delete it. The product handed to the
 * constructor is drawn until the bloc answers with a loaded copy, and shown() picks between the
 * two. Events go out through fetchData and confirmDelete, and answers come back through onState,
 * which stores the product and calls rebuild. Each rebuild makes a whole new content page, so
 * whatever must outlive it (picture index, chosen variant, expanded description) is held in
 * members that the build methods read. The action menu lives in the title bar and is renewed
 * separately by refreshActions.
 */
#include "screens/product_details/product_details_screen.h"
#include "blocs/catalogue_reads.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_detail_bloc/product_detail_bloc.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/detach.h"
#include "enums/app_permission.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/delete_question.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/submission_gate.h"
#include "widgets/tap_card.h"
#include "widgets/vertical_scroll_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <any>

namespace velto {

namespace {

// The text and colours of one diet pill. Keeping them together lets dietLabel and buildInfo draw
// on the same table.
struct DietLook {
  QString label;
  QColor text;
  QColor background;
};

// Maps a diet type id to its look. A missing id and an id outside 1 to 5 both give nullopt, so
// callers draw no pill instead of an empty one. For example, 2 gives "Non-Veg" in the error
// colours, and 9 gives nothing.
std::optional<DietLook> dietLook(std::optional<qint64> id) {
  if (!id) {
    return std::nullopt;
  }
  switch (*id) {
    case 1:
      return DietLook{QStringLiteral("Veg"), AppTheme::success, AppTheme::successContainer};
    case 2:
      return DietLook{QStringLiteral("Non-Veg"), AppTheme::onErrorContainer, AppTheme::errorContainer};
    case 3:
      return DietLook{QStringLiteral("Vegan"), AppTheme::success, AppTheme::successContainer};
    case 4:
      return DietLook{QStringLiteral("Alcoholic"), AppTheme::deepOrange, AppTheme::pendingContainer};
    case 5:
      return DietLook{QStringLiteral("Non-Alcoholic"), AppTheme::onInfoContainer, AppTheme::infoContainer};
    default:
      return std::nullopt;
  }
}

// The number of lines `text` takes at `width` in `font`.
int lineCount(const QString& text, const QFont& font, int width) {
  int lines = 0;
  // QTextLayout lays out a single paragraph, so explicit line breaks are split off first and the
  // counts are added up.
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, font);
    layout.beginLayout();
    int here = 0;
    while (true) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) {
        break;
      }
      // The width has to be set before the next createLine, because it decides how much text this
      // line consumes and so where the next one starts.
      line.setLineWidth(width);
      ++here;
    }
    layout.endLayout();
    // A blank paragraph still takes up a line on screen, so each paragraph counts for at least
    // one: "a\n\nb" gives 3 at a generous width.
    lines += std::max(1, here);
  }
  return lines;
}

}  // namespace

QString ProductDetailsScreen::dietLabel(std::optional<qint64> dietTypeId) {
  const auto look = dietLook(dietTypeId);
  return look ? look->label : QString();
}

// Builds the fixed frame (title bar, failure view, scroll area) once; later changes replace only
// the menu and the scrolled content. The signals are connected before fetchData so that no answer
// is missed, and the closing calls need m_actionsHolder, m_page and m_scroll to exist already.
ProductDetailsScreen::ProductDetailsScreen(AppContext& context, ProductModel product, QWidget* parent)
    : QWidget(parent), m_context(context), m_passed(std::move(product)) {
  setObjectName(QStringLiteral("ProductDetailsScreen"));
  kit::paintBackground(this, Qt::white);
  m_currentId = m_passed.id;
  m_bloc = &context.providers.read<ProductDetailBloc>();

  auto* column = kit::flushColumn(this);
  // An empty holder goes into the title bar, so refreshActions can swap the menu inside it without
  // touching the bar.
  m_actionsHolder = new QWidget();
  auto* holderRow = new QHBoxLayout(m_actionsHolder);
  holderRow->setContentsMargins(0, 0, 0, 0);
  column->addWidget(catalogue_ui::titleBar(
      QString(), [this] { m_context.router.pop(); }, {m_actionsHolder}, this));

  m_page = new ListPage(QStringLiteral("details"), this);
  auto* error = new QWidget(m_page);
  error->setObjectName(QStringLiteral("error_view"));
  auto* errorColumn = new QVBoxLayout(error);
  errorColumn->addStretch(1);
  QLabel* errorText = kit::text(QString(), 15, QFont::Normal, AppTheme::error, error);
  errorText->setAlignment(Qt::AlignCenter);
  errorText->setWordWrap(true);
  errorColumn->addWidget(errorText);
  auto* retry = new PrimaryButton(QStringLiteral("Retry"), error);
  retry->setObjectName(QStringLiteral("retry"));
  retry->setFixedWidth(160);
  retry->setOnPressed([this] { fetchData(); });
  errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
  errorColumn->addStretch(1);
  // The label is handed over along with the view because its text is not known yet; rebuild
  // supplies the message through showFailure.
  m_page->setFailureContent(error, errorText);
  m_scroll = framelessScrollArea(m_page);
  m_scroll->setObjectName(QStringLiteral("details_scroll"));
  m_page->setContent(m_scroll);
  column->addWidget(m_page, 1);

  connect(m_bloc, &BlocBase::stateChanged, this, &ProductDetailsScreen::onState);
  // POS mode and permissions both decide which entries the menu has, and either can change while
  // the screen is open.
  connect(&PosModeService::instance(), &PosModeService::isPosModeChanged, this, &ProductDetailsScreen::refreshActions);
  connect(&context.providers.read<RbacBloc>(), &BlocBase::stateChanged, this, &ProductDetailsScreen::refreshActions);
  refreshActions();
  fetchData();
  // Draws at once from the bloc's present state, without waiting for a state change.
  rebuild();
}

// Requests the product m_currentId names, for the branch of the product passed in or, if it has
// none, the current branch. The constructor, the Retry button and edit all come through here.
void ProductDetailsScreen::fetchData() {
  std::optional<qint64> branch = m_passed.branchId;
  if (!branch) {
    branch = catalogue_ui::branchId(m_context);
  }
  m_bloc->add(FetchProductById{m_currentId, branch});
  ProductSetupBloc& setup = m_context.providers.read<ProductSetupBloc>();
  // Setup data is requested only when it is not loaded yet and a branch is known. The product
  // request above goes out even without a branch.
  if (!std::holds_alternative<ProductSetupLoaded>(setup.state()) && branch) {
    setup.add(FetchSetupData{*branch, catalogue_ui::branchTypeId(m_context)});
  }
}

// Turns each bloc state into stored data, a message or navigation, then redraws. A failure is
// reported in a snack bar here as well; whether it also takes over the page is decided in rebuild.
void ProductDetailsScreen::onState() {
  const ProductDetailState& state = m_bloc->state();
  if (const auto* loaded = std::get_if<ProductDetailLoaded>(&state)) {
    // An answer for another product id is ignored, so a late reply for the earlier id cannot
    // replace the product after edit has changed m_currentId.
    if (loaded->product.id == m_currentId) {
      m_loaded = loaded->product;
    }
  } else if (const auto* success = std::get_if<ProductDetailSuccess>(&state)) {
    catalogue_ui::snack(m_context, success->message, SnackbarType::success);
    // The wording of the message is what tells a deletion from other successes: "Product Deleted"
    // matches after lowercasing, "Product updated" does not. Changing the message text can
    // therefore change whether the screen closes.
    if (success->message.toLower().contains(QStringLiteral("delete"))) {
      // The product list is requested again before leaving, so that the screens drawing from
      // ProductBloc can drop the deleted product.
      if (const auto branch = catalogue_ui::branchId(m_context)) {
        m_context.providers.read<ProductBloc>().add(FetchProducts{*branch, std::nullopt});
      }
      m_context.router.pop();
      // Skips the rebuild below, since this screen has just been popped.
      return;
    }
  } else if (const auto* failure = std::get_if<ProductDetailFailure>(&state)) {
    catalogue_ui::snack(m_context, failure->message, SnackbarType::error);
  }
  rebuild();
}

// Removes the old menu and creates a new one from the present mode and permissions. In POS mode,
// or with neither permission granted, there is no menu and m_menu stays null.
void ProductDetailsScreen::refreshActions() {
  if (m_menu) {
    m_menu->deleteLater();
    // Cleared at once because deleteLater only runs from the event loop, and the early returns
    // below must not leave menuButton() pointing at the old menu.
    m_menu = nullptr;
  }
  if (catalogue_ui::isPosMode()) {
    return;
  }
  std::vector<ActionMenuButton::Entry> entries;
  if (catalogue_ui::granted(m_context, AppPermission::updateProduct)) {
    entries.push_back({QStringLiteral("Edit"), QStringLiteral("edit")});
  }
  if (catalogue_ui::granted(m_context, AppPermission::deleteProduct)) {
    entries.push_back({QStringLiteral("Delete"), QStringLiteral("delete"), true});
  }
  if (entries.empty()) {
    return;
  }
  m_menu = new ActionMenuButton(true, std::move(entries), m_actionsHolder);
  m_actionsHolder->layout()->addWidget(m_menu);
  connect(m_menu, &ActionMenuButton::chosen, this, &ProductDetailsScreen::choose);
}

// Chooses between spinner, error and content, and for content builds a new page and swaps it in.
// The spinner and the error appear only while m_loaded is empty, so a later reload or failed
// action leaves the product on screen.
void ProductDetailsScreen::rebuild() {
  const ProductDetailState& state = m_bloc->state();
  if (!m_loaded && std::holds_alternative<ProductDetailLoading>(state)) {
    m_view = View::Spinner;
    m_page->showLoading();
    return;
  }
  if (const auto* failure = std::get_if<ProductDetailFailure>(&state); failure && !m_loaded) {
    m_view = View::Error;
    m_page->showFailure(QStringLiteral("Error: ") + failure->message);
    return;
  }
  // The remaining states end up here, including those before any answer, in which case shown() is
  // the product given to the constructor.
  m_view = View::Content;
  const ProductModel product = shown();
  auto* page = new QWidget();
  page->setObjectName(QStringLiteral("details_content"));
  auto* outer = new QHBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* centre = new QWidget(page);
  centre->setMaximumWidth(600);
  auto* column = new QVBoxLayout(centre);
  column->setContentsMargins(0, 0, 0, 40);
  column->setSpacing(16);
  column->addWidget(buildImageHeader(product));
  column->addWidget(buildInfo(product));
  if (product.variants && !product.variants->isEmpty()) {
    column->addWidget(buildVariants(product));
  }
  column->addStretch(1);
  outer->addStretch(1);
  // The large stretch factor gives the centre nearly all the width until it reaches its 600 pixel
  // maximum; beyond that the two outer stretches share the rest and keep it centred.
  outer->addWidget(centre, 100);
  outer->addStretch(1);
  // QScrollArea::setWidget deletes the widget it replaces immediately. Taking the old page out
  // first and using deleteLater keeps it alive until control returns to the event loop, which
  // matters because the picture buttons call rebuild from inside their own click handlers.
  QWidget* old = m_scroll->takeWidget();
  m_scroll->setWidget(page);
  m_content = page;
  if (old) {
    old->deleteLater();
  }
  m_page->showContent();
}

// Moves to another picture and redraws. Negative indexes, indexes past the end and the current
// index are ignored; without pictures the count is 0, so every index is refused.
void ProductDetailsScreen::setImageIndex(int index) {
  const qsizetype count = shown().images ? shown().images->size() : 0;
  if (index < 0 || index >= count || index == m_imageIndex) {
    return;
  }
  m_imageIndex = index;
  rebuild();
}

// Stores the index without a range check; buildInfo and buildVariants test it before use, so with
// an index outside the list they draw no diet pill and no price cards.
void ProductDetailsScreen::selectVariant(int index) {
  m_selectedVariant = index;
  rebuild();
}

// Returns the picture area: a 300 pixel high placeholder without images, otherwise a 380 pixel
// high picture, with arrows and dots only when there is more than one image.
QWidget* ProductDetailsScreen::buildImageHeader(const ProductModel& product) {
  const QList<ProductImageModel> images = product.images.value_or(QList<ProductImageModel>());
  auto* header = new QWidget();
  header->setObjectName(QStringLiteral("image_header"));
  if (images.isEmpty()) {
    header->setFixedHeight(300);
    auto* layout = new QVBoxLayout(header);
    auto* box = new OrderRoundedBox(header);
    box->setLook(AppTheme::lightGreyFill, AppTheme::lightGreyFill, 0, 0);
    auto* inner = new QVBoxLayout(box);
    inner->addWidget(AppIcons::label(AppIcon::ImageOff, 72, AppTheme::disabledText, box), 0, Qt::AlignCenter);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    return header;
  }
  header->setFixedHeight(380);
  auto* layout = new QGridLayout(header);
  layout->setContentsMargins(0, 0, 0, 0);
  // A reloaded product may have fewer pictures than the one before, so the index is limited for
  // drawing: with 3 pictures, 4 becomes 2. The list is not empty here, so the upper bound is at
  // least 0, as std::clamp requires.
  const int index = std::clamp(m_imageIndex, 0, int(images.size()) - 1);
  auto* picture = new OrderProductImage(AppIcon::ImageOff, AppIcon::ImageOff, header);
  picture->setObjectName(QStringLiteral("image_page"));
  picture->setUrl(images.at(index).imageUrl.value_or(QString()));
  picture->setAccessibleName(QStringLiteral("Picture %1 of %2").arg(index + 1).arg(images.size()));
  // The picture spans all nine grid cells. The arrows and dots are put into cells of the same grid
  // afterwards, so they lie on top of it: arrows at the sides of the middle row, dots at the
  // bottom centre.
  layout->addWidget(picture, 0, 0, 3, 3);
  if (images.size() > 1) {
    auto* previous = new IconButton(AppIcon::ChevronLeft, AppTheme::onSurface, 24, header);
    previous->setObjectName(QStringLiteral("previous_image"));
    previous->setAccessibleName(QStringLiteral("Previous picture"));
    AppTheme::setRole(previous, QStringLiteral("pictureDisc"));
    connect(previous, &QAbstractButton::clicked, this, [this] {
      if (m_imageIndex > 0) {
        setImageIndex(m_imageIndex - 1);
      }
    });
    auto* next = new IconButton(AppIcon::ChevronRight, AppTheme::onSurface, 24, header);
    next->setObjectName(QStringLiteral("next_image"));
    next->setAccessibleName(QStringLiteral("Next picture"));
    AppTheme::setRole(next, QStringLiteral("pictureDisc"));
    const int last = int(images.size()) - 1;
    connect(next, &QAbstractButton::clicked, this, [this, last] {
      if (m_imageIndex < last) {
        setImageIndex(m_imageIndex + 1);
      }
    });
    layout->addWidget(previous, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(next, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    auto* dots = new QWidget(header);
    dots->setObjectName(QStringLiteral("image_dots"));
    auto* dotRow = new QHBoxLayout(dots);
    dotRow->setSpacing(6);
    for (int i = 0; i < images.size(); ++i) {
      auto* dot = new QWidget(dots);
      // The current picture's dot is a 20 pixel bar and the others are 8 pixel squares, so
      // position is shown by shape as well as by role.
      dot->setFixedSize(i == index ? 20 : 8, 8);
      AppTheme::setRole(dot, QStringLiteral("imageDot"), i == index ? QStringLiteral("current") : QString());
      dotRow->addWidget(dot);
    }
    layout->addWidget(dots, 2, 1, Qt::AlignHCenter | Qt::AlignBottom);
  }
  return header;
}

// Returns name, category, diet pill and description. Optional parts are left out when they have no
// value, but a missing or empty category reads "General".
QWidget* ProductDetailsScreen::buildInfo(const ProductModel& product) {
  auto* info = new QWidget();
  auto* column = new QVBoxLayout(info);
  column->setContentsMargins(20, 0, 20, 0);
  column->setSpacing(8);
  auto* name = kit::text(product.name.value_or(QString()), 24, QFont::Bold, AppTheme::onSurface, info);
  name->setObjectName(QStringLiteral("product_name"));
  name->setWordWrap(true);
  column->addWidget(name);
  QString category;
  if (product.category) {
    category = product.category->value().name.value_or(QString());
  }
  auto* categoryLabel = kit::text(category.isEmpty() ? QStringLiteral("General") : category, 14, QFont::Normal,
                                  AppTheme::mutedText, info);
  categoryLabel->setObjectName(QStringLiteral("category_name"));
  column->addWidget(categoryLabel);
  const QList<VariantModel> variants = product.variants.value_or(QList<VariantModel>());
  // The diet type belongs to the variant, not the product, so the pill can change or vanish when
  // another chip is chosen.
  if (m_selectedVariant >= 0 && m_selectedVariant < variants.size()) {
    if (const auto look = dietLook(variants.at(m_selectedVariant).productDietTypeId)) {
      auto* pill = kit::text(look->label, 12, QFont::DemiBold, look->text, info);
      pill->setObjectName(QStringLiteral("diet_label"));
      pill->setStyleSheet(
          AppTheme::themed(QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 3px 10px;"))
              .arg(look->background.name(), look->text.name()));
      column->addWidget(pill, 0, Qt::AlignLeft);
    }
  }
  const QString description = product.description.value_or(QString());
  if (!description.isEmpty()) {
    auto* text = kit::text(description, 14, QFont::Normal, AppTheme::onSurface, info);
    text->setObjectName(QStringLiteral("description"));
    text->setWordWrap(true);
    // The new label has no laid-out width yet, so the text width is worked out from the viewport,
    // held between 200 and 600, less the 20 pixel margin on each side. An 800 pixel viewport gives
    // 560.
    const int width = std::min(600, std::max(200, m_scroll->viewport()->width())) - 40;
    const bool long3 = lineCount(description, text->font(), width) > 3;
    if (long3 && !m_descriptionExpanded) {
      // Limiting the height cuts the text after three lines; the 2 extra pixels leave a little
      // room below the third.
      text->setMaximumHeight(text->fontMetrics().lineSpacing() * 3 + 2);
    }
    column->addWidget(text);
    // long3 is measured on the full text whatever the expanded state, so the toggle remains to
    // offer "Show less" once the text is open.
    if (long3) {
      auto* toggle = new LinkButton(m_descriptionExpanded ? QStringLiteral("Show less") : QStringLiteral("Show more"),
                                    {AppTheme::primary, 13, true, false}, info);
      toggle->setObjectName(QStringLiteral("description_toggle"));
      connect(toggle, &QAbstractButton::clicked, this, [this] {
        m_descriptionExpanded = !m_descriptionExpanded;
        // The toggle sits on the page that rebuild replaces, so the redraw is queued until the
        // click has been handled.
        QMetaObject::invokeMethod(this, &ProductDetailsScreen::rebuild, Qt::QueuedConnection);
      });
      column->addWidget(toggle, 0, Qt::AlignLeft);
    }
  }
  return info;
}

// Returns a sideways-scrolling row of variant chips and, below it, one card for each pricing of
// the chosen variant. rebuild calls it only when there are variants.
QWidget* ProductDetailsScreen::buildVariants(const ProductModel& product) {
  const QList<VariantModel> variants = product.variants.value_or(QList<VariantModel>());
  auto* section = new QWidget();
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(20, 0, 20, 0);
  column->setSpacing(10);
  column->addWidget(kit::text(QStringLiteral("Variant"), 16, QFont::DemiBold, AppTheme::onSurface, section));
  auto* chips = framelessScrollArea(section);
  chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chips->setFixedHeight(52);
  auto* chipRowWidget = new QWidget(chips);
  auto* chipRow = new QHBoxLayout(chipRowWidget);
  chipRow->setContentsMargins(2, 2, 2, 2);
  chipRow->setSpacing(8);
  for (int i = 0; i < variants.size(); ++i) {
    OrderTapCard* chip = kit::tapCard(QStringLiteral("variant_chip"), chipRowWidget);
    const bool selected = i == m_selectedVariant;
    kit::markChoice(chip, selected, 2, 18);
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(14, 6, 14, 6);
    auto* label = kit::text(QString(), 14, selected ? QFont::DemiBold : QFont::Normal,
                            selected ? AppTheme::primary : AppTheme::onSurface, chip);
    // Long names are shortened to 200 pixels so one chip cannot fill the row; the accessible name
    // below keeps the full text.
    label->setText(label->fontMetrics().elidedText(variants.at(i).name, Qt::ElideRight, 200));
    layout->addWidget(label);
    chip->setAccessibleName(variants.at(i).name);
    connect(chip, &QAbstractButton::clicked, this, [this, i] {
      // Sets the member directly instead of calling selectVariant, which would rebuild at once
      // while this chip is still handling its click.
      m_selectedVariant = i;
      QMetaObject::invokeMethod(this, &ProductDetailsScreen::rebuild, Qt::QueuedConnection);
    });
    chipRow->addWidget(chip);
  }
  chipRow->addStretch(1);
  chips->setWidget(chipRowWidget);
  column->addWidget(chips);
  if (m_selectedVariant >= 0 && m_selectedVariant < variants.size()) {
    // A variant without pricings gives an empty list and so no cards. Within a card, a missing
    // price is shown as 0.
    for (const PricingModel& pricing : variants.at(m_selectedVariant).pricings.value_or(QList<PricingModel>())) {
      auto* card = new OrderRoundedBox(section);
      card->setObjectName(QStringLiteral("pricing_card"));
      card->setLook(Qt::white, AppTheme::divider, 1, 12);
      auto* layout = new QVBoxLayout(card);
      layout->setContentsMargins(14, 10, 14, 10);
      layout->addWidget(kit::text(pricing.name.value_or(QString()), 15, QFont::DemiBold, AppTheme::onSurface, card));
      auto* price = kit::text(
          pricing.currency.value_or(QString()) + QLatin1Char(' ') + catalogue_ui::wholePrice(pricing.price.value_or(0)),
          14, QFont::Normal, AppTheme::primary, card);
      price->setObjectName(QStringLiteral("price"));
      layout->addWidget(price);
      column->addWidget(card);
    }
  }
  return section;
}

// The values are those refreshActions gives its entries, so the two must be changed together; any
// other value does nothing. Both actions are coroutines and are started detached, as a slot cannot
// await them.
void ProductDetailsScreen::choose(const QString& value) {
  if (value == QStringLiteral("edit")) {
    detach(edit(), QStringLiteral("ProductDetailsScreen.edit"));
  } else if (value == QStringLiteral("delete")) {
    detach(confirmDelete(), QStringLiteral("ProductDetailsScreen.delete"));
  }
}

QCoro::Task<> ProductDetailsScreen::edit() {
  // Taken before the first suspension, because the screen may be gone when the editor returns; no
  // member may be touched after the co_await until the guard has been checked.
  const AwaitGuard guard = m_awaits.guard();
  const std::any result = co_await m_context.router.pushForResult(QStringLiteral("/edit-product"), shown());
  if (!guard) {
    co_return;
  }
  // The pointer form of any_cast gives null on a type mismatch or an empty result, so the checks
  // can follow one another. The text "deleted" closes this screen too, a qint64 becomes the id to
  // follow, and anything else just reloads the same product.
  if (const auto* text = std::any_cast<QString>(&result); text && *text == QStringLiteral("deleted")) {
    m_context.router.pop();
    co_return;
  }
  if (const auto* id = std::any_cast<qint64>(&result)) {
    m_currentId = *id;
  }
  fetchData();
}

QCoro::Task<> ProductDetailsScreen::confirmDelete() {
  const AwaitGuard guard = m_awaits.guard();
  // One deletion at a time: a second press while its question is open is dropped.
  const SubmissionGate::Attempt attempt = m_deleteGate->attempt();
  if (!attempt) {
    co_return;
  }
  const AppConfirmDialog::Options options =
      kit::deleteQuestion(QStringLiteral("Delete Product"), kit::deleteNamedMessage(shown().name.value_or(QString())));
  // The answer is optional, and only an explicit true goes on; false and no answer both end here.
  const std::optional<bool> answer = co_await AppConfirmDialog::show(this, options);
  if (!guard || answer != true) {
    co_return;
  }
  // This only sends the request. The message and the closing of the screen follow in onState when
  // the bloc reports the outcome.
  m_bloc->add(product_detail::DeleteProduct{shown().id});
}

}  // namespace velto
