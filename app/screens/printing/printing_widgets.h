#pragma once

#include "core/services/ird_bill_printer_service.h"
#include "models/branch_model/branch_model.h"
#include "models/printer_model/printer_model.h"
#include "themes/app_theme.h"

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace velto {

struct AppContext;
class ModalSheet;
class PrinterStorageService;

// What the printing screens need of the application: the saved printers, the plugin channels
// (raw printer jobs and the list of installed printers; none when no plugin host is present) and
// the cached current branch.
struct PrintingContext {
  PrinterStorageService& printers;
  engine::Messenger* messenger = nullptr;
  IrdBillPrinterService::CachedBranchReader readCachedBranch;

  static PrintingContext from(AppContext& context);
  // The cached branch as a record; none when nothing usable is cached.
  static QCoro::Task<std::optional<BranchModel>> loadBranch(IrdBillPrinterService::CachedBranchReader reader);
};

namespace printing {

inline const QColor kUsbColour = AppTheme::usbAccent;
inline const QColor kNetworkColour = AppTheme::success;

// A plain text button with a visible focus frame; Enter and Space press it.
QPushButton* textButton(const QString& text, const QColor& colour, QWidget* parent, bool outlined = false);
// A small square tile with a short glyph text in the colour on a tint of it.
QLabel* iconTile(const QString& glyph, const QColor& colour, int size, QWidget* parent);
// A title row of a page: a back button, the title and room for actions at the right.
QWidget* pageTitleBar(const QString& title, QPushButton** back, QWidget* parent);
// Opens `content` as a page over the navigator that holds `context` (most of the window).
ModalSheet* openPage(QWidget* context, QWidget* content);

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

}  // namespace printing

}  // namespace velto
