/*
 * Shows the form that creates or edits a category and turns it into an event for the category
 * bloc. The constructor copies an edited record into members and lays out the fields; after that
 * render() draws icon, picture, parent and save button from those members. Each picker is a
 * coroutine that opens a sheet through pickInSheet(), waits for it and hands the result to a
 * choose method, which stores it and redraws. Saving goes through the submission gate, then the
 * checks for name, icon and branch, and last input(), which builds the JSON for the event.
 */
#include "screens/categories/create_category_screen.h"
#include "blocs/catalogue_reads.h"
#include "widgets/kit_text.h"

#include "core/bloc/providers.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/utils/detach.h"
#include "screens/categories/category_screen.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/catalogue_ui.h"
#include "widgets/custom_text_field.h"
#include "widgets/form_submit_bar.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/text_action_button.h"
#include "widgets/text_editing_controller.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include <deque>

namespace velto {

namespace ui = catalogue_ui;
using category_ui::OutlinedTap;

namespace {

// Takes a share of the navigator's height and holds it between 320 and 800. With a share of 0.65,
// a height of 720 gives 468, 400 gives 260 and is raised to 320, and 1400 gives 910 and is cut to
// 800. Without a navigator, 720 is assumed.
int sheetHeight(QWidget* context, double share) {
  QWidget* host = ResponsiveModalUtil::navigatorFor(context);
  const int height = host ? host->height() : 720;
  return std::min(800, std::max(320, static_cast<int>(height * share)));
}

// Equal minimum and maximum heights fix the panel's height. The picker sheets return their minimum
// size from sizeHint() once it is set, so this is also the size they ask the modal for.
QWidget* sheetPanel(QWidget* sheet, int height) {
  sheet->setMinimumSize(560, height);
  sheet->setMaximumHeight(height);
  // A QWidget subclass does not paint a style sheet background by itself; this attribute turns
  // that on.
  sheet->setAttribute(Qt::WA_StyledBackground);
  // Selecting by object name keeps the background and rounded corners off the child widgets. The
  // sheet must therefore have its name already, which the picker constructors see to.
  sheet->setStyleSheet(
      AppTheme::themed(QStringLiteral("#%1 { background: %surface%; border-radius: 20px; }")).arg(sheet->objectName()));
  return sheet;
}

// Opens the picker sheet that `make` builds (it is handed the step that closes the sheet with a
// choice) on a panel `share` of the navigator's height, and resumes with the choice, or none when
// the sheet closed without one.
template <typename Choice, typename Make>
QCoro::Task<std::optional<Choice>> pickInSheet(QWidget* owner, double share, Make make) {
  const int height = sheetHeight(owner, share);
  QPointer<ModalSheet> sheet;
  // The content needs its callback before the modal exists, so the lambda refers to the `sheet`
  // variable, which is filled in after open(). The variable lives in the coroutine's frame and
  // stays valid during the wait. Until it is set, a choice does nothing.
  QWidget* content = make([&sheet](Choice choice) {
    if (sheet) {
      sheet->pop(std::move(choice));
    }
  });
  sheetPanel(content, height);
  ResponsiveModalUtil::Options options;
  options.backgroundColor = Qt::transparent;
  sheet = ResponsiveModalUtil::open(owner, content, options);
  co_return co_await ResponsiveModalUtil::awaitResult<Choice>(sheet);
}

}  // namespace

// ---- CreateCategoryScreen

CreateCategoryScreen::CreateCategoryScreen(AppContext& context, std::optional<CategoryModel> category, QWidget* parent)
    : QWidget(parent), m_context(context), m_category(std::move(category)) {
  setObjectName(QStringLiteral("CreateCategoryScreen"));
  ui::paintWhite(this);
  m_bloc = &m_context.providers.read<CategoryBloc>();
  m_isMart = ui::isMart(m_context);
  m_name = new TextEditingController(m_category ? m_category->name.value_or(QString()) : QString(), this);
  m_description = new TextEditingController(m_category ? m_category->description.value_or(QString()) : QString(), this);
  if (m_category) {
    m_icon = m_category->icon;
    m_image = m_category->image;
    // An edit starts from the category's current parent.
    if (m_category->parentId) {
      // Tries three sources in turn: the loaded list, the parent carried by the record, and last a
      // bare record with only the id. The last one still matters: with parentId 7 and no details
      // at hand, the label reads "Unknown", but saving sends 7 again and does not lose the parent.
      std::optional<CategoryModel> parentRecord;
      if (const auto* loaded = std::get_if<CategoryLoaded>(&m_bloc->state())) {
        parentRecord = category_tree::find(loaded->allCategories, *m_category->parentId);
      }
      if (!parentRecord && m_category->parent) {
        parentRecord = **m_category->parent;
      }
      if (!parentRecord) {
        parentRecord = CategoryModel{};
        parentRecord->id = *m_category->parentId;
      }
      m_parent = parentRecord;
    }
  }

  const ui::FormPage page =
      ui::formPage(this, isEditing() ? QStringLiteral("Edit Category") : QStringLiteral("Create Category"),
                   [this] { m_context.router.pop(); });
  QVBoxLayout* column = page.column;
  QWidget* form = page.form;
  QVBoxLayout* fields = page.fields;

  // Only a mart has category parents here. Elsewhere the row is not built, render() and
  // parentText() go by the missing label, and input() leaves the parent out.
  if (m_isMart) {
    fields->addWidget(kit::text(QStringLiteral("Parent category"), 14, QFont::Medium, AppTheme::onSurface, form));
    auto* row = new OutlinedTap(form);
    row->setObjectName(QStringLiteral("parent_row"));
    row->setLook(AppTheme::inputBorder, 1);
    row->setFixedHeight(48);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 0, 10, 0);
    m_parentLabel = kit::text(QString(), 14, QFont::Normal, AppTheme::onSurface, row);
    m_parentLabel->setObjectName(QStringLiteral("parent_text"));
    line->addWidget(m_parentLabel, 1);
    auto* chevron = new QLabel(row);
    QTransform turn;
    turn.rotate(90);
    chevron->setPixmap(AppIcons::pixmap(AppIcon::ChevronRight, 18, AppTheme::mutedText, 2.0).transformed(turn));
    line->addWidget(chevron);
    // The click handler cannot wait, so the coroutine is started and detached; the text given with
    // it names the task.
    connect(row, &QAbstractButton::clicked, this,
            [this] { detach(showParentPicker(), QStringLiteral("CreateCategoryScreen.parent")); });
    m_parentRow = row;
    fields->addWidget(row);
    // Decided once, from the parent the record had when the screen opened; later choices neither
    // add nor remove this button. Pressing it changes only m_parent, and nothing is sent before
    // saving.
    if (m_category && m_category->parentId) {
      m_removeParent = kit::textActionButton(QStringLiteral("Remove parent (make root)"),
                                             QStringLiteral("remove_parent"), true, form);
      connect(m_removeParent, &QPushButton::clicked, this, [this] { chooseParent(std::nullopt); });
      fields->addWidget(m_removeParent, 0, Qt::AlignLeft);
    }
  }

