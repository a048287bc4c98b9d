/*
 * Creates a table, or edits one when a model is passed in. A press runs the coroutine onSubmit(),
 * which waits for the online check, validates the input and adds an event to the PropertyBloc; the
 * outcome handler then closes the page on success. The gate limits this to one submission at a
 * time, and refreshButton() derives the button from three sources: POS mode, the gate and the
 * bloc's state. It therefore has to run whenever one of them changes.
 */
#include "screens/tables/create_property_screen.h"

#include "blocs/catalogue_reads.h"
#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/pos_mode_service.h"
#include "core/utils/detach.h"
#include "widgets/catalogue_ui.h"
#include "widgets/custom_text_field.h"
#include "widgets/kit_layout.h"
#include "widgets/primary_button.h"
#include "widgets/text_editing_controller.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace velto {

namespace ui = catalogue_ui;

CreatePropertyScreen::CreatePropertyScreen(AppContext& context, std::optional<PropertyModel> table, QWidget* parent)
    : QWidget(parent), m_context(context), m_table(std::move(table)) {
  setObjectName(QStringLiteral("CreatePropertyScreen"));
  ui::paintWhite(this);
  m_bloc = &m_context.providers.read<PropertyBloc>();
  auto* column = kit::flushColumn(this);
  ui::TitleBar bar =
      ui::titleBar(isEditing() ? QStringLiteral("Edit Table") : QStringLiteral("Create Table"), true, this);
  connect(bar.back, &QToolButton::clicked, this, [this] { m_context.router.pop(); });
  column->addWidget(bar.widget);
  column->addWidget(ui::divider(this));

  auto* form = new QWidget(this);
  auto* fields = new QVBoxLayout(form);
  fields->setContentsMargins(24, 24, 24, 24);
  fields->setSpacing(24);
  // Both texts start from the table being edited, or empty for a new one; onSubmit() reads them
  // back from these controllers.
  m_name = new TextEditingController(m_table ? m_table->name : QString(), this);
  m_capacity = new TextEditingController(m_table ? QString::number(m_table->capacity) : QString(), this);
  m_nameField = kit::textField(
      QStringLiteral("table_name_field"),
      {.label = QStringLiteral("Table Name"), .hint = QStringLiteral("e.g. A-7"), .controller = m_name}, form);
  fields->addWidget(m_nameField);
  m_capacityField = kit::textField(QStringLiteral("table_capacity_field"),
                                   {.label = QStringLiteral("Capacity"),
                                    .hint = QStringLiteral("e.g. 4"),
                                    .controller = m_capacity,
                                    .keyboardType = TextInputType::number},
                                   form);
  auto* capacityRow = new QHBoxLayout();
  capacityRow->addWidget(m_capacityField, 1);
  capacityRow->addStretch(1);  // half the width
  fields->addLayout(capacityRow);
  fields->addStretch(1);
  column->addWidget(form, 1);

  // Stays empty until refreshButton() puts the button in, so it must exist before the first call
  // of that method.
  m_bottom = new QVBoxLayout();
  m_bottom->setContentsMargins(24, 12, 24, 24);
  column->addLayout(m_bottom);

  ui::followOutcome<PropertySuccess, PropertyError>(
      m_bloc.data(), this, m_context, m_gate, [this] { refreshButton(); },
      [this] {
        // A success that arrives while the page is hidden must not pop whatever page is showing
        // instead.
        if (isVisible()) {
          m_context.router.pop();
        }
      });
  connect(&PosModeService::instance(), &PosModeService::isPosModeChanged, this, &CreatePropertyScreen::refreshButton);
  connect(m_gate, &SubmissionGate::busyChanged, this, &CreatePropertyScreen::refreshButton);  // (re)made in POS mode
  refreshButton();
  // Loads the property types in advance, so that onSubmit() can take a type id from the bloc's
  // state for a new table.
  m_bloc->add(FetchPropertyTypes{});
}

// Returns 0 for text that is not a usable number: " 4 " gives 4, "abc" gives 0, and 2147483648
// gives 0 because it is one above the limit. A negative number comes back unchanged, and
// onSubmit() refuses it along with 0.
qint64 CreatePropertyScreen::capacityOf(const QString& text) {
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok);
  // The server counts seats in a 32-bit integer: a larger number could never be saved.
  return ok && value <= std::numeric_limits<qint32>::max() ? value : 0;
}

void CreatePropertyScreen::refreshButton() {
  const bool posMode = PosModeService::instance().isPosMode();
  if (posMode) {
    if (m_submit) {
      m_submit->hide();
      // Deletion is deferred because this may run while the button is still handling an event. The
      // pointer is cleared so that leaving POS mode builds a new button.
      m_submit->deleteLater();
      m_submit = nullptr;
    }
    return;
  }
  if (!m_submit) {
    PrimaryButton::Options options;
    // onSubmit() returns a task, while the button expects a plain callback; detach() lets it run
    // without a caller awaiting it.
    options.onPressed = [this] { detach(onSubmit(), QStringLiteral("CreatePropertyScreen.submit")); };
    m_submit =
        new PrimaryButton(isEditing() ? QStringLiteral("Update Table") : QStringLiteral("Create Table"), options, this);
    m_submit->setObjectName(QStringLiteral("table_submit"));
    m_bottom->addWidget(m_submit);
  }
  m_submit->setLoading(m_gate->busy() || (m_bloc && std::holds_alternative<PropertyLoading>(m_bloc->state())));
}

QCoro::Task<> CreatePropertyScreen::onSubmit() {
  const AwaitGuard guard = m_awaits.guard();
  // One submission at a time: a second press while this one checks or sends is dropped.
  SubmissionGate::Attempt attempt = co_await ui::submitWhenOnline(m_context, this, m_gate);
  // The page or the bloc may be gone after the wait, so the guard is tested before any member is
  // touched.
  if (!guard || !attempt || !m_bloc) {
    co_return;
  }
  const QString name = m_name->text().trimmed();
  const qint64 capacity = capacityOf(m_capacity->text());
  if (name.isEmpty()) {
    ui::snackbar(m_context, kNameMissing, SnackbarType::error);
    co_return;
  }
  if (capacity <= 0) {
    ui::snackbar(m_context, kCapacityInvalid, SnackbarType::error);
    co_return;
  }
  if (m_table) {
    // keep() is called only right before an event is added; the returns for bad input above leave
    // the attempt unkept.
    attempt.keep();
    m_bloc->add(UpdateProperty{m_table->id, name, capacity});
    co_return;
  }
  const std::optional<qint64> branchId = ui::currentBranchId(m_context);
  if (!branchId) {
    co_return;
  }
  // The first loaded type is used. If the state is not PropertyLoaded or its list is empty, the id
  // falls back to 1.
  qint64 typeId = 1;
  if (const auto* loaded = std::get_if<PropertyLoaded>(&m_bloc->state()); loaded && !loaded->propertyTypes.isEmpty()) {
    typeId = loaded->propertyTypes.first().id;
  }
  attempt.keep();
  m_bloc->add(CreateProperty{QJsonObject{{QStringLiteral("name"), name},
                                         {QStringLiteral("capacity"), capacity},
                                         {QStringLiteral("branchId"), *branchId},
                                         {QStringLiteral("propertyTypeId"), typeId}}});
}

}  // namespace velto
