/*
 * Runs the steps of the product editor that ask the user for something: picking a category,
 * opening the variant page, confirming a variant's deletion and saving. A save goes from save() to
 * saveTask(), which checks the fields, asks for a department unless the shop is a mart, and sends
 * UpdateProduct to m_detail; the answer comes back later in onDetailState(), which closes the
 * editor or lets the user try again. The coroutines take a guard before they suspend and test it
 * afterwards, because the screen may be gone by then. Changes to m_variants are followed by
 * rebuildVariants().
 */
#include "screens/edit_product/edit_product_screen.h"

#include "blocs/catalogue_reads.h"
#include "core/utils/money.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/branch_bloc/branch_bloc.h"
#include "blocs/draft_bloc/draft_bloc.h"
#include "blocs/product_bloc/product_bloc.h"
#include "blocs/product_detail_bloc/product_detail_bloc.h"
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
#include "screens/edit_product/widgets/product_image_picker.h"
#include "screens/edit_product/widgets/variant_card.h"
#include "widgets/app_badge.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/app_loading_indicator.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/custom_text_field.h"
#include "widgets/delete_question.h"
#include "widgets/icon_button.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/submission_gate.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

// The category, the variants and the save of the product editor.

// ---- category

void EditProductScreen::tapCategory() {
  const ProductSetupState& state = m_setup->state();
  if (std::holds_alternative<ProductSetupLoading>(state)) {
    catalogue_ui::snack(m_context, QStringLiteral("Fetching categories..."));
    return;
  }
  // There is no return here: once the error is shown, the code goes on to the block below and asks
  // for the setup data again, so a tap on the field is also the retry.
  if (const auto* error = std::get_if<ProductSetupError>(&state)) {
    catalogue_ui::snack(m_context, QStringLiteral("Error: ") + error->message, SnackbarType::error);
  }
  if (!std::holds_alternative<ProductSetupLoaded>(state)) {
    if (m_branchId) {
      m_setup->add(FetchSetupData{*m_branchId, std::nullopt});
    }
    return;
  }
  const AwaitGuard guard = m_awaits.guard();
  // The sheet reports the choice later, from outside this call, so the callback tests the guard
  // before it touches the screen.
  auto* sheet = new CategorySelectionSheet(m_context, m_categoryId, [this, guard](qint64 id) {
    if (guard) {
      setSelectedCategoryId(id);
    }
  });
  ResponsiveModalUtil::open(this, sheet);
}

// ---- variants

QCoro::Task<std::optional<VariantModel>> EditProductScreen::openVariantPage(std::optional<VariantModel> variant,
                                                                            QList<DietTypeModel> dietTypes) {
  // The page is stacked over the form in m_pages, and this coroutine waits until it signals
  // finished. While m_variantPage is set, handleBackNavigation() passes Back on to the page
  // instead of leaving the editor. The outcome is nullopt when the page ended without a result.
  const AwaitGuard guard = m_awaits.guard();
  // Price lines are deleted on the server only from a variant of the working draft; those of a live
  // product (also when a draft was made for it later, by a picture) leave the page's list only.
  const bool inDraft = variant && m_draftVariantIds.contains(variant->id);
  // inDraft has to be worked out before this line, because the variant is moved from here.
  auto* page = new AddVariantScreen(m_context, std::move(variant), std::move(dietTypes), inDraft, m_pages);
  QPointer<AddVariantScreen> guarded(page);
  m_variantPage = page;
  m_pages->addWidget(page);
  m_pages->setCurrentWidget(page);
  // The keyboard starts in the name's editor (the field around it takes no focus of its own).
  page->nameField()->lineEdit()->setFocus();
  co_await qCoro(page, &AddVariantScreen::finished);
  // Either object can be destroyed during the wait: the guard stands for this screen, the QPointer
  // for the page.
  if (!guard || !guarded) {
    co_return std::nullopt;
  }
  const std::optional<VariantModel> result = guarded->result();
  m_pages->setCurrentWidget(m_formPage);
  m_variantPage = nullptr;
  // deleteLater() rather than delete, since this coroutine may be running from within the page's
  // own signal.
  guarded->deleteLater();
  co_return result;
}

void EditProductScreen::addVariant() {
  const auto diets = menuDietTypes();
  if (!diets) {
    return;
  }
  // The lambda captures nothing and takes parameters instead: those are copied into the coroutine
  // frame, while captures would die with the temporary lambda at the first suspension.
  detach(
      [](EditProductScreen* screen, AwaitGuard guard, QList<DietTypeModel> dietTypes) -> QCoro::Task<> {
        const std::optional<VariantModel> variant = co_await screen->openVariantPage(std::nullopt, dietTypes);
        if (guard && variant) {
          screen->m_variants.append(*variant);
          screen->rebuildVariants();
        }
      }(this, m_awaits.guard(), *diets),
      QStringLiteral("EditProductScreen.addVariant"));
}

