#pragma once

#include <QWidget>

namespace velto {

struct AppContext;
class CustomTextField;

// "/inventory/barcode-manual-entry": a form for the details of an item a barcode did not identify.
class BarcodeManualEntryScreen : public QWidget {
  Q_OBJECT
 public:
  BarcodeManualEntryScreen(AppContext& context, QString barcode, QWidget* parent = nullptr);
  // Validates the form; true when the product name is given.
  bool validate();
  CustomTextField* nameField() const { return m_name; }

 private:
  CustomTextField* m_name = nullptr;
};

}  // namespace velto
