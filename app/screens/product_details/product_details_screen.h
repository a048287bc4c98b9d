#pragma once

#include "core/utils/await_guard.h"
#include "models/product_model/product_model.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;

namespace velto {

struct AppContext;
class ActionMenuButton;
class LinkButton;
class ListPage;
class ProductDetailBloc;

// "/product-details": one live product with its pictures, category, diet label, description,
// variants and the price lines of the chosen variant; Edit and Delete for permitted users outside
// POS mode. It fetches a fresh copy on opening and shows the record it was given until then.
class ProductDetailsScreen : public QWidget {
  Q_OBJECT
 public:
  enum class View { Spinner, Error, Content };

  ProductDetailsScreen(AppContext& context, ProductModel product, QWidget* parent = nullptr);

  View view() const { return m_view; }
  const ProductModel& shown() const { return m_loaded ? *m_loaded : m_passed; }
  qint64 currentProductId() const { return m_currentId; }
  int imageIndex() const { return m_imageIndex; }
  void setImageIndex(int index);
  int selectedVariant() const { return m_selectedVariant; }
  void selectVariant(int index);
  ActionMenuButton* menuButton() const { return m_menu; }
  QWidget* content() const { return m_content; }
  // The diet label text for a diet type id ("Veg" …), empty for an unknown one.
  static QString dietLabel(std::optional<qint64> dietTypeId);

  void fetchData();

 private:
  void onState();
  void rebuild();
  void refreshActions();
  QWidget* buildImageHeader(const ProductModel& product);
  QWidget* buildInfo(const ProductModel& product);
  QWidget* buildVariants(const ProductModel& product);
  void choose(const QString& value);
  QCoro::Task<> edit();
  QCoro::Task<> confirmDelete();

  AppContext& m_context;
  QPointer<ProductDetailBloc> m_bloc;
  ProductModel m_passed;
  std::optional<ProductModel> m_loaded;
  qint64 m_currentId = 0;
  int m_imageIndex = 0;
  int m_selectedVariant = 0;
  bool m_descriptionExpanded = false;
  View m_view = View::Content;
  ListPage* m_page = nullptr;
  QScrollArea* m_scroll = nullptr;
  QWidget* m_content = nullptr;
  QWidget* m_actionsHolder = nullptr;
  ActionMenuButton* m_menu = nullptr;
  SubmissionGate* m_deleteGate = new SubmissionGate(this);
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

}  // namespace velto
