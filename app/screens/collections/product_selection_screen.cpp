/*
 * Lets the user tick products of the branch and hands the ticked list back through the router. The
 * screen works on its own list of chosen products, separate from the rows, which are thrown away
 * and rebuilt whenever the bloc's state, the search text or the choice changes. A click on a row
 * goes to toggle(), which edits that list and calls render(); render() then works out each row's
 * tick from it. Searching filters the loaded products locally, so a product hidden by the search
 * stays chosen.
 */
#include "screens/collections/product_selection_screen.h"
#include "blocs/catalogue_reads.h"
#include "widgets/kit_text.h"

#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/catalogue_ui.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"
#include "widgets/list_page_rows.h"
#include "widgets/primary_button.h"
#include "widgets/product_thumbnail.h"
#include "widgets/search_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

namespace ui = catalogue_ui;

namespace {

// The circular check mark at the end of a row.
class CheckMark : public QWidget {
 public:
  // The mark has no setter: a changed choice is shown by a new row with a new mark, not by
  // updating this one.
  CheckMark(bool on, QWidget* parent) : QWidget(parent), m_on(on) { setFixedSize(24, 24); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the ellipse's edge, so 0.75 of its 1.5 width lies outside it. The
    // inset of 1 keeps that inside the widget: of 24 x 24, the circle gets 22 x 22 and the check
    // icon 16 x 16.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(m_on ? AppTheme::primary : AppTheme::inputBorder, 1.5));
    painter.setBrush(m_on ? AppTheme::primary : QColor(Qt::white));
    painter.drawEllipse(box);
    if (m_on) {
      AppIcons::paint(painter, AppIcon::Check, box.adjusted(3, 3, -3, -3), Qt::white);
    }
  }

 private:
  bool m_on;
};

}  // namespace

QString ProductSelectionRow::detailText(const ProductModel& product) {
  QString text;
  if (product.category && (*product.category)->name) {
    text = *(*product.category)->name + QStringLiteral(" \u00B7 ");
  }
  // A product without a variant list counts as having none. Only exactly 1 takes the singular, so
  // the texts run "0 variants", "1 variant", "2 variants".
  const qsizetype count = product.variants ? product.variants->size() : 0;
  return text + QString::number(count) + (count == 1 ? QStringLiteral(" variant") : QStringLiteral(" variants"));
}

ProductSelectionRow::ProductSelectionRow(const ProductModel& product, bool chosen, QWidget* parent)
    : TapArea(parent), m_chosen(chosen), m_detail(detailText(product)) {
  setObjectName(QStringLiteral("ProductSelectionRow"));
  setMinimumHeight(74);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 12, 14, 12);
  row->setSpacing(12);
  row->addWidget(kit::productThumbnail(product, 50, this));
  auto* texts = new QVBoxLayout();
  texts->setSpacing(3);
  const QString name = product.name.value_or(QStringLiteral("Unknown Product"));
  QLabel* title = kit::text(name, 15, QFont::Bold, AppTheme::onSurface, this);
  title->setMinimumWidth(40);
  texts->addWidget(title);
  texts->addWidget(kit::text(m_detail, 13, QFont::Normal, AppTheme::mutedText, this));
  row->addLayout(texts, 1);
  row->addWidget(new CheckMark(chosen, this));
  // The checked flag tells accessibility tools about the choice, while the painting reads
  // m_chosen. A click flips the flag at once, but the border and mark change only when toggle()
  // has the rows rebuilt.
  setCheckable(true);
  setChecked(chosen);
  setAccessibleName(name + QStringLiteral(", ") + m_detail);
}

void ProductSelectionRow::paintBackground(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(m_chosen ? AppTheme::primary : AppTheme::divider, m_chosen ? 2 : 1));
  painter.setBrush(m_chosen ? AppTheme::withOpacity(AppTheme::primary, 0.06) : QColor(Qt::white));
  // A chosen row's border is 2 wide, so half of it, 1, falls outside the rectangle; the inset of 1
  // is just enough to keep it from being cut off at the edge.
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
}

