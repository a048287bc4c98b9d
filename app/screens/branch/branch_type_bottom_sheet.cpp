/*
 * Offers the branch types that the bloc holds and passes the picked one to the creation page.
 * showBranchTypeBottomSheet sends the metadata request, gives the sheet its least height and opens
 * it; the constructor lays out the fixed frame and then follows the bloc. On a state change
 * rebuild swaps the one widget in m_list for a spinner, a line of text or tiles, and keeps m_tiles
 * and m_spinner in step with it. A tile's click runs choose, which pops the modal before it pushes
 * the route.
 */
#include "screens/branch/branch_type_bottom_sheet.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/branch_detail_bloc/branch_detail_bloc.h"
#include "core/bloc/optional_provider.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "themes/app_theme.h"
#include "widgets/icon_button.h"
#include "widgets/kit_buttons.h"
#include "widgets/kit_layout.h"
#include "widgets/list_page.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/sheet_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

BranchTypeBottomSheet::BranchTypeBottomSheet(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("BranchTypeBottomSheet"));
  setAccessibleName(kTitle);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(8);

  auto* header = new QHBoxLayout();
  header->addWidget(kit::text(kTitle, 20, QFont::Bold, AppTheme::onSurface, this), 1);
  IconButton* close = sheetCloseButton(this);
  close->setAccessibleName(QStringLiteral("Close"));
  close->setFocusPolicy(Qt::StrongFocus);
  header->addWidget(close);
  column->addLayout(header);

  auto* prompt = kit::text(kPrompt, 14, QFont::Normal, AppTheme::mutedText, this);
  prompt->setWordWrap(true);
  column->addWidget(prompt);
  column->addSpacing(8);

  // The slot for the part that changes: rebuild adds m_content to it, so it has to exist before
  // the first rebuild.
  m_list = new QVBoxLayout();
  m_list->setSpacing(10);
  column->addLayout(m_list);
  column->addStretch(1);

  // m_bloc may be null when no bloc is provided, and rebuild allows for that. The direct call
  // below gives the sheet its first content without waiting for a state change.
  m_bloc = followIfProvided<BranchDetailBloc>(m_context.providers, this, &BranchTypeBottomSheet::rebuild);
  rebuild();
}

QSize BranchTypeBottomSheet::sizeHint() const {
  // At least half the window high; the panel does not scroll.
  const int content = layout() ? layout()->sizeHint().height() : 0;
  // With a minimum of 450, content 300 high gives 450 and content 600 high gives 600.
  return {560, std::max(minimumHeight(), content)};
}

void BranchTypeBottomSheet::paintEvent(QPaintEvent*) { paintSheetPanel(this); }

QString BranchTypeBottomSheet::subtitleOf(const BranchTypeModel& type) {
  // The test is for presence, not for text: a short description that is present but empty is still
  // the one returned. With neither description, the name "Retail" gives "Create a new retail
  // branch".
  if (type.shortDescription) {
    return *type.shortDescription;
  }
  if (type.description) {
    return *type.description;
  }
  return QStringLiteral("Create a new ") + type.name.value_or(QStringLiteral("branch")).toLower() +
         QStringLiteral(" branch");
}

QString BranchTypeBottomSheet::emptyText() const {
  // Looks the label up by the object name that typesView gives it; with tiles on show there is no
  // such label and the result is an empty string.
  const auto* label = m_content ? m_content->findChild<QLabel*>(QStringLiteral("branch_types_empty")) : nullptr;
  return label ? label->text() : QString();
}