  auto* boxes = new QHBoxLayout();
  boxes->setSpacing(16);
  auto* iconColumn = new QVBoxLayout();
  iconColumn->addWidget(kit::text(QStringLiteral("Icon *"), 14, QFont::Medium, AppTheme::onSurface, form));
  auto* iconBox = new OutlinedTap(form);
  iconBox->setObjectName(QStringLiteral("icon_box"));
  iconBox->setAccessibleName(QStringLiteral("Icon, required"));
  iconBox->setFixedSize(56, 56);
  auto* iconInner = new QVBoxLayout(iconBox);
  m_iconContent = new QLabel(iconBox);
  m_iconContent->setAlignment(Qt::AlignCenter);
  iconInner->addWidget(m_iconContent, 0, Qt::AlignCenter);
  connect(iconBox, &QAbstractButton::clicked, this,
          [this] { detach(showIconSheet(), QStringLiteral("CreateCategoryScreen.icon")); });
  m_iconBox = iconBox;
  iconColumn->addWidget(iconBox);
  iconColumn->addStretch(1);
  boxes->addLayout(iconColumn);
  auto* imageColumn = new QVBoxLayout();
  imageColumn->addWidget(kit::text(QStringLiteral("Image"), 14, QFont::Medium, AppTheme::onSurface, form));
  auto* imageBox = new OutlinedTap(form);
  imageBox->setObjectName(QStringLiteral("image_box"));
  imageBox->setAccessibleName(QStringLiteral("Image"));
  imageBox->setFixedSize(56, 56);
  auto* imageInner = new QVBoxLayout(imageBox);
  imageInner->setContentsMargins(3, 3, 3, 3);
  m_imageContent = new QStackedWidget(imageBox);
  // Lets taps on the picture or placeholder reach the box around them, which opens the sheet.
  m_imageContent->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* placeholder = new QLabel(m_imageContent);
  placeholder->setAlignment(Qt::AlignCenter);
  placeholder->setPixmap(AppIcons::pixmap(AppIcon::Image, 24, AppTheme::mutedText));
  // The order of the two pages is fixed: render() shows index 0 for the placeholder and index 1
  // for the picture, and casts widget 1 to ui::Picture.
  m_imageContent->addWidget(placeholder);
  m_imageContent->addWidget(new ui::Picture(AppIcon::Image, m_imageContent));
  imageInner->addWidget(m_imageContent);
  connect(imageBox, &QAbstractButton::clicked, this,
          [this] { detach(showImageSheet(), QStringLiteral("CreateCategoryScreen.image")); });
  m_imageBox = imageBox;
  imageColumn->addWidget(imageBox);
  imageColumn->addStretch(1);
  boxes->addLayout(imageColumn);
  m_nameField = kit::textField(QStringLiteral("category_name_field"),
                               {.label = QStringLiteral("Category name *"),
                                .hint = QStringLiteral("Enter your category name"),
                                .controller = m_name,
                                .validator = [](const QString& text) -> std::optional<QString> {
                                  // Covers the name only. The icon is required too but is no text
                                  // field, so onSave() checks it separately.
                                  return text.isEmpty() ? std::optional<QString>(kNameMissing) : std::nullopt;
                                }},
                               form);
  boxes->addWidget(m_nameField, 1, Qt::AlignTop);
  fields->addLayout(boxes);
  m_descriptionField = kit::textField(QStringLiteral("category_description_field"),
                                      {.label = QStringLiteral("Category description"),
                                       .hint = QStringLiteral("Enter your category description"),
                                       .controller = m_description,
                                       .maxLines = 5},
                                      form);
  fields->addWidget(m_descriptionField);
  fields->addStretch(1);