ProductSelectionScreen::ProductSelectionScreen(AppContext& context, QList<ProductModel> chosen, QWidget* parent)
    : QWidget(parent), m_context(context), m_chosen(std::move(chosen)) {
  setObjectName(QStringLiteral("ProductSelectionScreen"));
  ui::paintWhite(this);
  m_bloc = &m_context.providers.read<ProductBloc>();
  auto* column = kit::flushColumn(this);
  ui::TitleBar bar = ui::titleBar(QStringLiteral("Select Products"), true, this);
  // Pops without a value, so ticks made on this screen are not passed back to the page that opened
  // it.
  connect(bar.back, &QToolButton::clicked, this, [this] { m_context.router.pop(); });
  auto* done = new QPushButton(QStringLiteral("Done"), bar.widget);
  done->setAutoDefault(false);
  a11y::activateOnEnter(done);
  done->setObjectName(QStringLiteral("title_done"));
  done->setFlat(true);
  done->setCursor(Qt::PointingHandCursor);
  // The font goes before the role: set after it, the bold did not show.
  done->setFont(AppTheme::font(15, QFont::Bold));
  AppTheme::setRole(done, QStringLiteral("textAction"));
  // The list is read through the screen at the moment of the click, so it holds the latest ticks
  // and not those the screen opened with.
  connect(done, &QPushButton::clicked, this, [this] { m_context.router.pop(m_chosen); });
  m_titleDone = done;
  bar.trailing->addWidget(done);
  column->addWidget(bar.widget);

  auto* searchRow = new QHBoxLayout();
  searchRow->setContentsMargins(16, 8, 16, 12);
  m_search = kit::searchLine(QStringLiteral("Search products..."), QStringLiteral("Search products"), this);
  m_search->setObjectName(QStringLiteral("products_search"));
  searchRow->addWidget(m_search);
  column->addLayout(searchRow);
  // Lowered once here, because matches() lowers only the product's name and expects the query in
  // lower case already. The redraw uses the products already loaded and sends no request.
  connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
    m_searchText = text.toLower();
    render();
  });

  m_page = new ListPage(QStringLiteral("products"), this);
  m_page->setListSpacing(QMargins(16, 4, 16, 16), 12);
  column->addWidget(m_page, 1);
  auto* empty = new QWidget(m_page);
  {
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* glyph = new QLabel(empty);
    glyph->setPixmap(AppIcons::pixmap(AppIcon::Box, 64, AppTheme::hintText));
    emptyColumn->addWidget(glyph, 0, Qt::AlignHCenter);
    m_emptyTitle = kit::text(QString(), 17, QFont::Bold, AppTheme::onSurface, empty);
    m_emptyTitle->setObjectName(QStringLiteral("products_empty"));
    emptyColumn->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(
        kit::text(QStringLiteral("Try adjusting your search query"), 14, QFont::Normal, AppTheme::mutedText, empty), 0,
        Qt::AlignHCenter);
    emptyColumn->addStretch(1);
  }
  m_page->setEmptyContent(empty);
  const ui::RetryPage failure = ui::retryPage(
      AppTheme::onSurface, 140, [this] { fetch(); }, m_page);
  failure.message->setObjectName(QStringLiteral("products_failure"));
  m_page->setFailureContent(failure.page, failure.message);

  m_summary = new QWidget(this);
  m_summary->setObjectName(QStringLiteral("selection_summary"));
  m_summary->setAttribute(Qt::WA_StyledBackground);
  m_summary->setStyleSheet(
      AppTheme::themed(QStringLiteral("#selection_summary { background: white; border-top: 1px solid %divider%; }")));
  auto* summaryRow = new QHBoxLayout(m_summary);
  summaryRow->setContentsMargins(24, 12, 24, 12);
  auto* summaryTexts = new QVBoxLayout();
  m_summaryCount = kit::text(QString(), 16, QFont::Bold, AppTheme::onSurface, m_summary);
  m_summaryCount->setObjectName(QStringLiteral("selection_count"));
  summaryTexts->addWidget(m_summaryCount);
  summaryTexts->addWidget(
      kit::text(QStringLiteral("Tap \"Done\" to confirm"), 13, QFont::Normal, AppTheme::mutedText, m_summary));
  summaryRow->addLayout(summaryTexts, 1);
  PrimaryButton::Options doneOptions;
  doneOptions.width = 120;
  doneOptions.height = 52;
  // Does the same as the title's "Done". This bar is hidden while nothing is chosen, so the title
  // button is the one that can return an empty list.
  doneOptions.onPressed = [this] { m_context.router.pop(m_chosen); };
  m_done = new PrimaryButton(QStringLiteral("Done"), doneOptions, m_summary);
  m_done->setObjectName(QStringLiteral("selection_done"));
  summaryRow->addWidget(m_done);
  column->addWidget(m_summary);

  // Connected before fetch(), so a state change that follows the request is drawn. render() writes
  // to the empty title, the page and the summary, so it must not run until all of them have been
  // built.
  connect(m_bloc, &BlocBase::stateChanged, this, &ProductSelectionScreen::render);
  fetch();
  render();
}

