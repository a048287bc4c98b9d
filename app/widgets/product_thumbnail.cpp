/*
 * Builds a square picture widget that starts on the placeholder glyph and is given an address only
 * when the image list is set and not empty.
 */
#include "widgets/product_thumbnail.h"

#include "models/product_model/product_model.h"

namespace velto::kit {

catalogue_ui::Picture* productThumbnail(const ProductModel& product, int size, QWidget* parent) {
  auto* picture = new catalogue_ui::Picture(AppIcon::Image, parent);
  picture->setFixedSize(size, size);
  if (product.images && !product.images->isEmpty()) {
    picture->setUrl(product.images->first().imageUrl);
  }
  return picture;
}

}  // namespace velto::kit
