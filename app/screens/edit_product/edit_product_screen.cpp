/*
 * Builds the product editor, keeps a working copy of the product and stores that copy on the
 * server as a draft. m_record stays the product as it was opened, while m_images, m_variants,
 * m_categoryId and m_currentProductId hold the working state; isDirty() compares the two. A live
 * product gets a draft copy soon after opening, and from then on m_currentProductId differs from
 * m_record.id, which saving, discarding and deleting rely on. State changes of the blocs redraw
 * the form or report an outcome, and the ways out end in close(), which pops the page once.
 */
#include "screens/edit_product/edit_product_screen.h"
#include "blocs/catalogue_reads.h"
#include "core/utils/money.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"
#include "widgets/list_page.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/draft_bloc/draft_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_detail_bloc/product_detail_bloc.h"
#include "blocs/product_detail_bloc/product_editing.h"
#include "blocs/product_setup_bloc/product_setup_bloc.h"
#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/file_selector.h"
#include "core/utils/detach.h"
#include "core/utils/error_handler.h"
#include "screens/edit_product/add_variant_screen.h"
#include "screens/edit_product/widgets/category_selection_sheet.h"
#include "screens/edit_product/widgets/department_selection_sheet.h"
#include "screens/edit_product/widgets/editor_parts.h"
#include "screens/edit_product/widgets/product_image_picker.h"
#include "screens/edit_product/widgets/variant_card.h"
#include "widgets/accessibility.h"
#include "widgets/app_badge.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/custom_text_field.h"
#include "widgets/delete_question.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/submission_gate.h"
#include "widgets/tap_card.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

namespace {

// Used both to fill m_categoryId and in isDirty(), so that an untouched category compares equal.
std::optional<qint64> recordCategoryId(const ProductModel& product) { return product.effectiveCategoryId(); }

// A record's list equals the working one only when the record has the list at all.
template <typename T>
bool sameList(const std::optional<QList<T>>& recorded, const QList<T>& working) {
  return recorded && *recorded == working;
}

// A missing value becomes JSON null, so the key is still present in the input.
QJsonValue optionalValue(std::optional<qint64> value) { return value ? QJsonValue(*value) : QJsonValue(); }

}  // namespace

QString EditProductScreen::trimmed(const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); }

QJsonArray EditProductScreen::variantEntries(const QList<VariantModel>& variants) {
  QJsonArray entries;
  for (const VariantModel& variant : variants) {
    QJsonObject entry;
    entry.insert(QStringLiteral("name"), variant.name);
    entry.insert(QStringLiteral("productDietTypeId"), optionalValue(variant.productDietTypeId));
    QJsonArray pricings;
    // The price is rounded to paisa by way of whole hundredths: 49.996 becomes 4999.6, then 5000,
    // then 50. A missing price is written as 0 and a missing name as null.
    for (const PricingModel& pricing : variant.pricings.value_or(QList<PricingModel>())) {
      QJsonObject line;
      line.insert(QStringLiteral("name"), pricing.name ? QJsonValue(*pricing.name) : QJsonValue());
      // The price keeps its paisa (two decimals); whole rupees are sent as whole numbers.
      line.insert(QStringLiteral("price"), std::round(pricing.price.value_or(0) * 100.0) / 100.0);
      // An id of 0 marks a line that has none yet, so the key is left out instead of sending 0.
      // The same holds for the variant below.
      if (pricing.id != 0) {
        line.insert(QStringLiteral("id"), pricing.id);
      }
      pricings.append(line);
    }
    entry.insert(QStringLiteral("pricings"), pricings);
    if (variant.id != 0) {
      entry.insert(QStringLiteral("id"), variant.id);
    }
    entries.append(entry);
  }
  return entries;
}

