/*
 * Builds two parts shared by product editor pages, a scrolling form and a bottom bar, out of plain
 * widgets and layouts, and keeps no state between calls.
 */
#include "screens/edit_product/widgets/editor_parts.h"

#include "widgets/primary_button.h"
#include "widgets/vertical_scroll_area.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto::editor_parts {

ScrollingForm scrollingForm(QWidget* parent, int spacing) {
  // The form is parented to the scroll area but not set on it yet, so the caller has to call
  // setWidget, or the area scrolls nothing.
  ScrollingForm page;
  page.scroll = framelessScrollArea(parent);
  page.form = new QWidget(page.scroll);
  page.column = new QVBoxLayout(page.form);
  page.column->setContentsMargins(24, 12, 24, 24);
  page.column->setSpacing(spacing);
  return page;
}

PrimaryButton* bottomBar(QVBoxLayout* column, QWidget* parent, const QString& text, const QString& name,
                         std::function<void()> onPressed) {
  auto* bottom = new QWidget(parent);
  auto* bottomRow = new QHBoxLayout(bottom);
  bottomRow->setContentsMargins(24, 10, 24, 16);
  auto* button = new PrimaryButton(text, bottom);
  button->setObjectName(name);
  button->setOnPressed(std::move(onPressed));
  bottomRow->addWidget(button);
  column->addWidget(bottom);
  return button;
}

}  // namespace velto::editor_parts