void BranchTypeBottomSheet::rebuild() {
  if (m_content) {
    // Deletion waits for the event loop, so the old content is hidden now; a hidden widget takes
    // no room in the layout beside its successor.
    m_content->hide();
    m_content->deleteLater();
  }
  // These point into the content that is about to be deleted, so they must go with it.
  m_tiles.clear();
  // Without a bloc a default state stands in, and the sheet is still built.
  const BranchDetailState state = m_bloc ? m_bloc->state() : BranchDetailState{};
  const QList<BranchTypeModel> types = heldBranchTypes(state);
  // Types already held win over the loading state: a reload with three types in hand keeps three
  // tiles on show instead of going back to the spinner.
  m_spinner = std::holds_alternative<BranchDetailLoading>(state) && types.isEmpty();
  if (m_spinner) {
    // As high as the spinner, which stands where the first type will.
    kit::SpinnerLook look;
    look.size = 28;
    look.margins = QMargins();
    m_content = kit::spinnerView(this, QString(), look);
  } else {
    m_content = typesView(types);
  }
  m_list->addWidget(m_content);
  m_content->show();  // now, so that the sheet finds the choices it lays out
  // The sheet is built before it is put in a modal, so the constructor's call may find none to lay
  // out again.
  if (ModalSheet* sheet = ModalSheet::of(this)) {
    sheet->relayout();
  }
}

QWidget* BranchTypeBottomSheet::typesView(const QList<BranchTypeModel>& types) {
  auto* view = new QWidget(this);
  auto* column = kit::flushColumn(view, 10);
  // Reached for a state without types unless it is the loading one, which rebuild answers with the
  // spinner.
  if (types.isEmpty()) {
    auto* empty = kit::text(kNoTypes, 14, QFont::Normal, AppTheme::mutedText, view);
    empty->setObjectName(QStringLiteral("branch_types_empty"));
    column->addWidget(empty, 0, Qt::AlignCenter);
    return view;
  }
  for (const BranchTypeModel& type : types) {
    auto* tile = new CardButton(view);
    tile->setObjectName(QStringLiteral("branch_type_tile"));
    const QString name = type.name.value_or(QStringLiteral("Branch"));
    const QString subtitle = subtitleOf(type);
    tile->setAccessibleName(name);
    tile->setAccessibleDescription(subtitle);
    a11y::setSelected(tile, false);  // one of the choices: the sheet opens with the keyboard on the first
    tile->row()->addWidget(AppIcons::label(AppIcon::Store, 26, AppTheme::primary, tile));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(kit::text(name, 15, QFont::Bold, AppTheme::onSurface, tile));
    auto* sub = kit::text(subtitle, 13, QFont::Normal, AppTheme::mutedText, tile);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    // The stretch of 1 gives the texts the spare width and pushes the chevron to the right edge.
    tile->row()->addLayout(texts, 1);
    auto* chevron = new QLabel(tile);
    chevron->setText(QStringLiteral("\u203A"));
    chevron->setFont(AppTheme::font(22));
    AppTheme::setTextColor(chevron, AppTheme::mutedText);
    tile->row()->addWidget(chevron);
    // The type is captured by value, because the list it comes from is a local of rebuild and is
    // gone by the time of a click.
    connect(tile, &QAbstractButton::clicked, this, [this, type] { choose(type); });
    column->addWidget(tile);
    m_tiles << tile;
  }
  return view;
}

void BranchTypeBottomSheet::choose(const BranchTypeModel& type) {
  // Taken before the pop, so that the push below does not have to reach the context through the
  // sheet's own member.
  AppContext& context = m_context;
  // Closed first, so that going back from the creation page lands where the sheet was opened.
  if (ModalSheet* sheet = ModalSheet::of(this)) {
    sheet->pop();
  }
  context.router.push(QStringLiteral("/create-branch"), ArgumentMap{{QStringLiteral("selectedType"), type}});
}

void showBranchTypeBottomSheet(AppContext& context, QWidget* from) {
  if (context.providers.contains<BranchDetailBloc>()) {
    // The answer arrives later as a state change, which the open sheet picks up in rebuild.
    // Without the bloc the sheet opens all the same.
    context.providers.read<BranchDetailBloc>().add(FetchMetadata{});
  }
  QWidget* host = ResponsiveModalUtil::navigatorFor(from);
  auto* sheet = new BranchTypeBottomSheet(context);
  // sizeHint uses this as its floor: a window 900 high gives 450, and with no host 720 stands in
  // and gives 360.
  sheet->setMinimumHeight((host ? host->window()->height() : 720) / 2);
  ResponsiveModalUtil::Options options;
  // The sheet paints its own panel in paintEvent, so the modal behind it must not fill the area.
  options.backgroundColor = Qt::transparent;
  ResponsiveModalUtil::open(from, sheet, options);
}

}  // namespace velto
