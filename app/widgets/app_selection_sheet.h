#pragma once

#include "widgets/responsive_modal_util.h"

#include <QList>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace velto {

class IconButton;
class PrimaryButton;

// The drawing and the controls of the multi-select sheet; the entries themselves live in the typed
// AppSelectionSheet<T> below.
class SelectionSheetView : public QWidget {
  Q_OBJECT
 public:
  QString query() const { return m_query; }
  void setQuery(const QString& query);
  QLineEdit* searchField() const { return m_search; }
  QPushButton* clearAllButton() const { return m_clearAll; }
  IconButton* closeButton() const { return m_close; }
  PrimaryButton* applyButton() const { return m_apply; }
  // The cells on show, in order (one per filtered entry).
  QList<QWidget*> cells() const { return m_cells; }
  bool showsNoResults() const;

  QSize sizeHint() const override;

 protected:
  SelectionSheetView(QString title, bool showSearch, int windowHeight, QWidget* parent);

  // Entries, labels and the working selection, by index into the full list.
  virtual int entryCount() const = 0;
  virtual QString labelAt(int index) const = 0;
  virtual QWidget* leadingAt(int index) const = 0;
  virtual bool isSelectedAt(int index) const = 0;
  virtual void toggleAt(int index) = 0;
  virtual bool hasSelection() const = 0;
  virtual void clearSelection() = 0;
  virtual void applySelection() = 0;

  // Indices of the entries that match the query, in their given order.
  QList<int> filteredIndices() const;
  void rebuild();
  void clearAllTapped();
  void applyTapped();

  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_query;
  QLineEdit* m_search = nullptr;
  IconButton* m_clearSearch = nullptr;
  QPushButton* m_clearAll;
  IconButton* m_close;
  PrimaryButton* m_apply;
  QStackedWidget* m_body;
  QWidget* m_grid;
  QGridLayout* m_gridLayout;
  QList<QWidget*> m_cells;
  int m_windowHeight;
};

// The sheet in which the user picks any number of entries of one kind, optionally narrowed by a
// search, and applies them as a filter. Entries compare by value (operator==).
template <typename T>
class AppSelectionSheet : public SelectionSheetView {
 public:
  struct Options {
    QString title;
    QList<T> items;
    QList<T> initialSelectedItems;
    std::function<QString(const T&)> labelBuilder;
    std::function<void(QList<T>)> onApply;
    bool showSearch = false;
    std::function<QWidget*(const T&)> leadingBuilder;  // may return nullptr
  };

  AppSelectionSheet(Options options, int windowHeight = 720, QWidget* parent = nullptr)
      : SelectionSheetView(options.title, options.showSearch, windowHeight, parent),
        m_options(std::move(options)),
        m_tempSelectedItems(m_options.initialSelectedItems) {
    rebuild();
  }

  // Opens the sheet (transparent surface: it draws its own panel). Resumes when it closes; the
  // choice reaches the caller only through onApply.
  static QCoro::Task<> show(QWidget* context, Options options) {
    QPointer<ModalSheet> sheet = open(context, std::move(options));
    co_await ResponsiveModalUtil::awaitResult<bool>(sheet);
  }
  static ModalSheet* open(QWidget* context, Options options) {
    QWidget* window = context ? context->window() : nullptr;
    auto* view = new AppSelectionSheet<T>(std::move(options), window ? window->height() : 720);
    ResponsiveModalUtil::Options sheetOptions;
    sheetOptions.backgroundColor = Qt::transparent;
    return ResponsiveModalUtil::open(context, view, sheetOptions);
  }

  // For a sheet that filters by id (entries are records with an `id`): the entries whose ids are
  // among `ids` start ticked, and Apply hands `onApply` the ids of the applied entries, in order.
  static void filterByIds(Options& options, const QList<qint64>& ids, std::function<void(QList<qint64>)> onApply) {
    options.initialSelectedItems.clear();
    for (const T& item : options.items) {
      if (ids.contains(item.id)) {
        options.initialSelectedItems.append(item);
      }
    }
    options.onApply = [onApply = std::move(onApply)](QList<T> chosen) {
      QList<qint64> chosenIds;
      for (const T& item : chosen) {
        chosenIds.append(item.id);
      }
      onApply(chosenIds);
    };
  }

  const QList<T>& tempSelectedItems() const { return m_tempSelectedItems; }
  QList<T> filteredItems() const {
    QList<T> result;
    for (int index : filteredIndices()) {
      result << m_options.items.at(index);
    }
    return result;
  }
  void toggleSelection(const T& item) {
    const qsizetype at = m_tempSelectedItems.indexOf(item);
    if (at >= 0) {
      m_tempSelectedItems.removeAt(at);
    } else {
      m_tempSelectedItems.append(item);
    }
    rebuild();
  }
  void clearAll() { clearAllTapped(); }
  void apply() { applyTapped(); }

 protected:
  int entryCount() const override { return static_cast<int>(m_options.items.size()); }
  QString labelAt(int index) const override { return m_options.labelBuilder(m_options.items.at(index)); }
  QWidget* leadingAt(int index) const override {
    return m_options.leadingBuilder ? m_options.leadingBuilder(m_options.items.at(index)) : nullptr;
  }
  bool isSelectedAt(int index) const override { return m_tempSelectedItems.contains(m_options.items.at(index)); }
  void toggleAt(int index) override { toggleSelection(m_options.items.at(index)); }
  bool hasSelection() const override { return !m_tempSelectedItems.isEmpty(); }
  void clearSelection() override { m_tempSelectedItems.clear(); }
  void applySelection() override {
    if (m_options.onApply) {
      m_options.onApply(m_tempSelectedItems);
    }
  }

 private:
  Options m_options;
  QList<T> m_tempSelectedItems;
};

}  // namespace velto