QCoro::Task<> EditProductScreen::editVariant(int index) {
  const AwaitGuard guard = m_awaits.guard();
  if (index < 0 || index >= m_variants.size()) {
    co_return;
  }
  const std::optional<VariantModel> variant = co_await openVariantPage(m_variants.at(index), sectionDietTypes());
  // The upper bound is tested a second time because m_variants can change while the page is open,
  // for example when createDraftForLiveProduct() replaces the list.
  if (guard && variant && index < m_variants.size()) {
    m_variants[index] = *variant;
    rebuildVariants();
  }
}

QCoro::Task<> EditProductScreen::confirmDeleteVariant(int index) {
  const AwaitGuard guard = m_awaits.guard();
  // One deletion at a time: a second press while its question is open is dropped.
  const SubmissionGate::Attempt attempt = m_deleteGate->attempt();
  if (!attempt) {
    co_return;
  }
  const AppConfirmDialog::Options options =
      kit::deleteQuestion(QStringLiteral("Delete Variant"),
                          QStringLiteral("Are you sure you want to delete this variant?"), AppIcon::Warning);
  const std::optional<bool> answer = co_await AppConfirmDialog::show(this, options);
  // Comparing with true ends both a refusal and a dialog without an answer here.
  if (!guard || answer != true || index >= m_variants.size()) {
    co_return;
  }
  const VariantModel variant = m_variants.at(index);
  // Only a variant of the working draft is deleted on the server: one of the live product leaves the
  // working list only, so that discarding brings it back.
  if (variant.id > 0 && m_draftVariantIds.contains(variant.id)) {
    m_products->add(DeleteVariant{variant.id});
  }
  // The cards keep the index they were built with. Removing entry 1 of three turns entry 2 into
  // entry 1, so the rebuild has to follow at once.
  m_variants.removeAt(index);
  rebuildVariants();
}

// ---- save

QString EditProductScreen::saveProblem(const QString& name, const QString& description,
                                       std::optional<qint64> categoryId, qsizetype images,
                                       const QList<VariantModel>& variants) {
  // The first problem found is returned, in this order, and an empty string means that the product
  // may be saved. Name and description are trimmed first, so blanks alone count as missing.
  if (name.trimmed().isEmpty()) {
    return QStringLiteral("Product name is required");
  }
  if (description.trimmed().isEmpty()) {
    return QStringLiteral("Product description is required");
  }
  if (!categoryId) {
    return QStringLiteral("Please select a category");
  }
  if (images == 0) {
    return QStringLiteral("Product image is required");
  }
  if (variants.isEmpty()) {
    return QStringLiteral("Product must have at least one variant");
  }
  // A variant kept in a draft may hold a price that would be saved as 0 (below half a paisa) or one
  // beyond the largest a line may have: the product is not published with it.
  for (const VariantModel& variant : variants) {
    for (const PricingModel& line : variant.pricings.value_or(QList<PricingModel>())) {
      // A line without a price is treated as NotPositive and gets the general message; TooLarge is
      // tested first because it has a message of its own.
      const money::PriceCheck price = line.price ? money::checkPrice(*line.price) : money::PriceCheck::NotPositive;
      if (price == money::PriceCheck::TooLarge) {
        return money::tooLargePriceMessage();
      }
      if (price != money::PriceCheck::Valid) {
        return QStringLiteral("Please fill all pricing details correctly");
      }
    }
  }
  return {};
}

void EditProductScreen::save() { detach(saveTask(), QStringLiteral("EditProductScreen.save")); }

QCoro::Task<> EditProductScreen::saveTask() {
  const AwaitGuard guard = m_awaits.guard();
  // One save at a time, from the press to the server's answer: a second press is dropped.
  SubmissionGate::Attempt attempt = m_saveGate->attempt();
  if (!attempt) {
    co_return;
  }
  // Returning without keep() gives the gate back for the next press. keep() is called just on the
  // paths that have sent an UpdateProduct, and there the gate stays busy until onDetailState()
  // ends it.
  if (!co_await catalogue_ui::online(m_context, this) || !guard) {
    co_return;
  }
  const QString name = m_name->text().trimmed();
  const QString problem = saveProblem(m_name->text(), m_description->text(), m_categoryId, m_images.size(), m_variants);
  if (!problem.isEmpty()) {
    catalogue_ui::snack(m_context, problem, SnackbarType::error);
    co_return;
  }
  // A mart product is saved without a department, so no sheet is opened for it.
  if (catalogue_ui::isMart(m_context)) {
    performFinalSave(name, std::nullopt);
    attempt.keep();  // ended by the outcome
    co_return;
  }
  // This test is the precondition of chooseDepartment(), whose std::get throws when the state
  // holds another alternative.
  if (!std::holds_alternative<ProductSetupLoaded>(m_setup->state())) {
    catalogue_ui::snack(m_context, QStringLiteral("Department data not loaded. Please try again."));
    if (m_branchId) {
      m_setup->add(FetchSetupData{*m_branchId, std::nullopt});
    }
    co_return;
  }
  if (co_await chooseDepartment(name) && guard) {
    attempt.keep();  // ended by the outcome
  }
}

