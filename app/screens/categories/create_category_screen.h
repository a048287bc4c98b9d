#pragma once

#include "blocs/category_bloc/category_bloc.h"
#include "blocs/category_image_bloc/category_image_bloc.h"
#include "core/utils/await_guard.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velto {

struct AppContext;
class CustomTextField;
class PrimaryButton;
class TapArea;
class TextEditingController;

// Picks the parent of a category from the candidate tree; reports a category, or none for the root.
class ParentPickerSheet : public QWidget {
  Q_OBJECT
 public:
  ParentPickerSheet(QList<CategoryModel> candidates, std::optional<CategoryModel> chosen,
                    std::function<void(std::optional<CategoryModel>)> onChoice, QWidget* parent = nullptr);
  QLineEdit* searchField() const { return m_search; }
  QPushButton* skipButton() const { return m_skip; }
  // The rows shown, in order: (id, indent) of each; indent is 0 while searching.
  QList<QPair<qint64, int>> rows() const { return m_rows; }
  QList<QAbstractButton*> rowButtons() const;
  QList<QAbstractButton*> toggles() const;
  void toggle(qint64 id);
  QString emptyText() const;
  // The size the sheet was given (see minimumSize), so that the modal lays it out at that size.
  QSize sizeHint() const override { return minimumSize().isEmpty() ? QWidget::sizeHint() : minimumSize(); }

 private:
  void render();
  void addRow(const CategoryModel& category, bool tree);

  QList<CategoryModel> m_candidates;
  std::optional<CategoryModel> m_chosen;
  std::function<void(std::optional<CategoryModel>)> m_onChoice;
  QSet<qint64> m_expanded;
  QString m_searchText;
  QLineEdit* m_search;
  QPushButton* m_skip;
  QVBoxLayout* m_list;
  QLabel* m_empty;
  QList<QPair<qint64, int>> m_rows;
};

// Picks one of the server's category icons, with a search and the "All", "Food" and "Beverage" tabs.
class IconSelectionSheet : public QWidget {
  Q_OBJECT
 public:
  IconSelectionSheet(IconBloc& bloc, std::optional<CategoryIconModel> chosen,
                     std::function<void(CategoryIconModel)> onChoice, QWidget* parent = nullptr);
  QLineEdit* searchField() const { return m_search; }
  QList<QPushButton*> tabs() const { return m_tabs; }
  QList<QAbstractButton*> cells() const;
  QString messageText() const;
  QSize sizeHint() const override { return minimumSize().isEmpty() ? QWidget::sizeHint() : minimumSize(); }
  // Whether the icon passes the search text and the tab.
  static bool passes(const CategoryIconModel& icon, const QString& search, const QString& tab);

 private:
  void render();

  QPointer<IconBloc> m_bloc;
  std::optional<CategoryIconModel> m_chosen;
  std::function<void(CategoryIconModel)> m_onChoice;
  QString m_searchText;
  QString m_tab = QStringLiteral("All");
  QLineEdit* m_search;
  QList<QPushButton*> m_tabs;
  QStackedWidget* m_stack;
  QWidget* m_gridPage;
  QGridLayout* m_grid;
  QLabel* m_message;
  QWidget* m_spinner;
};

// Picks a picture of the server's category gallery; "Clear" reports none.
class ImageSelectionSheet : public QWidget {
  Q_OBJECT
 public:
  ImageSelectionSheet(CategoryImageBloc& bloc, std::optional<CategoryImageModel> chosen,
                      std::function<void(std::optional<CategoryImageModel>)> onChoice, QWidget* parent = nullptr);
  QPushButton* clearButton() const { return m_clear; }
  QList<QAbstractButton*> cells() const;
  QString messageText() const;
  QSize sizeHint() const override { return minimumSize().isEmpty() ? QWidget::sizeHint() : minimumSize(); }

 private:
  void render();

  QPointer<CategoryImageBloc> m_bloc;
  std::optional<CategoryImageModel> m_chosen;
  std::function<void(std::optional<CategoryImageModel>)> m_onChoice;
  QPushButton* m_clear;
  QStackedWidget* m_stack;
  QWidget* m_gridPage;
  QGridLayout* m_grid;
  QLabel* m_message;
  QWidget* m_spinner;
};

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
  void onState();
  void render();

  AppContext& m_context;
  std::optional<CategoryModel> m_category;
  QPointer<CategoryBloc> m_bloc;
  CategoryState m_lastState;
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
  AwaitScope m_awaits;
};

}  // namespace velto
