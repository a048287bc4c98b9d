#pragma once

#include <QColor>
#include <QMargins>
#include <QWidget>

class QLabel;
class QPushButton;

namespace velto {

class IconButton;

// A borderless text button in the given colour, lightly tinted under the mouse ("Clear All", "Reset").
QPushButton* sheetTextButton(const QString& text, const QColor& color, QWidget* parent);

// The close button of a sheet: an "x" that pops the sheet it sits in.
IconButton* sheetCloseButton(QWidget* parent);

// The close button of a dialog laid in a sheet: a flat push button with a 20-pixel "x", named
// "Close", that pops the sheet `body` sits in; Enter presses it.
QPushButton* dialogCloseButton(QWidget* body);

// Fills `widget` white with its top corners rounded: the panel of a sheet that draws its own.
void paintSheetPanel(QWidget* widget);

// The top of a sheet that draws its own panel: a drag handle, then one row with the title, an
// optional text action and a close button that pops the sheet.
class SheetHeader : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString title;
    int titleSize = 22;
    QString actionText;  // no action button when empty
    QColor actionColor;
    QMargins rowMargins;
    int rowSpacing = 0;
    int handleGap = 12;  // between the handle and the row
  };

  SheetHeader(const Options& options, QWidget* parent);

  QLabel* titleLabel() const { return m_title; }
  QPushButton* actionButton() const { return m_action; }
  IconButton* closeButton() const { return m_close; }

 private:
  QLabel* m_title;
  QPushButton* m_action = nullptr;
  IconButton* m_close;
};

}  // namespace velto
