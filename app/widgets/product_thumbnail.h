#pragma once

#include "widgets/catalogue_ui.h"

namespace velto {

struct ProductModel;

namespace kit {

// The first picture of `product` in a square `size` pixels wide; the picture glyph while it has none.
catalogue_ui::Picture* productThumbnail(const ProductModel& product, int size, QWidget* parent);

}  // namespace kit
}  // namespace velto
