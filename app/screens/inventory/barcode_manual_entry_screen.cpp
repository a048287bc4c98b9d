/*
 * Builds a scrolling form that shows the scanned barcode read-only above a required product name
 * and four optional fields. The constructor does all the layout and keeps a pointer to the name
 * field alone, which is the one field validate() asks. The validator attached to that field
 * supplies the message for an empty name.
 */
#include "screens/inventory/barcode_manual_entry_screen.h"

#include "core/router/app_context.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/custom_text_field.h"
#include "widgets/kit_form.h"
#include "widgets/vertical_scroll_area.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

BarcodeManualEntryScreen::BarcodeManualEntryScreen(AppContext& /*context*/, QString barcode, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("BarcodeManualEntryScreen"));
  kit::paintBackground(this, Qt::white);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(catalogue_ui::titleBar(QStringLiteral("Enter Product Details"), {}, {}, this));
  auto* scroll = framelessScrollArea(this);
  auto* form = new QWidget(scroll);
  auto* formColumn = new QVBoxLayout(form);
  formColumn->setContentsMargins(24, 8, 24, 24);
  formColumn->setSpacing(12);
  auto* barcodeField = kit::textField(
      QStringLiteral("barcode"),
      {.label = QStringLiteral("Barcode"), .readOnly = true, .fillColor = AppTheme::lightGreyFill}, form);
  // The barcode is filled in here once; readOnly above keeps the user from changing it afterwards.
  barcodeField->setText(barcode);
  formColumn->addWidget(barcodeField);
  m_name = kit::textField(QStringLiteral("product_name"),
                          {.label = QStringLiteral("Product Name *"),
                           .validator = kit::requiredText(QStringLiteral("Please enter a product name"))},
                          form);
  formColumn->addWidget(m_name);
  for (const QString& label :
       {QStringLiteral("Brand (Optional)"), QStringLiteral("Category (Optional)"),
        QStringLiteral("Quantity (Optional, e.g. 500ml)"), QStringLiteral("Image URL (Optional)")}) {
    CustomTextField::Options options;
    options.label = label;
    formColumn->addWidget(new CustomTextField(options, form));
  }
  // The stretch takes the spare height of a tall window, so the fields stay packed at the top
  // instead of spreading apart.
  formColumn->addStretch(1);
  scroll->setWidget(form);
  column->addWidget(scroll, 1);
}

bool BarcodeManualEntryScreen::validate() { return m_name->validate(); }

}  // namespace velto
