#pragma once

#include <QString>

#include <functional>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace velto {

class PrimaryButton;

namespace editor_parts {

// The scrolling form of a product editor page: a frameless scroll area that leaves the keyboard to
// the fields inside (it follows the focus), and the form's column, 24 px in from the sides, 12 below
// the top and 24 above the bottom, its rows `spacing` apart. The caller fills the column and then
// hands the form to the area.
struct ScrollingForm {
  QScrollArea* scroll = nullptr;
  QWidget* form = nullptr;
  QVBoxLayout* column = nullptr;
};
ScrollingForm scrollingForm(QWidget* parent, int spacing);

// The bar under a product editor page, added to `column`: its one primary button reading `text`,
// named `name`, 24 px in from the sides, 10 below the form and 16 above the bottom; a press runs
// `onPressed`.
PrimaryButton* bottomBar(QVBoxLayout* column, QWidget* parent, const QString& text, const QString& name,
                         std::function<void()> onPressed);

}  // namespace editor_parts
}  // namespace velto
