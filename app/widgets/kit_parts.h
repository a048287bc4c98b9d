#pragma once

#include <qcoro/qcorotask.h>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QColor;
class QLabel;
class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace velto {

struct AppContext;
class ModalSheet;

// The kit's small parts: a text button, a glyph tile, a page over the navigator and the pieces of
// an on-screen receipt.
namespace kit {

// A strip of tabs over a page (the finance registers, the report views): each tab its words, muted,
// the current one bold in the primary colour over a 3-pixel underline; nothing else is drawn (no
// frame, fill or base line of the platform's tabs). As wide as its tabs; Tab reaches it and the arrow
// keys choose a tab. `spokenName` describes it to a screen reader, which reads it as its current tab.
QTabBar* tabStrip(const QString& objectName, const QString& spokenName, QWidget* parent);

// A plain text button with a visible focus frame; Enter and Space press it.
QPushButton* textButton(const QString& text, const QColor& colour, QWidget* parent, bool outlined = false);
// A small square tile with a short glyph text in the colour on a tint of it; decoration, hidden from
// assistive technology (the text beside it is read).
QLabel* iconTile(const QString& glyph, const QColor& colour, int size, QWidget* parent);
// Opens `content` as a page over the navigator that holds `context` (most of the window).
ModalSheet* openPage(QWidget* context, QWidget* content);
// Whether an action that needs the server may go ahead: the connectivity guard's check for
// `owner`; offline, its message shows in a snackbar over the window of `context`.
QCoro::Task<bool> connected(AppContext& context, QPointer<QObject> owner);
// A section header of a settings page: the title's words in capitals, bold, in the primary colour
// ("section:<title>").
QLabel* sectionHeader(const QString& title, QWidget* parent);
// A white card with a light border ("card" role), holding `content`.
QWidget* card(QWidget* content, QWidget* parent);

// The dashed separator of the on-screen receipts: light grey dashes, 3 pixels wide and 1 high,
// spread evenly across the width.
class DashedLine : public QWidget {
 public:
  explicit DashedLine(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Appends one row of an on-screen receipt to `layout`: the cells side by side in `font` (bold or
// not), each with its stretch and alignment, wrapping inside its share of the width.
void addReceiptRow(QVBoxLayout* layout, QWidget* parent, const QFont& font, const QStringList& cells,
                   const QList<int>& stretches, const QList<Qt::Alignment>& aligns, bool bold);

}  // namespace kit

}  // namespace velto
