#pragma once

#include "blocs/category_bloc/category_bloc.h"
#include "blocs/category_image_bloc/category_image_bloc.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"

#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>

class QAbstractButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velto {

class ListPage;

namespace category_ui {

// A tappable box with a coloured border (the icon and image boxes, grid cells, picker rows).
class OutlinedTap : public TapArea {
 public:
  explicit OutlinedTap(QWidget* parent) : TapArea(parent) {}
  void setLook(const QColor& border, qreal width, const QColor& fill = Qt::white, qreal radius = 10) {
    m_border = border;
    m_width = width;
    m_fill = fill;
    m_radius = radius;
    update();
  }

 protected:
  void paintBackground(QPainter& painter) override {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_width > 0 ? QPen(m_border, m_width) : QPen(Qt::NoPen));
    painter.setBrush(m_fill);
    const qreal inset = std::max<qreal>(0.5, m_width / 2);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
  }

 private:
  QColor m_border = AppTheme::inputBorder;
  qreal m_width = 1;
  QColor m_fill = Qt::white;
  qreal m_radius = 10;
};

}  // namespace category_ui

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
  static inline const QString kNoIcons = QStringLiteral("No icons found");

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
  ListPage* m_body;
  QWidget* m_gridPage;
  QGridLayout* m_grid;
};

// Picks a picture of the server's category gallery; "Clear" reports none.
class ImageSelectionSheet : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kNoImages = QStringLiteral("No images found");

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
  ListPage* m_body;
  QWidget* m_gridPage;
  QGridLayout* m_grid;
};

}  // namespace velto
