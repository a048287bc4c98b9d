#pragma once

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace velto::kit {

// A column flush with the edges of `owner` (laid on it when given): no margins, `spacing` pixels
// between its items.
inline QVBoxLayout* flushColumn(QWidget* owner = nullptr, int spacing = 0) {
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

// A row flush with the edges of `owner` (laid on it when given): no margins, `spacing` pixels
// between its items.
inline QHBoxLayout* flushRow(QWidget* owner = nullptr, int spacing = 0) {
  auto* row = new QHBoxLayout(owner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  return row;
}

}  // namespace velto::kit
