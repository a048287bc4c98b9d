#include "widgets/kit_parts.h"

#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/services/connectivity_guard.h"
#include "core/services/connectivity_service.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/custom_snackbar.h"
#include "widgets/kit_text.h"
#include "widgets/responsive_modal_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace velto::kit {

QTabBar* tabStrip(const QString& objectName, const QString& spokenName, QWidget* parent) {
  auto* bar = new QTabBar(parent);
  bar->setObjectName(objectName);
  bar->setExpanding(false);
  bar->setDrawBase(false);
  bar->setFocusPolicy(Qt::StrongFocus);
  bar->setAccessibleName(spokenName);
  // A tab with no border or background of its own would be drawn as the platform's tab shape under
  // the sheet, whose edge shows as a grey line at the right of the last tab.
  bar->setStyleSheet(
      AppTheme::themed(QStringLiteral("QTabBar::tab { padding: 10px 20px; font-size: 14px; color: %mutedText%;"
                                      " background: transparent; border: none; }"
                                      "QTabBar::tab:selected { color: %primary%; font-weight: bold;"
                                      " border-bottom: 3px solid %primary%; }"
                                      "QTabBar:focus { outline: none; }")));
  // The current tab's bold words make it wider: the strip asks for its new width (else the layout
  // keeps the old one and the tabs scroll, the first cut off at the left).
  QObject::connect(bar, &QTabBar::currentChanged, bar, [bar] { bar->updateGeometry(); });
  return bar;
}

QPushButton* textButton(const QString& text, const QColor& colour, QWidget* parent, bool outlined) {
  auto* button = new QPushButton(text, parent);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setAutoDefault(false);
  button->setMinimumHeight(36);
  button->setStyleSheet(
      AppTheme::themed(
          QStringLiteral("QPushButton { color: %1; background: transparent; border: %2; border-radius: 8px;"
                         " padding: 6px 14px; font-weight: 600; }"
                         "QPushButton:hover { background: %3; }"
                         "QPushButton:focus { border: 2px solid %4; }"
                         "QPushButton:disabled { color: %5; }"))
          .arg(colour.name(),
               outlined ? QStringLiteral("1px solid %1").arg(colour.name()) : QStringLiteral("1px solid transparent"),
               AppTheme::withOpacity(colour, 0.08).name(QColor::HexArgb), AppTheme::primary.name(),
               AppTheme::disabledText.name()));
  a11y::activateOnEnter(button);
  return button;
}

QCoro::Task<bool> connected(AppContext& context, QPointer<QObject> owner) {
  ConnectivityService* connectivity = readIfProvided<ConnectivityService>(context.providers);
  QPointer<QWidget> host(&context.snackbarHost);
  const ConnectivityGuard::ShowError showError = [host](const QString& message) {
    if (host) {
      CustomSnackbar::show(host, message, SnackbarType::error);
    }
  };
  co_return co_await ConnectivityGuard::check(connectivity, owner, showError);
}

QLabel* sectionHeader(const QString& title, QWidget* parent) {
  QLabel* label = kit::text(title.toUpper(), AppTheme::font(13, QFont::Bold), AppTheme::primary, parent);
  label->setObjectName(QStringLiteral("section:") + title);
  label->setContentsMargins(0, 12, 0, 4);
  return label;
}

QWidget* card(QWidget* content, QWidget* parent) {
  auto* frame = new QWidget(parent);
  frame->setObjectName(QStringLiteral("card"));
  frame->setAttribute(Qt::WA_StyledBackground);
  AppTheme::setRole(frame, QStringLiteral("card"));
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(16, 12, 16, 12);
  content->setParent(frame);
  column->addWidget(content);
  return frame;
}

QLabel* iconTile(const QString& glyph, const QColor& colour, int size, QWidget* parent) {
  auto* tile = new QLabel(glyph, parent);
  tile->setFixedSize(size, size);
  tile->setAlignment(Qt::AlignCenter);
  tile->setStyleSheet(
      AppTheme::themed(
          QStringLiteral("background: %1; color: %2; border-radius: %3px; font-weight: 700; font-size: %4px;"))
          .arg(AppTheme::withOpacity(colour, 0.14).name(QColor::HexArgb), colour.name())
          .arg(size / 4)
          .arg(std::max(9, size / 3)));
  a11y::setPicture(tile);  // decoration: the text beside it says what it means
  return tile;
}

namespace {

// Holds a page: asks for all the room there is, so the sheet fills the navigator.
class KitPageHolder : public QWidget {
 public:
  explicit KitPageHolder(QWidget* content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  QSize sizeHint() const override { return {100000, 100000}; }
  bool hasHeightForWidth() const override { return false; }
};

}  // namespace

ModalSheet* openPage(QWidget* context, QWidget* content) {
  ModalSheet::Options options;
  options.maxWidth = 100000;
  options.maxHeight = 100000;
  options.shape = ModalShape::rounded(12);
  options.barrierDismissible = false;
  return ResponsiveModalUtil::open(context, new KitPageHolder(content), options);
}

DashedLine::DashedLine(QWidget* parent) : QWidget(parent) {
  setFixedHeight(9);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DashedLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int count = width() / 6;
  if (count <= 0) {
    return;
  }
  const double step = static_cast<double>(width()) / count;
  for (int i = 0; i < count; ++i) {
    painter.fillRect(QRectF(i * step + (step - 3) / 2, height() / 2, 3, 1), AppTheme::faintText);
  }
}

void addReceiptRow(QVBoxLayout* layout, QWidget* parent, const QFont& font, const QStringList& cells,
                   const QList<int>& stretches, const QList<Qt::Alignment>& aligns, bool bold) {
  auto* line = new QWidget(parent);
  line->setObjectName(QStringLiteral("receipt_row"));
  auto* rowLayout = new QHBoxLayout(line);
  rowLayout->setContentsMargins(0, 1, 0, 1);
  rowLayout->setSpacing(4);
  for (qsizetype i = 0; i < cells.size(); ++i) {
    auto* cell = new QLabel(cells.at(i), line);
    QFont cellFont = font;
    cellFont.setBold(bold);
    cell->setFont(cellFont);
    cell->setAlignment(aligns.at(i) | Qt::AlignTop);
    cell->setWordWrap(true);
    // The column's width comes from the row's stretch, not from the text; the height follows the
    // width. Setting a policy replaces the height-for-width mark that word wrapping gave the label,
    // so it is set again: without it a label built while the preview is shown keeps one line.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    cell->setSizePolicy(policy);
    rowLayout->addWidget(cell, stretches.at(i));
  }
  layout->addWidget(line);
}

}  // namespace velto::kit
