#pragma once

#include "blocs/collection_bloc/collection_bloc.h"
#include "core/utils/await_guard.h"
#include "widgets/submission_gate.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace velto {

struct AppContext;
class CustomTextField;
class PrimaryButton;
class TapArea;
class TextEditingController;
namespace catalogue_ui {
class Picture;
}

// The form of "/create-collection" and "/edit-collection": name, description, photo and products.
// A control shows its error once it is invalid and touched (left, or marked by a submit).
class CollectionFormScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kNameRequired = QStringLiteral("Collection name is required");
  static inline const QString kDescriptionRequired = QStringLiteral("Description is required");
  static inline const QString kPhotoRequired = QStringLiteral("Collection photo is required");
  static inline const QString kProductsRequired = QStringLiteral("Please add at least one product");

  bool isEditing() const { return m_edited.has_value(); }
  CustomTextField* nameField() const { return m_nameField; }
  CustomTextField* descriptionField() const { return m_descriptionField; }
  TapArea* photoArea() const { return m_photo; }
  QToolButton* photoBadge() const { return m_badge; }
  QToolButton* addProductsButton() const { return m_addProducts; }
  PrimaryButton* submitButton() const { return m_submit; }
  const QList<ProductModel>& products() const { return m_products; }
  const QString& imagePath() const { return m_imagePath; }
  // The errors shown now, in form order.
  QStringList shownErrors() const;
  QList<QToolButton*> removeButtons() const;

  // Sets the picked photo, as the image picker does.
  void setImagePath(const QString& path);
  QCoro::Task<> pickImage();
  QCoro::Task<> showProductSelection();
  QCoro::Task<> onSubmit();

 protected:
  CollectionFormScreen(AppContext& context, std::optional<CollectionModel> edited, QWidget* parent);

 private:
  bool isValid() const;
  void markAllTouched();
  void render();

  AppContext& m_context;
  std::optional<CollectionModel> m_edited;
  QPointer<CollectionBloc> m_bloc;
  TextEditingController* m_name;
  TextEditingController* m_description;
  QString m_imagePath;
  QList<ProductModel> m_products;
  QSet<QString> m_touched;
  CustomTextField* m_nameField;
  CustomTextField* m_descriptionField;
  TapArea* m_photo;
  catalogue_ui::Picture* m_picture;
  QWidget* m_photoPlaceholder;
  QLabel* m_photoGlyph;
  QLabel* m_photoText;
  QToolButton* m_badge;
  QLabel* m_photoError;
  QLabel* m_productsHeader;
  QToolButton* m_addProducts;
  QVBoxLayout* m_productList;
  QLabel* m_productsError;
  PrimaryButton* m_submit;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  // One submission at a time (the button shows it).
  SubmissionGate* m_gate = new SubmissionGate(this);
  AwaitScope m_awaits;
};

// "/create-collection".
class CreateCollectionScreen : public CollectionFormScreen {
  Q_OBJECT
 public:
  explicit CreateCollectionScreen(AppContext& context, QWidget* parent = nullptr)
      : CollectionFormScreen(context, std::nullopt, parent) {}
};

// "/edit-collection": returns true after a successful save.
class EditCollectionScreen : public CollectionFormScreen {
  Q_OBJECT
 public:
  EditCollectionScreen(AppContext& context, CollectionModel collection, QWidget* parent = nullptr)
      : CollectionFormScreen(context, std::move(collection), parent) {}
};

}  // namespace velto
