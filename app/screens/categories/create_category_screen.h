#pragma once

#include "blocs/category_bloc/category_bloc.h"
#include "blocs/category_image_bloc/category_image_bloc.h"
#include "core/utils/await_guard.h"
#include "screens/categories/category_sheets.h"
#include "widgets/submission_gate.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace velto {

struct AppContext;
class CustomTextField;
class PrimaryButton;
class TapArea;
class TextEditingController;

// "/create-category" and "/edit-category": name, description, icon, picture and (marts) parent.
class CreateCategoryScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kNameMissing = QStringLiteral("Please enter category name");
  static inline const QString kIconMissing = QStringLiteral("Please select an icon");

  CreateCategoryScreen(AppContext& context, std::optional<CategoryModel> category, QWidget* parent = nullptr);

  bool isEditing() const { return m_category.has_value(); }
  CustomTextField* nameField() const { return m_nameField; }
  CustomTextField* descriptionField() const { return m_descriptionField; }
  TapArea* iconBox() const { return m_iconBox; }
  TapArea* imageBox() const { return m_imageBox; }
  // None when the branch is not a mart.
  TapArea* parentRow() const { return m_parentRow; }
  QPushButton* removeParentButton() const { return m_removeParent; }
  PrimaryButton* saveButton() const { return m_save; }
  QString parentText() const;
  bool iconError() const { return m_iconError; }
  const std::optional<CategoryIconModel>& chosenIcon() const { return m_icon; }
  const std::optional<CategoryImageModel>& chosenImage() const { return m_image; }
  const std::optional<CategoryModel>& chosenParent() const { return m_parent; }
  void chooseIcon(CategoryIconModel icon);
  void chooseImage(std::optional<CategoryImageModel> image);
  void chooseParent(std::optional<CategoryModel> parent);
  // The parent candidates of the loaded list (none unless loaded).
  std::optional<QList<CategoryModel>> parentCandidates() const;
  // The input sent with the write.
  QJsonObject input(std::optional<qint64> branchId) const;

  QCoro::Task<> showParentPicker();
  QCoro::Task<> showIconSheet();
  QCoro::Task<> showImageSheet();
  QCoro::Task<> onSave();

 private:
  void render();

  AppContext& m_context;
  std::optional<CategoryModel> m_category;
  QPointer<CategoryBloc> m_bloc;
  bool m_isMart = false;
  TextEditingController* m_name;
  TextEditingController* m_description;
  std::optional<CategoryIconModel> m_icon;
  std::optional<CategoryImageModel> m_image;
  std::optional<CategoryModel> m_parent;
  bool m_iconError = false;
  CustomTextField* m_nameField;
  CustomTextField* m_descriptionField;
  TapArea* m_iconBox;
  QLabel* m_iconContent;
  TapArea* m_imageBox;
  QStackedWidget* m_imageContent;
  TapArea* m_parentRow = nullptr;
  QLabel* m_parentLabel = nullptr;
  QPushButton* m_removeParent = nullptr;
  PrimaryButton* m_save;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  // One submission at a time (the button shows it).
  SubmissionGate* m_gate = new SubmissionGate(this);
  AwaitScope m_awaits;
};

}  // namespace velto