  m_save = kit::formSubmitBar(
      column, this, isEditing() ? QStringLiteral("Update Category") : QStringLiteral("Create Category"),
      QStringLiteral("category_save"), [this] { detach(onSave(), QStringLiteral("CreateCategoryScreen.save")); },
      m_gate);

  // Hands over the two reactions to the bloc's states: redrawing the form and leaving the screen.
  // It comes after the layout because render() uses the boxes, labels and save button built above.
  ui::followOutcome<CategorySuccess, CategoryError>(
      m_bloc.data(), this, m_context, m_gate, [this] { render(); }, [this] { m_context.router.pop(); });
  render();
}

// Gives an empty string when the form has no parent row.
QString CreateCategoryScreen::parentText() const { return m_parentLabel ? m_parentLabel->text() : QString(); }

void CreateCategoryScreen::render() {
  // The cast relies on the constructor having put an OutlinedTap into m_iconBox. An error colour
  // wins over the chosen colour, and that over the neutral one.
  static_cast<OutlinedTap*>(m_iconBox)->setLook(
      m_iconError ? AppTheme::error : (m_icon ? AppTheme::primary : AppTheme::inputBorder), 1.5);
  if (m_icon) {
    m_iconContent->setPixmap(ui::iconPixmap(m_icon->name, 28, AppTheme::primary));
  } else {
    m_iconContent->setPixmap(AppIcons::pixmap(AppIcon::Plus, 24, m_iconError ? AppTheme::error : AppTheme::mutedText));
  }
  static_cast<OutlinedTap*>(m_imageBox)->setLook(m_image ? AppTheme::primary : AppTheme::inputBorder, 1.5);
  // An image may come without a URL. The box then still gets the border of a chosen image but
  // shows the placeholder.
  const bool hasPicture = m_image && m_image->imageUrl;
  m_imageContent->setCurrentIndex(hasPicture ? 1 : 0);
  if (hasPicture) {
    static_cast<ui::Picture*>(m_imageContent->widget(1))->setUrl(m_image->imageUrl);
  }
  if (m_parentLabel) {
    if (m_parent) {
      // The name as the loaded list has it (the start value may only know the id).
      std::optional<QString> name = m_parent->name;
      // Looked up on each redraw, so a name that was unknown at the start appears at the first
      // redraw after the list has loaded. If the list has no such category or no name for it, the
      // name from m_parent stays.
      if (const auto* loaded = m_bloc ? std::get_if<CategoryLoaded>(&m_bloc->state()) : nullptr) {
        if (const auto found = category_tree::find(loaded->allCategories, m_parent->id); found && found->name) {
          name = found->name;
        }
      }
      m_parentLabel->setText(name.value_or(QStringLiteral("Unknown")));
      AppTheme::setTextColor(m_parentLabel, AppTheme::onSurface);
    } else {
      m_parentLabel->setText(QStringLiteral("None (root category)"));
      AppTheme::setTextColor(m_parentLabel, AppTheme::hintText);
    }
  }
  // Two separate reasons to show the button as loading: this form's own attempt, which holds the
  // gate even before an event is sent, and a bloc that is loading for whatever cause.
  m_save->setLoading(m_gate->busy() || (m_bloc && std::holds_alternative<CategoryLoading>(m_bloc->state())));
}

