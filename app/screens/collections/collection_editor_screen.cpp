/*
 * Runs the form that creates a collection or, when it is given a record, edits that one. The input
 * lives in two text controllers, m_imagePath, m_products and the set m_touched, and render()
 * derives the errors, the picture and the product rows from them. Handlers change one of these and
 * then call render(). The photo and the products come from coroutines that wait for another dialog
 * or route. onSubmit() checks the form and hands an event to the CollectionBloc, whose outcome
 * closes the form through ui::followOutcome.
 */
#include "screens/collections/collection_editor_screen.h"
#include "blocs/catalogue_reads.h"
#include "widgets/app_icons.h"
#include "widgets/kit_text.h"

#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/router/navigator.h"
#include "core/services/file_selector.h"
#include "core/utils/detach.h"
#include "widgets/catalogue_ui.h"
#include "widgets/custom_text_field.h"
#include "widgets/form_submit_bar.h"
#include "widgets/layout_clearing.h"
#include "widgets/primary_button.h"
#include "widgets/product_thumbnail.h"
#include "widgets/text_editing_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantMap>

namespace velto {

namespace ui = catalogue_ui;

namespace {

// Text of spaces alone is blank, while " a " is not. The trimming serves this check only;
// onSubmit() sends the text as typed.
bool blank(const QString& text) { return text.trimmed().isEmpty(); }

// The dashed box of the photo and of the empty product list.
class FormBox : public TapArea {
 public:
  explicit FormBox(QWidget* parent) : TapArea(parent) {}
  void setError(bool error) {
    m_error = error;
    update();
  }
  // A widget kept in the top right corner, 8 from the edges.
  void setCorner(QWidget* corner) {
    m_corner = corner;
    placeCorner();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    TapArea::resizeEvent(event);
    placeCorner();
  }
  void paintBackground(QPainter& painter) override {
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the 1.5 wide pen falls outside the path, 0.75, which the inset of 1 below keeps
    // within the widget.
    QPen pen(m_error ? AppTheme::error : AppTheme::inputBorder, 1.5, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(AppTheme::lightGreyFill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
  }

 private:
  void placeCorner() {
    if (m_corner) {
      // In a box 320 wide, a badge 28 wide lands at x 284 and y 8. It is then raised, as the
      // picture or the placeholder would otherwise cover it.
      m_corner->move(width() - m_corner->width() - 8, 8);
      m_corner->raise();
    }
  }

  bool m_error = false;
  // Clears itself when the widget is destroyed, so placeCorner() never moves a dead one.
  QPointer<QWidget> m_corner;
};

// Starts hidden. render() sets the visibility, and shownErrors() reads it back.
QLabel* errorLine(const QString& text, QWidget* parent) {
  QLabel* label = kit::text(text, 12, QFont::Normal, AppTheme::error, parent);
  label->setVisible(false);
  return label;
}

}  // namespace

CollectionFormScreen::CollectionFormScreen(AppContext& context, std::optional<CollectionModel> edited, QWidget* parent)
    : QWidget(parent), m_context(context), m_edited(std::move(edited)) {
  setObjectName(isEditing() ? QStringLiteral("EditCollectionScreen") : QStringLiteral("CreateCollectionScreen"));
  ui::paintWhite(this);
  m_bloc = &m_context.providers.read<CollectionBloc>();
  m_name = new TextEditingController(m_edited ? m_edited->name : QString(), this);
  m_description = new TextEditingController(m_edited ? m_edited->description.value_or(QString()) : QString(), this);
  if (m_edited) {
    // A working copy: adding and removing products leaves m_edited as it was. A record without a
    // list starts with none.
    m_products = m_edited->products.value_or(QList<ProductModel>());
  }

  const ui::FormPage page =
      ui::formPage(this, isEditing() ? QStringLiteral("Edit Collection") : QStringLiteral("Create Collection"),
                   [this] { m_context.router.pop(); });
  QVBoxLayout* column = page.column;
  QWidget* form = page.form;
  QVBoxLayout* fields = page.fields;

  // The photo.
  auto* photo = new FormBox(form);
  // render() casts m_photo back to FormBox, so it has to stay one.
  m_photo = photo;
  m_photo->setObjectName(QStringLiteral("collection_photo"));
  m_photo->setAccessibleName(QStringLiteral("Upload Collection Photo"));
  m_photo->setFixedHeight(180);
  auto* photoStack = new QVBoxLayout(m_photo);
  photoStack->setContentsMargins(0, 0, 0, 0);
  m_picture = new ui::Picture(AppIcon::Image, m_photo);
  m_picture->setRadius(12);
  // Mouse presses pass through the picture, and through the placeholder below, to the photo box,
  // so a tap anywhere on them opens the file choice.
  m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
  photoStack->addWidget(m_picture);
  m_photoPlaceholder = new QWidget(m_photo);
  m_photoPlaceholder->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* placeholder = new QVBoxLayout(m_photoPlaceholder);
  placeholder->addStretch(1);
  m_photoGlyph = new QLabel(m_photoPlaceholder);
  placeholder->addWidget(m_photoGlyph, 0, Qt::AlignHCenter);
  m_photoText =
      kit::text(QStringLiteral("Upload Collection Photo"), 14, QFont::Medium, AppTheme::mutedText, m_photoPlaceholder);
  placeholder->addWidget(m_photoText, 0, Qt::AlignHCenter);
  placeholder->addStretch(1);
  photoStack->addWidget(m_photoPlaceholder);
  // Not added to photoStack: the FormBox places it in the corner once render() hands it over.
  m_badge = ui::glyphButton(AppIcon::Close, QStringLiteral("Remove photo"), m_photo, 14);
  m_badge->setObjectName(QStringLiteral("photo_badge"));
  m_badge->setFixedSize(28, 28);
  m_badge->setStyleSheet(AppTheme::themed(
      QStringLiteral("QToolButton { background: white; border: 1px solid %divider%; border-radius: 14px; }"
                     "QToolButton:focus { border: 2px solid %primary%; }")));
  connect(m_badge, &QToolButton::clicked, this, [this] {
    // Without a newly picked file there is nothing to remove. Clearing one brings back the current
    // picture when editing; when creating it brings back the placeholder, now with its error,
    // because setImagePath() marks the photo as touched.
    if (!m_imagePath.isEmpty()) {
      setImagePath(QString());
    }
  });
  connect(m_photo, &QAbstractButton::clicked, this,
          [this] { detach(pickImage(), QStringLiteral("CollectionForm.pickImage")); });
  fields->addWidget(m_photo);
  m_photoError = errorLine(kPhotoRequired, form);
  m_photoError->setObjectName(QStringLiteral("photo_error"));
  fields->addWidget(m_photoError);

  m_nameField = kit::textField(
      QStringLiteral("collection_name_field"),
      {.label = QStringLiteral("Collection Name"), .hint = QStringLiteral("e.g. Summer Special"), .controller = m_name},
      form);
  fields->addWidget(m_nameField);
  m_descriptionField = kit::textField(QStringLiteral("collection_description_field"),
                                      {.label = QStringLiteral("Description"),
                                       .hint = QStringLiteral("e.g. Best items for summer"),
                                       .controller = m_description,
                                       .maxLines = 3},
                                      form);
  fields->addWidget(m_descriptionField);
  // A field is marked on leaving it, so an untouched form opens without errors. The mark stays,
  // and from then on the error comes and goes while typing.
  connect(m_nameField, &TextFieldBase::focusLost, this, [this] {
    m_touched.insert(QStringLiteral("name"));
    render();
  });
  connect(m_descriptionField, &TextFieldBase::focusLost, this, [this] {
    m_touched.insert(QStringLiteral("description"));
    render();
  });
  // Runs on each change of the text, so render() must not write to the controllers.
  connect(m_name, &TextEditingController::textChanged, this, &CollectionFormScreen::render);
  connect(m_description, &TextEditingController::textChanged, this, &CollectionFormScreen::render);

  auto* header = new QHBoxLayout();
  m_productsHeader = kit::text(QString(), 16, QFont::Bold, AppTheme::onSurface, form);
  m_productsHeader->setObjectName(QStringLiteral("products_header"));
  header->addWidget(m_productsHeader, 1);
  m_addProducts = ui::glyphButton(AppIcon::Plus, QStringLiteral("Add products"), form);
  m_addProducts->setObjectName(QStringLiteral("add_products"));
  connect(m_addProducts, &QToolButton::clicked, this,
          [this] { detach(showProductSelection(), QStringLiteral("CollectionForm.products")); });
  header->addWidget(m_addProducts);
  fields->addLayout(header);
  m_productList = new QVBoxLayout();
  m_productList->setSpacing(8);
  fields->addLayout(m_productList);
  m_productsError = errorLine(kProductsRequired, form);
  m_productsError->setObjectName(QStringLiteral("products_error"));
  fields->addWidget(m_productsError);
  fields->addStretch(1);

  m_submit = kit::formSubmitBar(
      column, this, isEditing() ? QStringLiteral("Save Changes") : QStringLiteral("Create Collection"),
      QStringLiteral("collection_submit"), [this] { detach(onSubmit(), QStringLiteral("CollectionForm.submit")); },
      m_gate);

  // Only the button follows the holder: drawing the whole form anew would rebuild the product rows.
  ui::followOutcome<CollectionSuccess, CollectionError>(
      m_bloc.data(), this, m_context, m_gate,
      [this] { m_submit->setLoading(m_gate->busy() || std::holds_alternative<CollectionLoading>(m_bloc->state())); },
      [this] {
        // Only an edit returns true. A caller that waits for a bool, as
        // CollectionDetailsScreen::editCollection() does, takes it as the sign to load again.
        if (isEditing()) {
          m_context.router.pop(true);
        } else {
          m_context.router.pop();
        }
      });
  render();
}

// Judges the input itself and ignores m_touched, so it can be false while no error shows. The
// photo is demanded only for a new collection; an edited one may keep what it has.
bool CollectionFormScreen::isValid() const {
  return !blank(m_name->text()) && !blank(m_description->text()) && (isEditing() || !m_imagePath.isEmpty()) &&
         !m_products.isEmpty();
}

void CollectionFormScreen::markAllTouched() {
  // render() looks these keys up by the same strings. A key spelled differently would never show
  // its error.
  m_touched = {QStringLiteral("name"), QStringLiteral("description"), QStringLiteral("image"),
               QStringLiteral("products")};
}

void CollectionFormScreen::setImagePath(const QString& path) {
  m_imagePath = path;
  m_touched.insert(QStringLiteral("image"));
  render();
}

QStringList CollectionFormScreen::shownErrors() const {
  QStringList errors;
  // isHidden() reads the label's own flag. isVisible() would also be false while the form as a
  // whole is not on screen, and errors would be missed.
  if (!m_photoError->isHidden()) {
    errors << m_photoError->text();
  }
  for (const CustomTextField* field : {m_nameField, m_descriptionField}) {
    if (field->shownError()) {
      errors << *field->shownError();
    }
  }
  if (!m_productsError->isHidden()) {
    errors << m_productsError->text();
  }
  return errors;
}

QList<QToolButton*> CollectionFormScreen::removeButtons() const {
  QList<QToolButton*> buttons;
  for (int i = 0; i < m_productList->count(); ++i) {
    // The placeholder box sits in the same layout but has no such button, so an empty selection
    // gives an empty list.
    if (QWidget* row = m_productList->itemAt(i)->widget()) {
      if (auto* button = row->findChild<QToolButton*>(QStringLiteral("remove_product"))) {
        buttons << button;
      }
    }
  }
  return buttons;
}

// Brings the widgets in line with the fields and may be called at any time after construction. An
// error needs both a touched key and a missing value: an empty name shows nothing until the field
// has lost focus or a submission was tried.
void CollectionFormScreen::render() {
  const auto touched = [this](const char* key) { return m_touched.contains(QLatin1String(key)); };
  m_nameField->setErrorText(touched("name") && blank(m_name->text()) ? std::optional<QString>(kNameRequired)
                                                                     : std::nullopt);
  m_descriptionField->setErrorText(touched("description") && blank(m_description->text())
                                       ? std::optional<QString>(kDescriptionRequired)
                                       : std::nullopt);

  // The photo: a new file, else (editing) the current picture, else the placeholder.
  const bool photoError = !isEditing() && touched("image") && m_imagePath.isEmpty();
  const std::optional<QString> currentUrl = m_edited && m_edited->image ? m_edited->image->imageUrl : std::nullopt;
  const bool hasCurrent = currentUrl && !currentUrl->isEmpty();
  // With neither a new file nor a current picture the old image stays loaded in m_picture, but it
  // is hidden below.
  if (!m_imagePath.isEmpty()) {
    m_picture->setFile(m_imagePath);
  } else if (hasCurrent) {
    m_picture->setUrl(currentUrl);
  }
  const bool showPicture = !m_imagePath.isEmpty() || hasCurrent;
  m_picture->setVisible(showPicture);
  m_photoPlaceholder->setVisible(!showPicture);
  const QColor tint = photoError ? AppTheme::error : AppTheme::mutedText;
  m_photoGlyph->setPixmap(AppIcons::pixmap(AppIcon::Image, 40, tint));
  AppTheme::setTextColor(m_photoText, tint);
  static_cast<FormBox*>(m_photo)->setError(photoError);
  m_photoError->setVisible(photoError);
  m_badge->setVisible(showPicture);
  // The badge removes a newly picked photo; over the current picture it only marks it.
  m_badge->setIcon(
      QIcon(AppIcons::pixmap(m_imagePath.isEmpty() ? AppIcon::Image : AppIcon::Close, 14, AppTheme::onSurface)));
  // Matches the click handler, which acts only on a new file.
  m_badge->setEnabled(!m_imagePath.isEmpty());
  // Repeated on each call so that the badge is placed and raised again after the visibility
  // changes above.
  static_cast<FormBox*>(m_photo)->setCorner(m_badge);

  m_productsHeader->setText(QStringLiteral("Products (") + QString::number(m_products.size()) + QStringLiteral(")"));
  // The rows are rebuilt as a whole, which gives each remove button the index that fits the list
  // as it now is.
  kit::clearLayout(m_productList);
  const bool productsError = touched("products") && m_products.isEmpty();
  if (m_products.isEmpty()) {
    // The empty box is itself a way to add products and opens the same selection as the plus
    // button.
    auto* box = new FormBox(this);
    box->setObjectName(QStringLiteral("products_placeholder"));
    box->setAccessibleName(QStringLiteral("No products yet. Add a product to proceed"));
    box->setError(productsError);
    box->setFixedHeight(120);
    auto* inner = new QVBoxLayout(box);
    const QColor color = productsError ? AppTheme::error : AppTheme::mutedText;
    auto* glyph = new QLabel(box);
    glyph->setPixmap(AppIcons::pixmap(AppIcon::Box, 32, color));
    inner->addWidget(glyph, 0, Qt::AlignHCenter);
    inner->addWidget(kit::text(QStringLiteral("No products yet"), 14, QFont::Bold, color, box), 0, Qt::AlignHCenter);
    inner->addWidget(kit::text(QStringLiteral("Add a product to proceed"), 13, QFont::Normal, color, box), 0,
                     Qt::AlignHCenter);
    connect(box, &QAbstractButton::clicked, this,
            [this] { detach(showProductSelection(), QStringLiteral("CollectionForm.products")); });
    m_productList->addWidget(box);
  }
  for (int index = 0; index < m_products.size(); ++index) {
    const ProductModel& product = m_products.at(index);
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("chosen_product"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(kit::productThumbnail(product, 44, row));
    const QString name = product.name.value_or(QStringLiteral("Unknown"));
    line->addWidget(kit::text(name, 14, QFont::Medium, AppTheme::onSurface, row), 1);
    QToolButton* remove = ui::glyphButton(AppIcon::Close, QStringLiteral("Remove ") + name, row, 16);
    remove->setObjectName(QStringLiteral("remove_product"));
    // The captured index holds because a removal draws the rows anew. With A, B and C, removing
    // index 1 leaves A and C, and the new button of C carries 1. The bound check drops a click
    // whose index no longer exists.
    connect(remove, &QToolButton::clicked, this, [this, index] {
      if (index < m_products.size()) {
        m_products.removeAt(index);
        m_touched.insert(QStringLiteral("products"));
        render();
      }
    });
    line->addWidget(remove);
    m_productList->addWidget(row);
  }
  m_productsError->setVisible(productsError);
  // Same rule as in the constructor's callback, so redrawing during a submission does not end the
  // loading look. The null check covers a holder that is already gone.
  m_submit->setLoading(m_gate->busy() || (m_bloc && std::holds_alternative<CollectionLoading>(m_bloc->state())));
}

QCoro::Task<> CollectionFormScreen::pickImage() {
  const AwaitGuard guard = m_awaits.guard();
  const QString path =
      co_await FileSelector::chooseImage(m_context.providers, QStringLiteral("Choose a photo"),
                                         QStringList{"png", "jpg", "jpeg", "webp"}, lcWidgets, QStringLiteral("photo"));
  // An empty path means no file was chosen; the earlier photo then stays.
  if (!guard || path.isEmpty()) {
    co_return;
  }
  setImagePath(path);
}

QCoro::Task<> CollectionFormScreen::showProductSelection() {
  const AwaitGuard guard = m_awaits.guard();
  // The list type is spelled out because std::any gives a value back only under its exact type.
  // The selection works on this copy.
  const std::any result = co_await m_context.router.pushForResult(QStringLiteral("/select-collection-products"),
                                                                  QList<ProductModel>(m_products));
  if (!guard) {
    co_return;
  }
  // Leaving without a list gives null and keeps the products. An empty list is a real answer and
  // clears them.
  if (const auto* chosen = std::any_cast<QList<ProductModel>>(&result)) {
    m_products = *chosen;
    render();
  }
}

// Takes the gate, then checks the input, then the branch, and sends last. Each failed step returns
// without an event.
QCoro::Task<> CollectionFormScreen::onSubmit() {
  const AwaitGuard guard = m_awaits.guard();
  // One submission at a time: a second press while this one checks or sends is dropped.
  SubmissionGate::Attempt attempt = co_await ui::submitWhenOnline(m_context, this, m_gate);
  if (!guard || !attempt || !m_bloc) {
    co_return;
  }
  // Checked after the wait, since the text could change meanwhile. Nothing is awaited from here
  // on, so what was checked is what is sent.
  if (!isValid()) {
    markAllTouched();
    // Marking alone draws nothing; this call brings the missing values' errors on screen.
    render();
    co_return;
  }
  const std::optional<qint64> branchId = ui::currentBranchId(m_context);
  if (!branchId) {
    co_return;
  }
  QList<qint64> productIds;
  for (const ProductModel& product : m_products) {
    productIds << product.id;
  }
  if (m_edited) {
    UpdateCollection event;
    event.collectionId = m_edited->id;
    event.branchId = *branchId;
    event.name = m_name->text();
    event.description = m_description->text();
    // The form has no input for this, so the record's value is passed on unchanged.
    event.isActive = m_edited->isActive;
    // Set only for a new file; otherwise the event's imagePath is left as it was created.
    if (!m_imagePath.isEmpty()) {
      event.imagePath = m_imagePath;
    }
    event.productIds = productIds;
    // Called only when an event really goes out, and before it does: from here the outcome is up
    // to followOutcome, which was given the same gate.
    attempt.keep();
    m_bloc->add(event);
    co_return;
  }
  attempt.keep();
  // The image path cannot be empty here, because isValid() demands a photo when creating.
  m_bloc->add(CreateCollection{*branchId, m_name->text(), m_description->text(), m_imagePath, productIds});
}

}  // namespace velto
