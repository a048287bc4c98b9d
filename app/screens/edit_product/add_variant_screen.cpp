/*
 * Edits one product variant in memory: its name, diet type and list of pricings. The sheet and the
 * pricing fields write into m_dietTypeId and m_pricings as the user works, while the variant name
 * is read from its field on confirm. Adding or removing a pricing rebuilds the cards, because
 * their handlers carry row numbers. Both ways out emit finished: confirm first stores a checked
 * variant in m_result, and goBack empties it. Only the deletion of a stored pricing reaches
 * ProductBloc from here, and only when m_deletesOnServer is set.
 */
#include "screens/edit_product/add_variant_screen.h"
#include "blocs/catalogue_reads.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "blocs/product_bloc/product_bloc.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/utils/detach.h"
#include "core/utils/money.h"
#include "screens/edit_product/widgets/diet_type_selection_sheet.h"
#include "screens/edit_product/widgets/editor_parts.h"
#include "widgets/accessibility.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/catalogue_product_ui.h"
#include "widgets/custom_text_field.h"
#include "widgets/delete_question.h"
#include "widgets/icon_button.h"
#include "widgets/kit_form.h"
#include "widgets/kit_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/order_ui.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/submission_gate.h"
#include "widgets/tap_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

AddVariantScreen::AddVariantScreen(AppContext& context, std::optional<VariantModel> variant,
                                   QList<DietTypeModel> dietTypes, bool deletesOnServer, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_variant(std::move(variant)),
      m_dietTypes(std::move(dietTypes)),
      m_deletesOnServer(deletesOnServer) {
  setObjectName(QStringLiteral("AddVariantScreen"));
  kit::paintBackground(this, AppTheme::pageWash);
  // Needed before the form is built, since it decides on the "(Optional)" label; confirm later
  // uses it to let a variant through without a diet type.
  m_isMart = catalogue_ui::isMart(context);
  // The editable values are copies, so m_variant keeps what was passed in until the screen closes.
  // A variant without a pricings list starts with an empty one.
  if (m_variant) {
    m_dietTypeId = m_variant->productDietTypeId;
    m_pricings = m_variant->pricings.value_or(QList<PricingModel>());
  }
  auto* column = kit::flushColumn(this);
  column->addWidget(catalogue_ui::titleBar(
      title(), [this] { goBack(); }, {}, this));
  const editor_parts::ScrollingForm page = editor_parts::scrollingForm(this, 12);
  QWidget* form = page.form;
  QVBoxLayout* formColumn = page.column;
  auto* typeRow = new QHBoxLayout();
  typeRow->addWidget(kit::text(QStringLiteral("Type"), 14, QFont::DemiBold, AppTheme::onSurface, form));
  if (m_isMart) {
    typeRow->addWidget(kit::text(QStringLiteral(" (Optional)"), 14, QFont::Normal, AppTheme::mutedText, form));
  }
  typeRow->addStretch(1);
  formColumn->addLayout(typeRow);
  m_dietPicker = kit::tapCard(QStringLiteral("diet_picker"), form);
  m_dietPicker->setLook(Qt::white, AppTheme::inputBorder, 1, 10);
  m_dietPicker->setFixedHeight(48);
  auto* dietRow = new QHBoxLayout(m_dietPicker);
  dietRow->setContentsMargins(14, 0, 12, 0);
  m_dietLabel = kit::text(QString(), 14, QFont::Normal, AppTheme::onSurface, m_dietPicker);
  dietRow->addWidget(m_dietLabel, 1);
  dietRow->addWidget(AppIcons::label(AppIcon::ChevronDown, 18, AppTheme::mutedText, m_dietPicker));
  connect(m_dietPicker, &QAbstractButton::clicked, this,
          [this] { detach(openDietSheet(), QStringLiteral("AddVariantScreen.dietSheet")); });
  formColumn->addWidget(m_dietPicker);
  // Can run only now that the label and the picker exist, as it writes to both.
  setDietTypeId(m_dietTypeId);

  m_name = kit::textField(QStringLiteral("variant_name"),
                          {.label = QStringLiteral("Variant name"), .hint = QStringLiteral("Enter your variant name")},
                          form);
  m_name->setText(m_variant ? m_variant->name : QString());
  formColumn->addWidget(m_name);

  auto* header = new QHBoxLayout();
  m_header = kit::text(QString(), 16, QFont::DemiBold, AppTheme::onSurface, form);
  m_header->setObjectName(QStringLiteral("pricings_header"));
  header->addWidget(m_header);
  header->addStretch(1);
  PrimaryButton::Options addLook;
  addLook.width = 40;
  addLook.height = 40;
  auto* add = new PrimaryButton(QStringLiteral("+"), addLook, form);
  add->setObjectName(QStringLiteral("add_pricing"));
  add->setAccessibleName(QStringLiteral("Add pricing"));
  add->setOnPressed([this] { addPricing(); });
  header->addWidget(add);
  formColumn->addLayout(header);
  m_list = new QWidget(form);
  m_listLayout = kit::flushColumn(m_list, 10);
  formColumn->addWidget(m_list);
  formColumn->addStretch(1);
  page.scroll->setWidget(form);
  column->addWidget(page.scroll, 1);
  m_confirm = editor_parts::bottomBar(column, this, QStringLiteral("Confirm"), QStringLiteral("confirm_variant"),
                                      [this] { confirm(); });
  // Comes last because it fills the header and the list, and with pricings present also orders the
  // Tab stops of the whole screen, including "Confirm".
  rebuildPricings();
}

QString AddVariantScreen::title() const {
  return m_variant ? QStringLiteral("Edit Variant") : QStringLiteral("Add Variant");
}

// An id that is not among the diet types gives the same prompt as no id, while a matching type
// without a name gives an empty text.
QString AddVariantScreen::dietText() const {
  if (m_dietTypeId) {
    for (const DietTypeModel& diet : m_dietTypes) {
      if (diet.id == *m_dietTypeId) {
        return diet.name.value_or(QString());
      }
    }
  }
  return QStringLiteral("Select diet type");
}

void AddVariantScreen::setDietTypeId(std::optional<qint64> id) {
  m_dietTypeId = id;
  const QString text = dietText();
  m_dietLabel->setText(text);
  // Whether the id is known is worked out apart from the text, so the prompt gets the hint colour
  // and a real choice the normal one. With types 3 and 5, the id 5 shows its name in the normal
  // colour; no id shows the prompt in the hint colour.
  bool known = false;
  for (const DietTypeModel& diet : m_dietTypes) {
    known = known || (id && diet.id == *id);
  }
  AppTheme::setTextColor(m_dietLabel, known ? AppTheme::onSurface : AppTheme::hintText);
  m_dietPicker->setAccessibleName(QStringLiteral("Type: ") + text);
}

QCoro::Task<> AddVariantScreen::openDietSheet() {
  const AwaitGuard guard = m_awaits.guard();
  // The choice arrives through this callback, not through the awaited result. It tests the guard
  // because the sheet may call back after the screen is gone.
  auto* sheet = new DietTypeSelectionSheet(m_dietTypes, m_dietTypeId, [this, guard](DietTypeModel diet) {
    if (guard) {
      setDietTypeId(diet.id);
    }
  });
  ResponsiveModalUtil::Options options;
  QPointer<ModalSheet> modal = ResponsiveModalUtil::open(this, sheet, options);
  // The result is not used; the wait only keeps the coroutine going until the sheet has ended.
  co_await ResponsiveModalUtil::awaitResult<bool>(modal);
}

void AddVariantScreen::addPricing() {
  PricingModel line;
  // The id 0 marks a line the server does not know, so confirmRemove sends no deletion for it. Its
  // price of 0 shows as an empty field and makes confirm refuse the variant until a price is
  // entered.
  line.id = 0;
  line.name = QString();
  line.currency = QStringLiteral("NPR");
  line.price = 0.0;
  m_pricings.append(line);
  rebuildPricings();
}

// Returns at once; the line is removed later, once the question has been answered with yes.
void AddVariantScreen::removePricing(int index) {
  detach(confirmRemove(index), QStringLiteral("AddVariantScreen.removePricing"));
}

QCoro::Task<> AddVariantScreen::confirmRemove(int index) {
  const AwaitGuard guard = m_awaits.guard();
  // One deletion at a time: a second press while its question is open is dropped.
  const SubmissionGate::Attempt attempt = m_deleteGate->attempt();
  if (!attempt) {
    co_return;
  }
  // Must come before the at() below, which requires an index within the list.
  if (index < 0 || index >= m_pricings.size()) {
    co_return;
  }
  // A copy, because the list may change while the question is open and a reference into it could
  // then dangle.
  const PricingModel line = m_pricings.at(index);
  const AppConfirmDialog::Options options =
      kit::deleteQuestion(QStringLiteral("Delete Pricing"),
                          QStringLiteral("Are you sure you want to delete this pricing?"), AppIcon::Warning);
  const std::optional<bool> answer = co_await AppConfirmDialog::show(this, options);
  // A question closed without an answer gives an empty optional, which also differs from true, so
  // only an explicit yes goes on. The guard comes first since the code below uses members.
  if (!guard || answer != true) {
    co_return;
  }
  // For example, with the ids 9 and 0, removing the first line sends DeletePricing{9}, while
  // removing the second only shortens the local list.
  if (line.id > 0 && m_deletesOnServer) {
    m_context.providers.read<ProductBloc>().add(DeletePricing{line.id});
  }
  // The index was checked before the wait, so it is checked again here, together with the id, to
  // avoid removing a different line that has moved into that row.
  if (index < m_pricings.size() && m_pricings.at(index).id == line.id) {
    m_pricings.removeAt(index);
  }
  rebuildPricings();
}

// Only a price that is too large is flagged while typing; an empty or zero price is left for
// confirm to report. Passing nullopt takes away an earlier message once the price fits again.
void AddVariantScreen::showPriceProblem(CustomTextField* field, double price) {
  field->setErrorText(money::checkPrice(price) == money::PriceCheck::TooLarge
                          ? std::optional<QString>(money::tooLargePriceMessage())
                          : std::nullopt);
}

void AddVariantScreen::rebuildPricings() {
  // The pointer lists are emptied before the layout is cleared, so they never refer to cards of
  // the previous build.
  m_cards.clear();
  m_priceFields.clear();
  kit::clearLayout(m_listLayout, /*hideWidgets=*/false);
  m_header->setText(QStringLiteral("Pricings (%1)").arg(m_pricings.size()));
  if (m_pricings.isEmpty()) {
    auto* empty = new OrderRoundedBox(m_list);
    empty->setObjectName(QStringLiteral("no_pricings"));
    empty->setLook(Qt::white, AppTheme::divider, 1, 12);
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(16, 20, 16, 20);
    column->addWidget(AppIcons::label(AppIcon::Box, 32, AppTheme::mutedText, empty), 0, Qt::AlignHCenter);
    column->addWidget(kit::text(QStringLiteral("No pricings yet"), 15, QFont::DemiBold, AppTheme::onSurface, empty), 0,
                      Qt::AlignHCenter);
    column->addWidget(
        kit::text(QStringLiteral("Add a pricing to proceed"), 13, QFont::Normal, AppTheme::mutedText, empty), 0,
        Qt::AlignHCenter);
    m_listLayout->addWidget(empty);
    return;
  }
  for (int i = 0; i < m_pricings.size(); ++i) {
    const PricingModel& line = m_pricings.at(i);
    auto* card = new OrderRoundedBox(m_list);
    card->setObjectName(QStringLiteral("pricing_card"));
    card->setLook(Qt::white, AppTheme::divider, 1, 12);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 8, 14, 12);
    auto* top = new QHBoxLayout();
    top->addStretch(1);
    auto* remove = new IconButton(AppIcon::Delete, AppTheme::error, 18, card);
    remove->setObjectName(QStringLiteral("remove_pricing"));
    remove->setAccessibleName(QStringLiteral("Delete pricing %1").arg(i + 1));
    // The row number is fixed when the card is built. It stays right because each change in the
    // number of lines ends in a rebuild: after row 0 of three is removed, the other two get new
    // cards with 0 and 1. Code that reorders or resizes m_pricings must call rebuildPricings too.
    connect(remove, &QAbstractButton::clicked, this, [this, i] { removePricing(i); });
    top->addWidget(remove);
    column->addLayout(top);
    auto* fields = new QHBoxLayout();
    fields->setSpacing(12);
    // Made without a parent because it is handed to the price field as its prefix.
    auto* currency =
        kit::text(line.currency.value_or(QStringLiteral("NPR")), 13, QFont::DemiBold, AppTheme::mutedText, nullptr);
    auto* price = kit::textField(QStringLiteral("pricing_price"),
                                 {.label = QStringLiteral("Price"),
                                  .hint = QStringLiteral("0.00"),
                                  .keyboardType = TextInputType::number,
                                  .prefix = currency},
                                 card);
    const double value = line.price.value_or(0);
    // A missing or zero price leaves the field empty, so the "0.00" hint shows instead of a
    // number.
    price->setText(value > 0 ? money::wholeRupees(value) : QString());
    showPriceProblem(price, value);
    connect(price, &TextFieldBase::textEdited, this, [this, i, price](const QString& text) {
      // Keeps an edit signal from a card whose row no longer exists from writing past the end of
      // the list.
      if (i >= m_pricings.size()) {
        return;
      }
      bool ok = false;
      const double parsed = text.trimmed().toDouble(&ok);
      m_pricings[i].price = ok && std::isfinite(parsed) ? parsed : 0.0;
      // The price can be read without a test because the line above has just set it.
      showPriceProblem(price, *m_pricings[i].price);
    });
    m_priceFields.append(price);
    auto* name = kit::textField(QStringLiteral("pricing_name"),
                                {.label = QStringLiteral("Price name"), .hint = QStringLiteral("E.g. Regular")}, card);
    name->setText(line.name.value_or(QString()));
    connect(name, &TextFieldBase::textEdited, this, [this, i](const QString& text) {
      if (i < m_pricings.size()) {
        m_pricings[i].name = text;
      }
    });
    fields->addWidget(price, 2);
    fields->addWidget(name, 3);
    column->addLayout(fields);
    m_cards.append(card);
    m_listLayout->addWidget(card);
  }
  // The new cards come last in the Tab order: put them back between the add button and "Confirm".
  a11y::orderTabsAsTree(this);
}