void CreateCategoryScreen::chooseIcon(CategoryIconModel icon) {
  m_icon = std::move(icon);
  // Having an icon settles the error that onSave() may have raised, so the red mark goes at once
  // and not at the next save.
  m_iconError = false;
  render();
}

void CreateCategoryScreen::chooseImage(std::optional<CategoryImageModel> image) {
  m_image = std::move(image);
  render();
}

// Shared by the picker and the remove button; nullopt makes the category a root.
void CreateCategoryScreen::chooseParent(std::optional<CategoryModel> parent) {
  m_parent = std::move(parent);
  render();
}

std::optional<QList<CategoryModel>> CreateCategoryScreen::parentCandidates() const {
  const auto* loaded = m_bloc ? std::get_if<CategoryLoaded>(&m_bloc->state()) : nullptr;
  // No loaded list gives nullopt, which keeps the picker from opening. An empty list is a real
  // answer: the picker opens and shows its notice.
  if (!loaded) {
    return std::nullopt;
  }
  // A category placed under itself or its own descendant would close a loop in the tree, so these
  // are left out. When 5 is edited, with 6 under it and 7 under 6, the set becomes {5, 6, 7}.
  QSet<qint64> excluded;
  if (m_category) {
    // The edited category and all its descendants, breadth first.
    std::deque<qint64> queue{m_category->id};
    excluded.insert(m_category->id);
    while (!queue.empty()) {
      const qint64 id = queue.front();
      queue.pop_front();
      for (const CategoryModel& category : loaded->allCategories) {
        // An id is queued only when it is first excluded, so the search ends even if parent links
        // in the data run in a circle.
        if (category.parentId == id && !excluded.contains(category.id)) {
          excluded.insert(category.id);
          queue.push_back(category.id);
        }
      }
    }
  }
  QList<CategoryModel> candidates;
  for (const CategoryModel& category : loaded->allCategories) {
    // Only levels 0 and 1 can take children; a category at level 2 is not offered. A missing level
    // counts as 0.
    if (!excluded.contains(category.id) && category.level.value_or(0) < 2) {
      candidates << category;
    }
  }
  return candidates;
}

// Builds the fields shared by both events. An iconId of 0 stands for no icon, which onSave() does
// not let through.
QJsonObject CreateCategoryScreen::input(std::optional<qint64> branchId) const {
  QJsonObject input{{QStringLiteral("name"), m_name->text()},
                    {QStringLiteral("description"), m_description->text()},
                    {QStringLiteral("iconId"), m_icon ? m_icon->id : 0}};
  if (m_image) {
    input.insert(QStringLiteral("imageId"), m_image->id);
  }
  if (m_isMart) {
    // Three outcomes for a mart: a chosen parent sends its id, an edit without one sends null, and
    // a new category without one has no parentId key.
    if (m_parent) {
      input.insert(QStringLiteral("parentId"), m_parent->id);
    } else if (isEditing()) {
      // An edit always says where the category sits: null makes it a root.
      input.insert(QStringLiteral("parentId"), QJsonValue::Null);
    }
  }
  // The branch is set only at creation; an update does not carry it even if one is passed in.
  if (!isEditing() && branchId) {
    input.insert(QStringLiteral("branchId"), *branchId);
  }
  return input;
}

