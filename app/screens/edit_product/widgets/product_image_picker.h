#pragma once

#include <qcoro/qcorotask.h>
#include <QAbstractButton>
#include <QStringList>
#include <QWidget>
#include "core/utils/await_guard.h"

#include <functional>
#include <optional>

namespace velto {

class AppLoadingIndicator;
class OrderProductImage;

// One tile of the picture strip: a picture with a remove badge, or the add tile ("Add", or
// "Uploading" with a spinner while busy).
class ImageItem : public QAbstractButton {
  Q_OBJECT
 public:
  using RemoveAction = std::function<QCoro::Task<>()>;
  ImageItem(std::optional<QString> url, bool isAddTile, bool loading, RemoveAction onRemove, QWidget* parent = nullptr);
  QAbstractButton* removeBadge() const { return m_badge; }
  bool isRemoving() const { return m_removing; }
  QSize sizeHint() const override { return {100, 100}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> remove();

  bool m_addTile;
  bool m_loading;
  RemoveAction m_onRemove;
  bool m_removing = false;
  QAbstractButton* m_badge = nullptr;
  OrderProductImage* m_image = nullptr;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

// The strip of a product's pictures: one tile per URL and the add tile while fewer than three.
class ProductImagePicker : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxImages = 3;
  ProductImagePicker(QStringList urls, bool busy, std::function<QCoro::Task<>(int index)> onRemove,
                     std::function<void()> onAdd, QWidget* parent = nullptr);
  ImageItem* addTile() const { return m_add; }
  QList<ImageItem*> imageTiles() const { return m_tiles; }

 private:
  ImageItem* m_add = nullptr;
  QList<ImageItem*> m_tiles;
};

}  // namespace velto