EditProductScreen::EditProductScreen(AppContext& context, ProductModel product, bool deleteOnDiscard, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_record(std::move(product)),
      m_deleteOnDiscard(deleteOnDiscard),
      m_repo(context.providers.read<ProductEditing>()) {
  setObjectName(QStringLiteral("EditProductScreen"));
  kit::paintBackground(this, AppTheme::pageWash);
  Providers& providers = context.providers;
  m_detail = &providers.read<ProductDetailBloc>();
  m_products = &providers.read<ProductBloc>();
  m_drafts = &providers.read<DraftBloc>();
  m_setup = &providers.read<ProductSetupBloc>();
  // The working state starts as a copy of the record. Later changes go to these members and
  // m_record is left alone, since isDirty() needs it for comparison.
  m_currentProductId = m_record.id;
  m_categoryId = recordCategoryId(m_record);
  m_images = m_record.images.value_or(QList<ProductImageModel>());
  m_variants = m_record.variants.value_or(QList<VariantModel>());
  // For a live product the set of draft variants stays empty until its draft copy has been
  // fetched, so a variant deleted before that leaves the working list only.
  if (m_record.isDraft.value_or(false)) {
    takeDraftVariants(m_variants);
  }
  m_branchId = catalogue_ui::branchId(context);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The form and the variant page share this stack: openVariantPage() puts its page on top and
  // returns to m_formPage afterwards, so the form keeps its fields and their text.
  m_pages = new QStackedWidget(this);
  outer->addWidget(m_pages);
  m_formPage = new QWidget(m_pages);
  m_pages->addWidget(m_formPage);
  auto* column = kit::flushColumn(m_formPage);

  // Top bar: back, title, menu badge, delete.
  kit::TitleBarLook look;
  look.height = 56;
  look.margins = QMargins(4, 0, 12, 0);
  look.spacing = -1;
  look.titleName = QStringLiteral("title");
  look.titleFont = AppTheme::font(20, QFont::DemiBold);
  look.titleColor = AppTheme::onSurface;
  look.speaksTitle = false;
  look.titleTakesRoom = false;
  look.stretchAfterTitle = true;
  look.trailingSpacing = -1;
  auto* back = new IconButton(AppIcon::ChevronLeft, AppTheme::onSurface, 24);
  back->setObjectName(QStringLiteral("back_button"));
  back->setAccessibleName(QStringLiteral("Back"));
  const kit::TitleBar bar = kit::titleBar(
      title(), look, back, [this] { handleBackNavigation(); }, m_formPage);
  m_title = bar.title;
  AppBadge::Options badgeLook;
  badgeLook.upperCase = true;
  badgeLook.fontSize = 10;
  m_typeBadge = new AppBadge(QString(), badgeLook, bar.widget);
  m_typeBadge->setObjectName(QStringLiteral("type_badge"));
  // The badge is placed by the title's position in the row, which keeps it right behind the title
  // whatever else the bar holds.
  bar.row->insertWidget(bar.row->indexOf(m_title) + 1, m_typeBadge);
  m_delete = new IconButton(AppIcon::Delete, AppTheme::error, 22, bar.widget);
  m_delete->setObjectName(QStringLiteral("delete_product"));
  m_delete->setAccessibleName(QStringLiteral("Delete"));
  connect(m_delete, &QAbstractButton::clicked, this, &EditProductScreen::requestDelete);
  bar.trailing->addWidget(m_delete);
  column->addWidget(bar.widget);

  m_body = new ListPage(QStringLiteral("editor"), m_formPage);
  const editor_parts::ScrollingForm page = editor_parts::scrollingForm(m_body, 14);
  page.scroll->setObjectName(QStringLiteral("editor_scroll"));
  QWidget* form = page.form;
  QVBoxLayout* formColumn = page.column;
  // The holder keeps the pictures' place at the top of the form, because rebuildStrip() replaces
  // the strip inside it again and again.
  m_stripHolder = new QWidget(form);
  auto* stripLayout = new QVBoxLayout(m_stripHolder);
  stripLayout->setContentsMargins(0, 0, 0, 0);
  formColumn->addWidget(m_stripHolder);

  m_name =
      kit::textField(QStringLiteral("product_name"),
                     {.label = QStringLiteral("Product name"), .hint = QStringLiteral("Enter product name")}, form);
  m_name->setText(m_record.name.value_or(QString()));
  formColumn->addWidget(m_name);

  formColumn->addWidget(kit::text(QStringLiteral("Category"), 14, QFont::DemiBold, AppTheme::onSurface, form));
  m_categoryField = kit::tapCard(QStringLiteral("category_field"), form);
  m_categoryField->setFixedHeight(48);
  auto* categoryRow = new QHBoxLayout(m_categoryField);
  categoryRow->setContentsMargins(14, 0, 12, 0);
  m_categoryLabel = kit::text(QString(), 14, QFont::Normal, AppTheme::onSurface, m_categoryField);
  categoryRow->addWidget(m_categoryLabel, 1);
  m_categorySpinner = new AppLoadingIndicator(AppTheme::primary, 16, 2, m_categoryField);
  categoryRow->addWidget(m_categorySpinner);
  m_categoryArrow = AppIcons::label(AppIcon::ChevronDown, 18, AppTheme::mutedText, m_categoryField);
  categoryRow->addWidget(m_categoryArrow);
  connect(m_categoryField, &QAbstractButton::clicked, this, &EditProductScreen::tapCategory);
  formColumn->addWidget(m_categoryField);

  m_description = kit::textField(QStringLiteral("product_description"),
                                 {.label = QStringLiteral("Product Description"),
                                  .hint = QStringLiteral("Enter your product description"),
                                  .maxLines = 4},
                                 form);
  m_description->setText(m_record.description.value_or(QString()));
  formColumn->addWidget(m_description);

  auto* variantHeader = new QHBoxLayout();
  auto* accent = new QWidget(form);
  accent->setFixedSize(4, 20);
  accent->setStyleSheet(AppTheme::themed(QStringLiteral("background: %primary%; border-radius: 2px;")));
  variantHeader->addWidget(accent);
  variantHeader->addWidget(kit::text(QStringLiteral("Variants"), 16, QFont::DemiBold, AppTheme::onSurface, form));
  m_variantCount = kit::text(QString(), 12, QFont::DemiBold, AppTheme::mutedText, form);
  m_variantCount->setObjectName(QStringLiteral("variant_count"));
  m_variantCount->setStyleSheet(
      AppTheme::themed(QStringLiteral("background: %lightGreyFill%; border-radius: 9px; padding: 1px 8px;")));
  variantHeader->addWidget(m_variantCount);
  variantHeader->addStretch(1);
  PrimaryButton::Options addLook;
  addLook.height = 36;
  addLook.width = 90;
  m_addVariant = new PrimaryButton(QStringLiteral("Add"), addLook, form);
  m_addVariant->setObjectName(QStringLiteral("add_variant"));
  m_addVariant->setAccessibleName(QStringLiteral("Add variant"));
  variantHeader->addWidget(m_addVariant);
  formColumn->addLayout(variantHeader);
  m_variantList = new QWidget(form);
  m_variantLayout = kit::flushColumn(m_variantList, 16);
  formColumn->addWidget(m_variantList);
  formColumn->addStretch(1);
  page.scroll->setWidget(form);
  m_body->setContent(page.scroll);
  m_body->showContent();
  column->addWidget(m_body, 1);

  m_save = editor_parts::bottomBar(column, m_formPage, QStringLiteral("Save Changes"), QStringLiteral("save_changes"),
                                   [this] { save(); });
  m_saveGate->drive(m_save);

  // Escape asks the same as the back arrow.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_formPage);
  // With this context the key works while the focus is on the form page or inside it, not while it
  // is on the variant page, which is a sibling in the stack.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, &EditProductScreen::handleBackNavigation);

  connect(m_detail, &BlocBase::stateChanged, this, &EditProductScreen::onDetailState);
  connect(m_products, &BlocBase::stateChanged, this, &EditProductScreen::onProductState);
  connect(m_drafts, &BlocBase::stateChanged, this, &EditProductScreen::onDraftState);
  connect(m_setup, &BlocBase::stateChanged, this, &EditProductScreen::rebuildForm);
  // The first drawing comes after the widgets and connections above, because the rebuild methods
  // use the labels, buttons and layouts without testing them for null.
  rebuildForm();
  rebuildStrip();
  rebuildVariants();
  // Runs from the event loop, once the constructor has returned, and is dropped by Qt if the
  // screen is destroyed before that.
  QTimer::singleShot(0, this, &EditProductScreen::firstFrame);
}

EditProductScreen::~EditProductScreen() = default;

// The title follows the record as it was opened, so a live product keeps "Edit Product" after a
// draft copy has been made for it.
QString EditProductScreen::title() const {
  return m_record.isDraft.value_or(false) ? QStringLiteral("Create Product") : QStringLiteral("Edit Product");
}

void EditProductScreen::firstFrame() {
  // Without a branch neither the setup data nor a draft is requested.
  if (!m_branchId) {
    return;
  }
  m_setup->add(FetchSetupData{*m_branchId, std::nullopt});
  // A draft is edited in place; just a live product with a real id needs a copy, so that its
  // published version stays unchanged while the user edits.
  if (!m_record.isDraft.value_or(false) && m_currentProductId > 0) {
    detach(createDraftForLiveProduct(), QStringLiteral("EditProductScreen.createDraft"));
  }
}

// Makes the draft copy and switches the working state over to it. m_branchId must be set, as
// firstFrame() has checked. The guard is tested after each wait, before a member is touched.
QCoro::Task<> EditProductScreen::createDraftForLiveProduct() {
  const AwaitGuard guard = m_awaits.guard();
  const qint64 branch = *m_branchId;
  m_initialising = true;
  m_body->showLoading();
  std::exception_ptr failure;
  try {
    const qint64 draftId = co_await m_repo.createProductNewDraft(m_currentProductId);
    if (!guard) {
      co_return;
    }
    const ProductModel draft = co_await m_repo.getProductById(draftId, branch);
    if (!guard) {
      co_return;
    }
    // The id, pictures and variants are taken over together, after both calls have succeeded. If
    // the second call fails, the page still works on the live product's id, and ensureDraft() can
    // provide a draft later.
    m_currentProductId = draftId;
    m_images = draft.images.value_or(QList<ProductImageModel>());
    m_variants = draft.variants.value_or(QList<VariantModel>());
    takeDraftVariants(m_variants);
  } catch (const std::exception&) {
    // The exception is kept rather than reported here, so that success and failure share the steps
    // below: the loading view goes and the lists are redrawn before the message appears.
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  m_initialising = false;
  m_body->showContent();
  rebuildStrip();
  rebuildVariants();
  if (failure) {
    catalogue_ui::snack(m_context,
                        QStringLiteral("Failed to initialize editing draft: ") + ErrorHandler::formatError(failure),
                        SnackbarType::error);
  }
}

// Remembers which variants belong to the working draft; openVariantPage() and
// confirmDeleteVariant() use the set to decide whether something is deleted on the server. Ids of
// 0 are skipped, because such variants are not stored yet.
void EditProductScreen::takeDraftVariants(const QList<VariantModel>& variants) {
  m_draftVariantIds.clear();
  for (const VariantModel& variant : variants) {
    if (variant.id > 0) {
      m_draftVariantIds.insert(variant.id);
    }
  }
}

// No value means that the diet types are unknown, because the setup is not loaded or the product's
// type is not in it. An empty list means that the type was found but has no diet types.
// rebuildForm() enables "Add" in the second case and not in the first.
std::optional<QList<DietTypeModel>> EditProductScreen::menuDietTypes() const {
  const auto* loaded = m_setup ? std::get_if<ProductSetupLoaded>(&m_setup->state()) : nullptr;
  if (!loaded || !m_record.productTypeId) {
    return std::nullopt;
  }
  for (const ProductTypeModel& type : loaded->productTypes) {
    if (type.id == *m_record.productTypeId) {
      return type.dietTypes.value_or(QList<DietTypeModel>());
    }
  }
  return std::nullopt;
}

QList<DietTypeModel> EditProductScreen::sectionDietTypes() const {
  // A mart gets an empty list, so its variant cards and the page for editing a variant are given
  // no diet types.
  if (catalogue_ui::isMart(m_context)) {
    return {};
  }
  return menuDietTypes().value_or(QList<DietTypeModel>());
}

// Looks for the name in the loaded categories first and falls back to the one inside the record.
// Until the setup has loaded, a category that is not the record's own has no known name, so a
// general text stands in for it.
QString EditProductScreen::categoryText() const {
  if (!m_categoryId) {
    return QStringLiteral("Select Category");
  }
  const qint64 id = *m_categoryId;
  // The record can carry its category as a plain id or as an embedded object, and a match with
  // either makes the selected category its own.
  const bool recordOwn = m_record.categoryId == id || (m_record.category && m_record.category->value().id == id);
  const std::optional<QString> recordName =
      m_record.category ? m_record.category->value().name : std::optional<QString>();
  if (const auto* loaded = std::get_if<ProductSetupLoaded>(&m_setup->state())) {
    for (const CategoryModel& category : loaded->categories) {
      if (category.id == id) {
        return category.name.value_or(QString());
      }
    }
    // The list is loaded but lacks this id: the record's own category still shows its name, while
    // another id is shown as if nothing were selected.
    if (recordOwn) {
      return m_record.category ? recordName.value_or(QStringLiteral("Unknown")) : QStringLiteral("Unknown");
    }
    return QStringLiteral("Select Category");
  }
  if (recordOwn) {
    return m_record.category ? recordName.value_or(QStringLiteral("Loading...")) : QStringLiteral("Loading...");
  }
  return QStringLiteral("Category Selected");
}

void EditProductScreen::setSelectedCategoryId(std::optional<qint64> id) {
  m_categoryId = id;
  rebuildForm();
}

// Redraws what depends on the setup data and the selected category. It runs on each state change
// of m_setup and after a category was picked, so it has to be repeatable: it sets every value anew
// and builds no widgets except the variant cards.
void EditProductScreen::rebuildForm() {
  if (!m_setup) {
    return;
  }
  const ProductSetupState& setup = m_setup->state();
  QString typeName;
  if (const auto* loaded = std::get_if<ProductSetupLoaded>(&setup); loaded && m_record.productTypeId) {
    for (const ProductTypeModel& type : loaded->productTypes) {
      if (type.id == *m_record.productTypeId && type.name) {
        typeName = *type.name;
        break;
      }
    }
  }
  m_typeBadge->setText(typeName);
  m_typeBadge->setVisible(!typeName.isEmpty());
  const QString text = categoryText();
  m_categoryLabel->setText(text);
  // The colour is decided by the text itself, so the wording used in categoryText() matters here.
  AppTheme::setTextColor(m_categoryLabel,
                         text.contains(QStringLiteral("Select")) ? AppTheme::hintText : AppTheme::onSurface);
  m_categoryField->setAccessibleName(QStringLiteral("Category: ") + text);
  const bool loading = std::holds_alternative<ProductSetupLoading>(setup);
  m_categorySpinner->setVisible(loading);
  m_categoryArrow->setVisible(!loading);
  m_categoryField->setLook(
      Qt::white, std::holds_alternative<ProductSetupError>(setup) ? AppTheme::error : AppTheme::inputBorder, 1, 10);
  const bool canAdd = menuDietTypes().has_value();
  // An empty function leaves "Add" without an action as long as the diet types are unknown.
  m_addVariant->setOnPressed(canAdd ? std::function<void()>([this] { addVariant(); }) : std::function<void()>());
  m_save->setLoading(m_saveGate->busy() || std::holds_alternative<ProductDetailLoading>(m_detail->state()));
  // The cards are built with the diet types, which may have just arrived, so they are made anew as
  // well.
  rebuildVariants();
}

// Replaces the whole strip instead of updating it. It has to be called after a change to m_images
// or m_uploading, since the strip gets both when it is built.
void EditProductScreen::rebuildStrip() {
  if (m_strip) {
    // deleteLater() lets a handler of the old strip that is still running return before the strip
    // goes.
    m_strip->deleteLater();
  }
  QStringList urls;
  for (const ProductImageModel& image : m_images) {
    if (image.imageUrl) {
      urls.append(*image.imageUrl);
    }
  }
  const AwaitGuard guard = m_awaits.guard();
  // Filtered in the same way as the addresses above, so that a tile's index finds its picture.
  // With pictures 5 (no address), 8 and 9 there are two tiles, and index 0 stands for picture 8.
  QList<qint64> ids;
  for (const ProductImageModel& image : m_images) {
    if (image.imageUrl) {
      ids.append(image.id);
    }
  }
  // The callbacks carry their own copy of the ids, so they stay matched to the tiles shown even if
  // m_images changes before the next rebuild.
  m_strip = new ProductImagePicker(
      urls, m_uploading, [this, guard, ids](int index) -> QCoro::Task<> { return removeImage(ids.value(index)); },
      [this] { pickImage(); }, m_stripHolder);
  m_stripHolder->layout()->addWidget(m_strip);
  // The new tiles come last in the Tab order: put them back before the name field.
  a11y::orderTabsAsTree(m_formPage);
}

// Each card's actions are bound to its position, which holds until m_variants changes; code that
// changes the list therefore calls this method afterwards.
void EditProductScreen::rebuildVariants() {
  kit::clearLayout(m_variantLayout, /*hideWidgets=*/false);
  const QList<DietTypeModel> diets = sectionDietTypes();
  for (int i = 0; i < m_variants.size(); ++i) {
    m_variantLayout->addWidget(new VariantCard(
        m_variants.at(i), diets, [this, i] { detach(editVariant(i), QStringLiteral("EditProductScreen.editVariant")); },
        [this, i] { detach(confirmDeleteVariant(i), QStringLiteral("EditProductScreen.deleteVariant")); },
        m_variantList));
  }
  m_variantCount->setText(QString::number(m_variants.size()));
  // The new cards come last in the Tab order: put them back between "Add" and "Save Changes".
  a11y::orderTabsAsTree(m_formPage);
}

// Texts are compared trimmed on both sides, so "Tea " against a recorded "Tea" is no change. The
// variants and pictures are compared as whole lists, which makes their order count too.
bool EditProductScreen::isDirty() const {
  return m_name->text().trimmed() != trimmed(m_record.name) ||
         m_description->text().trimmed() != trimmed(m_record.description) ||
         m_categoryId != recordCategoryId(m_record) || !sameList(m_record.variants, m_variants) ||
         !sameList(m_record.images, m_images);
}

// Reads the fields at the moment of the call. Missing ids are written as null, and the variants
// carry their price lines with them.
QJsonObject EditProductScreen::draftInput() const {
  QJsonObject input;
  input.insert(QStringLiteral("name"), m_name->text().trimmed());
  input.insert(QStringLiteral("description"), m_description->text().trimmed());
  input.insert(QStringLiteral("branchId"), optionalValue(m_branchId));
  input.insert(QStringLiteral("productTypeId"), optionalValue(m_record.productTypeId));
  input.insert(QStringLiteral("categoryId"), optionalValue(m_categoryId));
  input.insert(QStringLiteral("variants"), variantEntries(m_variants));
  return input;
}

// The draft's input with two keys on top: inserting "name" again replaces the field's current text
// by the name that saveTask() checked, which may have been read before the department sheet was
// open.
QJsonObject EditProductScreen::finalInput(const QString& name) const {
  QJsonObject input = draftInput();
  input.insert(QStringLiteral("name"), name);
  input.insert(QStringLiteral("isFinalizing"), true);
  return input;
}

void EditProductScreen::close(std::any result) {
  if (m_closing) {
    return;
  }
  // The flag is set before the pop, so that a second call does nothing and the bloc handlers
  // ignore states that arrive while the page is going away.
  m_closing = true;
  m_context.router.pop(std::move(result));
}

// ---- pictures

void EditProductScreen::pickImage() { detach(pickImageTask(), QStringLiteral("EditProductScreen.pickImage")); }

// Makes sure that m_currentProductId names a draft before something is written to it. An id of 0
// gets a new draft, and a live product gets a copy. With live product 40 and new draft 91, a
// second call finds 91 and does nothing. Without a branch nothing is created, which callers must
// allow for.
QCoro::Task<> EditProductScreen::ensureDraft() {
  const AwaitGuard guard = m_awaits.guard();
  if (m_currentProductId == 0 && m_branchId) {
    const qint64 id = co_await m_repo.createProductDraft(*m_branchId, m_record.productTypeId.value_or(0));
    if (guard) {
      m_currentProductId = id;
    }
  } else if (m_currentProductId == m_record.id && !m_record.isDraft.value_or(false) && m_branchId) {
    const qint64 id = co_await m_repo.createProductNewDraft(m_currentProductId);
    if (guard) {
      m_currentProductId = id;
    }
  }
}

QCoro::Task<> EditProductScreen::pickImageTask() {
  const AwaitGuard guard = m_awaits.guard();
  if (!co_await catalogue_ui::online(m_context, this) || !guard) {
    co_return;
  }
  // Tested before the file dialog opens, so that the user does not choose a picture that cannot be
  // added.
  if (m_images.size() >= ProductImagePicker::kMaxImages) {
    catalogue_ui::snack(m_context, QStringLiteral("Maximum 3 images allowed"));
    co_return;
  }
  const QString path =
      co_await FileSelector::chooseImage(m_context.providers, QStringLiteral("Choose a picture"),
                                         QStringList{"jpg", "jpeg", "png", "bmp", "webp", "gif", "tif", "tiff", "apng"},
                                         lcErrors, QStringLiteral("picture"));
  if (!guard || path.isEmpty()) {
    co_return;
  }
  // From here to the end the strip shows an upload in progress; the paths on which the screen
  // still exists reach the reset below, a failed upload included.
  m_uploading = true;
  rebuildStrip();
  std::exception_ptr failure;
  try {
    // A picture is attached to a product id, so the draft has to exist before the upload;
    // m_currentProductId is read for it after this wait.
    co_await ensureDraft();
    if (!guard) {
      co_return;
    }
    co_await m_repo.uploadProductImage(path, m_images.isEmpty(), m_currentProductId);
    if (guard) {
      // The product is read back because the new picture's id and address come from the server.
      // m_images is replaced at the very end, so an exception on the way leaves the old list in
      // place.
      const ProductModel read = co_await m_repo.getProductById(m_currentProductId, m_branchId);
      if (guard) {
        m_images = read.images.value_or(QList<ProductImageModel>());
      }
    }
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  if (failure) {
    catalogue_ui::snack(m_context, QStringLiteral("Failed to upload image: ") + ErrorHandler::formatError(failure),
                        SnackbarType::error);
  }
  m_uploading = false;
  rebuildStrip();
}

QCoro::Task<> EditProductScreen::removeImage(qint64 imageId) {
  const AwaitGuard guard = m_awaits.guard();
  std::exception_ptr failure;
  try {
    // The server is asked first and the working list follows, so a failure leaves the picture on
    // the page with its message.
    co_await m_repo.deleteProductImage(imageId);
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  if (failure) {
    catalogue_ui::snack(m_context, QStringLiteral("Failed to delete image: ") + ErrorHandler::formatError(failure),
                        SnackbarType::error);
    co_return;
  }
  QList<ProductImageModel> kept;
  for (const ProductImageModel& image : m_images) {
    if (image.id != imageId) {
      kept.append(image);
    }
  }
  m_images = kept;
  // The request came from the strip that is to be replaced, so the rebuild waits for the event
  // loop, when this coroutine has finished.
  QTimer::singleShot(0, this, &EditProductScreen::rebuildStrip);
}

// ---- leaving

void EditProductScreen::handleBackNavigation() {
  // Back concerns the topmost page: with a variant page open, just that page is left and the
  // editor stays.
  if (m_variantPage) {
    m_variantPage->goBack();
    return;
  }
  if (isDirty()) {
    detach(askSaveDraft(), QStringLiteral("EditProductScreen.askSaveDraft"));
    return;
  }
  // Nothing was changed, so a copy made by this editor is removed again. Record 12 with working
  // draft 57 deletes 57; a draft opened as 57 has equal ids and is kept.
  if (m_currentProductId != m_record.id && m_currentProductId > 0 && m_branchId) {
    m_drafts->add(DeleteDraft{m_currentProductId, *m_branchId});
  }
  close({});
}

QCoro::Task<> EditProductScreen::askSaveDraft() {
  const AwaitGuard guard = m_awaits.guard();
  AppConfirmDialog::Options options;
  options.title = QStringLiteral("Save draft?");
  options.message = QStringLiteral("You have unsaved changes. Would you like to save this product as a draft?");
  options.confirmText = QStringLiteral("Save as Draft");
  options.cancelText = QStringLiteral("Discard");
  const std::optional<bool> answer = co_await AppConfirmDialog::show(this, options);
  // No answer means neither choice: the editor stays open as it was. A plain false is the choice
  // to discard.
  if (!guard || !answer) {
    co_return;
  }
  if (*answer) {
    co_await saveAsDraft();
  } else {
    co_await discard();
  }
}

// "Save as Draft" needs the server: offline it says so; a failure of the draft's creation or of the
// update is shown and the editor stays open with everything in it. It closes only once saved.
QCoro::Task<> EditProductScreen::saveAsDraft() {
  const AwaitGuard guard = m_awaits.guard();
  if (!co_await catalogue_ui::online(m_context, this) || !guard) {
    co_return;
  }
  std::exception_ptr failure;
  try {
    co_await ensureDraft();
    if (!guard) {
      co_return;
    }
    // ensureDraft() returns quietly when there is no branch, so its result is checked here.
    // Throwing inside the try sends this case through the same message as a server failure.
    if (m_currentProductId <= 0 || !m_branchId) {
      throw std::runtime_error("The draft could not be created");
    }
    co_await m_repo.updateProductDraft(m_currentProductId, draftInput());
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!guard) {
    co_return;
  }
  if (failure) {
    catalogue_ui::snack(m_context, QStringLiteral("Failed to save draft: ") + ErrorHandler::formatError(failure),
                        SnackbarType::error);
    co_return;
  }
  close({});
}

QCoro::Task<> EditProductScreen::discard() {
  const AwaitGuard guard = m_awaits.guard();
  // Deletes the draft if the caller asked for it or if this editor made it. Live product 12 with
  // draft 57 deletes 57; a draft opened without m_deleteOnDiscard stays on the server and just the
  // edits are lost.
  if ((m_deleteOnDiscard || m_currentProductId != m_record.id) && m_currentProductId > 0 && m_branchId) {
    const qint64 draftId = m_currentProductId;
    const std::optional<QString> failure = co_await m_drafts->deleteDraft(draftId, *m_branchId);
    if (!guard) {
      co_return;
    }
    // A failed deletion is reported, but the editor closes all the same, since the user has chosen
    // to leave.
    if (failure) {
      catalogue_ui::snack(m_context, *failure, SnackbarType::error);
    }
  }
  close({});
}

void EditProductScreen::requestDelete() {
  if (m_deleting) {
    return;
  }
  detach(deleteTask(), QStringLiteral("EditProductScreen.delete"));
}

QCoro::Task<> EditProductScreen::deleteTask() {
  const AwaitGuard guard = m_awaits.guard();
  // One deletion at a time: a second press while its question is open is dropped.
  const SubmissionGate::Attempt attempt = m_deleteGate->attempt();
  if (!attempt) {
    co_return;
  }
  const bool draft = m_record.isDraft.value_or(false);
  const AppConfirmDialog::Options options = kit::deleteQuestion(
      draft ? QStringLiteral("Delete Draft?") : QStringLiteral("Delete Product?"),
      draft ? QStringLiteral("This will permanently remove this draft. This action cannot be undone.")
            : kit::deleteNamedMessage(m_record.name.value_or(QString())));
  const std::optional<bool> answer = co_await AppConfirmDialog::show(this, options);
  // m_deleting is tested again because time has passed since requestDelete() looked at it.
  if (!guard || answer != true || m_deleting) {
    co_return;
  }
  // Set before the connection is checked, so that presses during that wait are turned away. It is
  // cleared again when offline and when the deletion fails.
  m_deleting = true;
  if (!co_await catalogue_ui::online(m_context, this)) {
    if (guard) {
      m_deleting = false;
    }
    co_return;
  }
  if (!guard) {
    co_return;
  }
  // For a live product without a copy this is true as well, as its own id is above 0; that is why
  // the ids are compared too before DeleteDraft is sent below.
  const bool hasWorkingDraft = m_currentProductId > 0 && m_branchId;
  if (draft) {
    // The draft goes on the server, whatever list the drafts holder has; only its real outcome is
    // reported.
    if (hasWorkingDraft) {
      const std::optional<QString> failure = co_await m_drafts->deleteDraft(m_currentProductId, *m_branchId);
      if (!guard) {
        co_return;
      }
      if (failure) {
        // The editor stays open after a failure, and the cleared flag lets the user try again.
        m_deleting = false;
        catalogue_ui::snack(m_context, *failure, SnackbarType::error);
        co_return;
      }
    }
    catalogue_ui::snack(m_context, QStringLiteral("Draft deleted successfully"), SnackbarType::success);
    close(kDeleted);
    co_return;
  }
  // The working copy goes along with the live product. Both deletions are handed to the blocs
  // without waiting, and the editor closes at once; its own handlers ignore the outcome, because
  // m_closing is set by then.
  if (m_currentProductId != m_record.id && hasWorkingDraft) {
    m_drafts->add(DeleteDraft{m_currentProductId, *m_branchId});
  }
  m_products->add(DeleteProduct{m_record.id});
  close(kDeleted);
}

}  // namespace velto
