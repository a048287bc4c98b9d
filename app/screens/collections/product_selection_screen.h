#pragma once

#include "blocs/product_bloc/product_bloc.h"
#include "widgets/accessibility.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace velto {

struct AppContext;
class ListPage;
class PrimaryButton;

// One product of the picker: picture, name, category and variant count, and the check mark.
class ProductSelectionRow : public TapArea {
  Q_OBJECT
 public:
  ProductSelectionRow(const ProductModel& product, bool chosen, QWidget* parent = nullptr);
  // "<category> · <n> variant(s)"; the category part only when the product has a named category.
  static QString detailText(const ProductModel& product);
  QString detail() const { return m_detail; }
  bool isChosen() const { return m_chosen; }

 protected:
  void paintBackground(QPainter& painter) override;

 private:
  bool m_chosen;
  QString m_detail;
};

// "/select-collection-products": picks products of the branch; returns the chosen list on "Done".
class ProductSelectionScreen : public QWidget {
  Q_OBJECT
 public:
  ProductSelectionScreen(AppContext& context, QList<ProductModel> chosen, QWidget* parent = nullptr);

  const QList<ProductModel>& chosen() const { return m_chosen; }
  QLineEdit* searchField() const { return m_search; }
  QList<ProductSelectionRow*> rows() const;
  QWidget* selectionBar() const { return m_summary; }
  QString summaryText() const;
  QString emptyText() const;
  PrimaryButton* doneButton() const { return m_done; }
  QWidget* titleDone() const { return m_titleDone; }
  static bool matches(const ProductModel& product, const QString& lowered);
  void toggle(const ProductModel& product);

 private:
  void fetch();
  void render();

  AppContext& m_context;
  QPointer<ProductBloc> m_bloc;
  QList<ProductModel> m_chosen;
  QString m_searchText;
  QLineEdit* m_search;
  ListPage* m_page;
  QLabel* m_emptyTitle;
  QWidget* m_summary;
  QLabel* m_summaryCount;
  PrimaryButton* m_done;
  QWidget* m_titleDone;
};

}  // namespace velto