// The checks run in the order of the form and the first problem wins, so one message shows at a
// time. With a problem the screen stays open, and m_result is left untouched.
void AddVariantScreen::confirm() {
  const QString name = m_name->text().trimmed();
  QString problem;
  if (name.isEmpty()) {
    problem = QStringLiteral("Variant name is required");
  } else if (!m_isMart && !m_dietTypeId) {
    problem = QStringLiteral("Please select a diet type");
  } else if (m_pricings.isEmpty()) {
    problem = QStringLiteral("At least one pricing is required");
  } else {
    // Prices are checked as they will be saved, rounded to the paisa: 0.004 is 0.
    for (const PricingModel& line : m_pricings) {
      // A line without a price counts as not positive and so gets the general message below.
      const money::PriceCheck price = line.price ? money::checkPrice(*line.price) : money::PriceCheck::NotPositive;
      // Tested before the general check, which would also catch this case but with a less exact
      // message.
      if (price == money::PriceCheck::TooLarge) {
        problem = money::tooLargePriceMessage();
        break;
      }
      if (line.name.value_or(QString()).isEmpty() || price != money::PriceCheck::Valid) {
        problem = QStringLiteral("Please fill all pricing details correctly");
        break;
      }
    }
  }
  if (!problem.isEmpty()) {
    catalogue_ui::snack(m_context, problem, SnackbarType::error);
    return;
  }
  VariantModel result;
  // A new variant gets the id 0; an edited one keeps its id and baseVariantId, so the receiver can
  // match it to the variant that was opened.
  result.id = m_variant ? m_variant->id : 0;
  result.baseVariantId = m_variant ? m_variant->baseVariantId : std::nullopt;
  result.name = name;
  result.productDietTypeId = m_dietTypeId;
  result.pricings = m_pricings;
  // Has to be set before the signal, because directly connected slots run inside the emit and may
  // read it there.
  m_result = result;
  Q_EMIT finished();
}

// An empty result is what tells leaving apart from confirming, as both emit the same signal.
// Pricing deletions already handed to ProductBloc are not taken back.
void AddVariantScreen::goBack() {
  m_result.reset();
  Q_EMIT finished();
}

}  // namespace velto