QCoro::Task<bool> EditProductScreen::chooseDepartment(QString name) {
  const AwaitGuard guard = m_awaits.guard();
  // A copy, because the state of m_setup can be replaced while the sheet is open.
  const QList<DepartmentTypeModel> departments = std::get<ProductSetupLoaded>(m_setup->state()).departmentTypes;
  std::optional<QString> preselected;
  if (m_record.departmentTypeId) {
    for (const DepartmentTypeModel& department : departments) {
      if (department.id == *m_record.departmentTypeId) {
        preselected = department.shortName;
        break;
      }
    }
  }
  // Shared with the sheet's callback, so the storage outlives whichever of the two ends first. It
  // stays empty when nothing was chosen, and that decides below, not the sheet's own bool.
  auto chosen = std::make_shared<std::optional<QString>>();
  const int height = window() ? window()->height() : 720;
  auto* view = new DepartmentSelectionSheet(
      departments, preselected, [chosen](QString s) { *chosen = s; }, height);
  QPointer<ModalSheet> sheet = ResponsiveModalUtil::open(this, view);
  co_await ResponsiveModalUtil::awaitResult<bool>(sheet);
  if (!guard || !*chosen) {
    co_return false;
  }
  // The sheet hands back a short name, which is turned into an id here. With two equal short names
  // the first department in the list would be taken.
  for (const DepartmentTypeModel& department : departments) {
    if (department.shortName == **chosen) {
      performFinalSave(name, department.id);
      co_return true;
    }
  }
  co_return false;
}

void EditProductScreen::performFinalSave(const QString& name, std::optional<qint64> departmentTypeId) {
  // A working id that differs from the record's is a draft made for a live product. With record 12
  // and working draft 57, the update goes to 57 with isDraft true.
  const bool isDraft = m_record.isDraft.value_or(false) || m_record.id != m_currentProductId;
  m_detail->add(UpdateProduct{m_currentProductId, isDraft, departmentTypeId, finalInput(name)});
}

// A failure ends the gate before the button is updated, so that busy() is already false and the
// button can be pressed again. On success the gate is left as it is, because the editor closes.
void EditProductScreen::onDetailState() {
  if (m_closing) {
    return;
  }
  const ProductDetailState& state = m_detail->state();
  if (std::holds_alternative<ProductDetailFailure>(state)) {
    m_saveGate->end();  // the outcome is known: the product can be saved again
  }
  m_save->setLoading(m_saveGate->busy() || std::holds_alternative<ProductDetailLoading>(state));
  if (const auto* success = std::get_if<ProductDetailSuccess>(&state)) {
    catalogue_ui::snack(m_context, success->message, SnackbarType::success);
    if (const auto branch = catalogue_ui::branchId(m_context)) {
      m_products->add(FetchProducts{*branch, std::nullopt});
    }
    // The router gets the id that was saved last, or the working id when m_detail has none.
    close(m_detail->lastSavedId().value_or(m_currentProductId));
  } else if (const auto* failure = std::get_if<ProductDetailFailure>(&state)) {
    catalogue_ui::snack(m_context, failure->message, SnackbarType::error);
  }
}

void EditProductScreen::onProductState() {
  if (m_closing) {
    return;
  }
  if (const auto* failure = std::get_if<ProductFailure>(&m_products->state())) {
    // Clearing the flag lets requestDelete() start again after a failed deletion.
    m_deleting = false;
    catalogue_ui::snack(m_context, failure->message, SnackbarType::error);
  } else if (const auto* success = std::get_if<ProductSuccess>(&m_products->state())) {
    catalogue_ui::snack(m_context, success->message, SnackbarType::success);
  }
}

void EditProductScreen::onDraftState() {
  if (m_closing) {
    return;
  }
  // Just errors are reported here; what a deleted draft means for the user is told by the
  // coroutine that waited for it.
  if (const auto* error = std::get_if<DraftError>(&m_drafts->state())) {
    m_deleting = false;
    catalogue_ui::snack(m_context, error->message, SnackbarType::error);
  }
}

}  // namespace velto
