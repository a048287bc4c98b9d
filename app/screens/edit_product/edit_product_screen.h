#pragma once

#include "core/utils/await_guard.h"
#include "models/diet_type_model/diet_type_model.h"
#include "models/product_model/product_model.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <any>
#include <optional>

class QJsonArray;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace velto {

struct AppContext;
class AddVariantScreen;
class AppBadge;
class CustomTextField;
class DraftBloc;
class IconButton;
class ListPage;
class OrderTapCard;
class PrimaryButton;
class ProductBloc;
class ProductDetailBloc;
class ProductImagePicker;
class ProductEditing;
class ProductSetupBloc;

// "/edit-product": creates or changes a product through a working draft on the server (the opened
// draft, a copy of the opened live product, or a new draft made when first needed). Pictures go to
// the server at once; name, description, category and variants with "Save as Draft" or with
// "Save Changes", which completes the draft. Closes with the saved id, "deleted", or nothing.
class EditProductScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kDeleted = QStringLiteral("deleted");

  EditProductScreen(AppContext& context, ProductModel product, bool deleteOnDiscard = false, QWidget* parent = nullptr);
  ~EditProductScreen() override;

  // Entry points of the controls, public for the tests that drive them as a user does.
  void handleBackNavigation();
  void save();
  // What keeps a product from being saved, in the order it is checked ("Product name is required",
  // …, a price line that is not a positive amount up to the largest allowed); empty when nothing.
  static QString saveProblem(const QString& name, const QString& description, std::optional<qint64> categoryId,
                             qsizetype images, const QList<VariantModel>& variants);
  void requestDelete();
  void pickImage();
  void tapCategory();
  void addVariant();

  qint64 currentProductId() const { return m_currentProductId; }
  bool isDirty() const;
  bool isInitialising() const { return m_initialising; }
  bool isUploading() const { return m_uploading; }
  const QList<VariantModel>& variants() const { return m_variants; }
  const QList<ProductImageModel>& images() const { return m_images; }
  std::optional<qint64> selectedCategoryId() const { return m_categoryId; }
  void setSelectedCategoryId(std::optional<qint64> id);
  CustomTextField* nameField() const { return m_name; }
  CustomTextField* descriptionField() const { return m_description; }
  PrimaryButton* saveButton() const { return m_save; }
  IconButton* deleteButton() const { return m_delete; }
  PrimaryButton* addVariantButton() const { return m_addVariant; }
  OrderTapCard* categoryField() const { return m_categoryField; }
  QString categoryText() const;
  AddVariantScreen* variantPage() const { return m_variantPage; }
  ProductImagePicker* imageStrip() const { return m_strip; }
  QString title() const;

  // The entries the save inputs carry for the variants (price lines keep their paisa).
  static QJsonArray variantEntries(const QList<VariantModel>& variants);

 private:
  // A text field's value without surrounding white space; none reads as empty.
  static QString trimmed(const std::optional<QString>& text);
  void firstFrame();
  void rebuildForm();
  void rebuildVariants();
  void rebuildStrip();
  void refreshHeader();
  void onDetailState();
  void onProductState();
  void onDraftState();
  QJsonObject draftInput() const;
  QJsonObject finalInput(const QString& name) const;
  std::optional<qint64> dietProductTypeIdFor() const;
  void takeDraftVariants(const QList<VariantModel>& variants);
  QList<DietTypeModel> sectionDietTypes() const;
  std::optional<QList<DietTypeModel>> menuDietTypes() const;
  void close(std::any result);

  QCoro::Task<> createDraftForLiveProduct();
  QCoro::Task<> pickImageTask();
  QCoro::Task<> ensureDraft();
  QCoro::Task<> removeImage(qint64 imageId);
  QCoro::Task<> saveTask();
  // True once the save is sent with the chosen department.
  QCoro::Task<bool> chooseDepartment(QString name);
  void performFinalSave(const QString& name, std::optional<qint64> departmentTypeId);
  QCoro::Task<> askSaveDraft();
  QCoro::Task<> saveAsDraft();
  QCoro::Task<> discard();
  QCoro::Task<> deleteTask();
  QCoro::Task<> editVariant(int index);
  QCoro::Task<> confirmDeleteVariant(int index);
  QCoro::Task<std::optional<VariantModel>> openVariantPage(std::optional<VariantModel> variant,
                                                           QList<DietTypeModel> dietTypes);

  AppContext& m_context;
  const ProductModel m_record;
  const bool m_deleteOnDiscard;
  ProductEditing& m_repo;
  QPointer<ProductDetailBloc> m_detail;
  QPointer<ProductBloc> m_products;
  QPointer<DraftBloc> m_drafts;
  QPointer<ProductSetupBloc> m_setup;

  qint64 m_currentProductId = 0;
  std::optional<qint64> m_branchId;
  std::optional<qint64> m_categoryId;
  QList<ProductImageModel> m_images;
  QList<VariantModel> m_variants;
  // Ids of the working variants that are the working draft's own on the server (read from it); only
  // these, and their price lines, are deleted there when removed. A live product's variants never are.
  QSet<qint64> m_draftVariantIds;
  bool m_deleting = false;
  bool m_initialising = false;
  bool m_uploading = false;
  bool m_closing = false;

  QStackedWidget* m_pages = nullptr;
  ListPage* m_body = nullptr;
  QWidget* m_formPage = nullptr;
  QLabel* m_title = nullptr;
  AppBadge* m_typeBadge = nullptr;
  IconButton* m_delete = nullptr;
  QWidget* m_stripHolder = nullptr;
  ProductImagePicker* m_strip = nullptr;
  CustomTextField* m_name = nullptr;
  CustomTextField* m_description = nullptr;
  OrderTapCard* m_categoryField = nullptr;
  QLabel* m_categoryLabel = nullptr;
  QWidget* m_categoryArrow = nullptr;
  QWidget* m_categorySpinner = nullptr;
  QLabel* m_variantCount = nullptr;
  PrimaryButton* m_addVariant = nullptr;
  QWidget* m_variantList = nullptr;
  QVBoxLayout* m_variantLayout = nullptr;
  PrimaryButton* m_save = nullptr;
  AddVariantScreen* m_variantPage = nullptr;
  SubmissionGate* m_deleteGate = new SubmissionGate(this);
  SubmissionGate* m_saveGate = new SubmissionGate(this);
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
