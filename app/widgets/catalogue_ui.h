#pragma once

#include "core/bloc/bloc_base.h"
#include "themes/app_theme.h"
#include "widgets/accessibility.h"
#include "widgets/app_icons.h"
#include "widgets/custom_snackbar.h"
#include "widgets/list_page.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>
#include <QFont>
#include <QNetworkReply>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <variant>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace velto {

struct AppContext;
class RemoteImage;
class SilentLoadingBar;
class PermissionGate;
class PermissionSource;
class PrimaryButton;
enum class AppPermission;

// The small pieces the category, collection and table screens share: texts, glyphs, the title
// bar, the floating add button, pictures from an address or a file, and the connectivity guard.
namespace catalogue_ui {

// The glyph of a category or menu icon name (IconHelper's drawing), tinted.
QPixmap iconPixmap(const std::optional<QString>& iconName, int size, const QColor& color);
QLabel* iconLabel(const std::optional<QString>& iconName, int size, const QColor& color, QWidget* parent);

void paintWhite(QWidget* widget);
QWidget* divider(QWidget* parent);

// A flat icon button with an accessible name; Enter and Space press it.
QToolButton* glyphButton(AppIcon glyph, const QString& name, QWidget* parent, int size = 20);

// A title bar: an optional back arrow, the title and a trailing row for actions.
struct TitleBar {
  QWidget* widget = nullptr;
  QToolButton* back = nullptr;
  QLabel* title = nullptr;
  QHBoxLayout* trailing = nullptr;
};
TitleBar titleBar(const QString& title, bool withBack, QWidget* parent);

// The column of a catalogue list screen (no margins, no spacing), topped by the title bar with the
// app bar's actions at its right end.
struct ListColumn {
  QVBoxLayout* column = nullptr;
  TitleBar bar;
};
ListColumn listColumn(QWidget* screen, AppContext& context, const QString& title, bool withBack);

// The page of a catalogue form in `screen`: the title bar with Back (running `onBack`), a divider
// and a white scrolling form whose column of fields (24 px in, 16 apart) the screen fills. `column`
// is the screen's own column, for what stands under the form (the submit button).
struct FormPage {
  QVBoxLayout* column = nullptr;
  QWidget* form = nullptr;
  QVBoxLayout* fields = nullptr;
};
FormPage formPage(QWidget* screen, const QString& title, std::function<void()> onBack);

// The circular add button of a list screen.
QToolButton* addButton(const QString& name, QWidget* parent);

// A card of a catalogue list: white with a hairline border and rounded corners; the whole card is
// one button.
class CatalogueCard : public TapArea {
 public:
  using TapArea::TapArea;

 protected:
  void paintBackground(QPainter& painter) override;
};

// A failure page: the message centred over a "Retry" button.
struct RetryPage {
  QWidget* page = nullptr;
  QLabel* message = nullptr;
  PrimaryButton* retry = nullptr;
};
RetryPage retryPage(const QColor& messageColor, int retryWidth, std::function<void()> onRetry, QWidget* parent);

// The add button floating in the lower right corner of a list page: behind `permission` and hidden
// in POS mode; `rights` says whether the user holds `permission`. A press opens `route` over `screen`
// once the connectivity guard lets it (kit::openWhenOnline).
struct FloatingAdd {
  PermissionGate* gate = nullptr;
  QToolButton* button = nullptr;
};
FloatingAdd floatingAddButton(const QString& name, AppPermission permission, PermissionSource& rights, ListPage* page,
                              AppContext& context, QWidget* screen, const QString& route);

// A catalogue list screen: a list page under a silent loading bar, with the floating add button.
// The screen makes all three.
class ListScreen : public QWidget {
  Q_OBJECT
 public:
  using View = ListPage::View;

  View view() const { return m_list->view(); }
  // The failure's message while the list shows one.
  QString errorText() const { return m_list->failureText(); }
  SilentLoadingBar* loadingBar() const { return m_bar; }
  PermissionGate* addButton() const { return m_add.gate; }
  QToolButton* addButtonControl() const { return m_add.button; }

 protected:
  explicit ListScreen(QWidget* parent) : QWidget(parent) {}

  SilentLoadingBar* m_bar = nullptr;
  ListPage* m_list = nullptr;
  FloatingAdd m_add;
};

// Awaits the connectivity guard for `screen`: offline it shows the offline message and gives false.
QCoro::Task<bool> online(AppContext& context, QPointer<QWidget> screen);
// The start of a form's submission at `gate`: an attempt (refused while another submission is under
// way), given back once the connectivity guard lets the screen, still shown, go on. Otherwise the
// attempt ends there and a refused one comes back.
QCoro::Task<SubmissionGate::Attempt> submitWhenOnline(AppContext& context, QPointer<QWidget> screen,
                                                      QPointer<SubmissionGate> gate);
void snackbar(AppContext& context, const QString& message, SnackbarType type);

// Shows a catalogue screen what its state holder `bloc` answers. Every change of the holder's state
// runs `refresh`; a new `Success` state then shows its message and runs `onSuccess`, and a new `Error`
// state shows its message after it has ended the submission under way at `gate` (when the screen has
// one), so that the form can be sent again.
template <typename Success, typename Error, typename Holder>
void followOutcome(Holder* bloc, QWidget* screen, AppContext& context, SubmissionGate* gate,
                   std::function<void()> refresh, std::function<void()> onSuccess = {}) {
  QObject::connect(bloc, &BlocBase::stateChanged, screen,
                   [bloc, &context, gate = QPointer<SubmissionGate>(gate), last = bloc->state(),
                    refresh = std::move(refresh), onSuccess = std::move(onSuccess)]() mutable {
                     const auto state = bloc->state();
                     const bool changed = state != last;
                     last = state;
                     if (changed && gate && std::holds_alternative<Error>(state)) {
                       gate->end();
                     }
                     refresh();
                     if (!changed) {
                       return;
                     }
                     if (const auto* success = std::get_if<Success>(&state)) {
                       snackbar(context, success->message, SnackbarType::success);
                       if (onSuccess) {
                         onSuccess();
                       }
                     } else if (const auto* error = std::get_if<Error>(&state)) {
                       snackbar(context, error->message, SnackbarType::error);
                     }
                   });
}

// A picture from an address (cached in memory for the session) or a local file, cut to a rounded
// box. Without a picture it shows the placeholder glyph on light grey, a small spinner while the
// picture loads and the broken-picture glyph when it cannot be loaded.
class Picture : public QWidget {
  Q_OBJECT
 public:
  explicit Picture(AppIcon placeholder = AppIcon::Image, QWidget* parent = nullptr);
  void setUrl(const std::optional<QString>& url);
  void setFile(const QString& path);
  void setRadius(qreal radius) { m_radius = radius; }
  void setPlaceholder(AppIcon glyph, const QColor& color);
  bool hasPicture() const;
  bool isLoading() const;
  bool failed() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon m_placeholder;
  QColor m_placeholderColor = AppTheme::hintText;
  qreal m_radius = 8;
  RemoteImage* m_image;
};

}  // namespace catalogue_ui
}  // namespace velto