QCoro::Task<> CreateCategoryScreen::showParentPicker() {
  const std::optional<QList<CategoryModel>> candidates = parentCandidates();
  if (!candidates) {
    co_return;
  }
  // Taken before the wait and tested straight after it, ahead of any member access, because the
  // screen can be gone by the time the sheet closes.
  const AwaitGuard guard = m_awaits.guard();
  // The list is captured by reference from this coroutine's frame, and the sheet's constructor
  // takes its own copy.
  const auto makeSheet = [this, &candidates](std::function<void(std::optional<CategoryModel>)> pick) {
    return new ParentPickerSheet(*candidates, m_parent, std::move(pick));
  };
  // The two layers mean different things: an empty outer value is a dismissed sheet, which changes
  // nothing, while an outer value holding nullopt is "Skip (root)", which clears the parent.
  const std::optional<std::optional<CategoryModel>> result =
      co_await pickInSheet<std::optional<CategoryModel>>(this, 0.65, makeSheet);
  if (!guard || !result) {
    co_return;
  }
  chooseParent(*result);
}

QCoro::Task<> CreateCategoryScreen::showIconSheet() {
  const AwaitGuard guard = m_awaits.guard();
  // Each opening builds a new sheet, whose constructor asks the bloc to fetch the icons again. One
  // optional layer is enough here, since the icon sheet has no way to choose "none".
  const auto makeSheet = [this](std::function<void(CategoryIconModel)> pick) {
    return new IconSelectionSheet(m_context.providers.read<IconBloc>(), m_icon, std::move(pick));
  };
  const std::optional<CategoryIconModel> result = co_await pickInSheet<CategoryIconModel>(this, 0.7, makeSheet);
  if (!guard || !result) {
    co_return;
  }
  chooseIcon(*result);
}

QCoro::Task<> CreateCategoryScreen::showImageSheet() {
  const AwaitGuard guard = m_awaits.guard();
  const auto makeSheet = [this](std::function<void(std::optional<CategoryImageModel>)> pick) {
    return new ImageSelectionSheet(m_context.providers.read<CategoryImageBloc>(), m_image, std::move(pick));
  };
  // Two layers as for the parent: "Clear" arrives as a set value holding nullopt and removes the
  // image, whereas closing the sheet keeps it.
  const std::optional<std::optional<CategoryImageModel>> result =
      co_await pickInSheet<std::optional<CategoryImageModel>>(this, 0.7, makeSheet);
  if (!guard || !result) {
    co_return;
  }
  chooseImage(*result);
}

QCoro::Task<> CreateCategoryScreen::onSave() {
  const AwaitGuard guard = m_awaits.guard();
  // One submission at a time: a second press while this one checks or sends is dropped.
  SubmissionGate::Attempt attempt = co_await ui::submitWhenOnline(m_context, this, m_gate);
  // Tested before any member is used: the screen may have gone during the wait, the attempt may
  // have been refused, and m_bloc is null if the bloc was destroyed.
  if (!guard || !attempt || !m_bloc) {
    co_return;
  }
  // Run before the icon check and only remembered, so that a missing name and a missing icon are
  // both marked after a single press.
  const bool valid = m_nameField->validate();
  if (!m_icon) {
    m_iconError = true;
    render();
    ui::snackbar(m_context, kIconMissing, SnackbarType::error);
    co_return;
  }
  // Redraws before the name check can stop the method, so an old icon error does not linger beside
  // a name error.
  m_iconError = false;
  render();
  if (!valid) {
    co_return;
  }
  const std::optional<qint64> branchId = ui::currentBranchId(m_context);
  // Without a current branch nothing is sent, and this holds for updates as well, although only
  // creation passes the branch on.
  if (!branchId) {
    co_return;
  }
  // Until here each return drops the attempt, so the user can press again. Now that an event is
  // about to go out, the attempt is kept beyond the end of this coroutine. This comes before
  // add(), so the gate is already held when the bloc starts its work.
  attempt.keep();
  if (m_category) {
    m_bloc->add(UpdateCategory{m_category->id, input(std::nullopt)});
  } else {
    m_bloc->add(AddCategory{input(branchId)});
  }
}

}  // namespace velto