void ProductSelectionScreen::fetch() {
  const std::optional<qint64> branchId = ui::currentBranchId(m_context);
  if (!branchId || !m_bloc) {
    return;
  }
  // The search text takes no part in the request; render() applies it to whatever comes back.
  m_bloc->add(FetchProducts{*branchId, std::nullopt});
}

bool ProductSelectionScreen::matches(const ProductModel& product, const QString& lowered) {
  // A product without a name is treated as having an empty one, so it shows while the search is
  // empty and disappears once something is typed. The query "tea" finds "Green Tea", but "Tea"
  // would not, as the name is compared in lower case.
  return product.name.value_or(QString()).toLower().contains(lowered);
}

void ProductSelectionScreen::toggle(const ProductModel& product) {
  // Products are compared by id, so one passed in by the opening page is recognised in a freshly
  // loaded list even if its other fields differ. New choices go to the end: with ids 1 and 2
  // chosen, toggling 1 leaves 2, and toggling it again gives 2, 1.
  const auto sameId = [&product](const ProductModel& p) { return p.id == product.id; };
  if (std::any_of(m_chosen.cbegin(), m_chosen.cend(), sameId)) {
    m_chosen.removeIf(sameId);
  } else {
    m_chosen.append(product);
  }
  render();
}

void ProductSelectionScreen::render() {
  const ProductState state = m_bloc ? m_bloc->state() : ProductState{ProductInitial{}};
  m_emptyTitle->setText(m_searchText.isEmpty() ? QStringLiteral("No products available")
                                               : QStringLiteral("No products found"));
  if (std::holds_alternative<ProductLoading>(state)) {
    m_page->showLoading();
  } else if (const auto* loaded = std::get_if<ProductLoaded>(&state)) {
    QList<QWidget*> rows;
    for (const ProductModel& product : loaded->products) {
      if (!matches(product, m_searchText)) {
        continue;
      }
      const bool chosen = std::any_of(m_chosen.cbegin(), m_chosen.cend(),
                                      [&product](const ProductModel& p) { return p.id == product.id; });
      auto* row = new ProductSelectionRow(product, chosen, m_page->rowParent());
      // The handler holds a copy of the product, as the loaded list it comes from is part of a
      // local state that ends with this call.
      connect(row, &QAbstractButton::clicked, this, [this, product] { toggle(product); });
      rows << row;
    }
    m_page->showRows(rows);
  } else if (const auto* failure = std::get_if<ProductFailure>(&state)) {
    m_page->showFailure(failure->message);
  } else {
    m_page->showEmpty();
  }
  m_summaryCount->setText(QString::number(m_chosen.size()) + QStringLiteral(" products selected"));
  m_summary->setVisible(!m_chosen.isEmpty());
}

QList<ProductSelectionRow*> ProductSelectionScreen::rows() const { return kit::rowsOf<ProductSelectionRow>(m_page); }

QString ProductSelectionScreen::summaryText() const {
  // isHidden() tells whether the bar itself was hidden, whereas isVisible() would also be false
  // while the whole screen is not yet shown. The count can thus be read before the screen appears.
  return m_summary->isHidden() ? QString() : m_summaryCount->text();
}

QString ProductSelectionScreen::emptyText() const { return m_emptyTitle->text(); }

}  // namespace velto
