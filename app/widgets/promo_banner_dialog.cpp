/*
 * Builds a promotional card and shows it in a modal sheet over the whole window. show() creates
 * the dialog without a parent and hands it to the sheet, which takes it into its panel and deletes
 * itself once finished. Both buttons close through dismiss(), which looks the sheet up from the
 * dialog at that moment instead of keeping a pointer to it. The apply button also works out the
 * form's address, checks it and starts the browser launch as a detached task, so the launch must
 * not touch the dialog.
 */
#include "widgets/promo_banner_dialog.h"

#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/services/url_launcher.h"
#include "core/utils/detach.h"
#include "themes/app_theme.h"
#include "velto_build_config.h"
#include "widgets/accessibility.h"
#include "widgets/kit_form.h"
#include "widgets/primary_button.h"
#include "widgets/responsive_modal_util.h"
#include "widgets/vertical_scroll_area.h"

#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr const char* kPromoPicture = ":/assets/images/billing_promo.jpg";

// The promotional picture: the image asset when the build carries one, else a drawn banner.
class PromoPicture : public QWidget {
 public:
  explicit PromoPicture(QWidget* parent) : QWidget(parent) {
    if (QFile::exists(QLatin1String(kPromoPicture))) {
      m_image = QPixmap(QLatin1String(kPromoPicture));
    }
    // The drawn banner's coordinates count on this height; only the width follows the dialog.
    setFixedHeight(180);
    setAccessibleName(QStringLiteral("Billing promotion picture"));
    a11y::describe(this, QAccessible::Graphic);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QPainterPath clip;
    clip.addRoundedRect(area, 12, 12);
    painter.setClipPath(clip);
    if (!m_image.isNull()) {
      // The picture is scaled to cover the widget, so one side may overhang: a 1000x1000 picture
      // in a 372x180 widget becomes 372x372 and is drawn from y = -96. The rounded clip cuts the
      // rest off.
      const QPixmap scaled = m_image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
      painter.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
      return;
    }
    QLinearGradient fill(area.topLeft(), area.bottomRight());
    fill.setColorAt(0, AppTheme::primary);
    fill.setColorAt(1, AppTheme::primary.darker(160));
    painter.fillRect(area, fill);
    // A receipt on a tablet: the offer in one picture.
    const QRectF tablet(area.center().x() - 70, 24, 140, area.height() - 48);
    painter.setPen(QPen(Qt::white, 3));
    painter.setBrush(AppTheme::sheen(40));
    painter.drawRoundedRect(tablet, 10, 10);
    // At the fixed height of 180 the tablet is 140x132 from y = 24, which leaves a receipt of
    // 80x100 from y = 40.
    const QRectF receipt = tablet.adjusted(30, 16, -30, -16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(receipt);
    painter.setBrush(AppTheme::primary.lighter(130));
    // Five bars start at y = 52, 68, 84, 100 and 116, so the last ends at 121, inside the
    // receipt's bottom at 140. Even bars are 64 wide and odd ones 50, like lines of text.
    for (int line = 0; line < 5; ++line) {
      const qreal y = receipt.top() + 12 + line * 16;
      painter.drawRect(QRectF(receipt.left() + 8, y, receipt.width() - (line % 2 ? 30 : 16), 5));
    }
  }

 private:
  // Null when the asset is absent or cannot be decoded; paintEvent() then draws the banner
  // instead.
  QPixmap m_image;
};

}  // namespace

// The environment is read on each call, and a value of blanks counts as unset. All trailing
// slashes of the site are dropped before the path is added, so the join has exactly one. A
// configured value is returned unchecked; the caller passes it through isWebAddress().
QString PromoBannerDialog::applicationFormUrl() {
  const QString configured = qEnvironmentVariable("VELTO_BILLING_APPLY_URL").trimmed();
  if (!configured.isEmpty()) {
    return configured;
  }
  QString site = QStringLiteral(VELTO_WEBSITE_URL);
  while (site.endsWith(QLatin1Char('/'))) {
    site.chop(1);
  }
  return site + QStringLiteral("/billing/apply");
}

// Strict parsing rejects malformed text instead of repairing it. The host is tested as well
// because an address with only a scheme and a path can still parse as valid.
bool PromoBannerDialog::isWebAddress(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !parsed.host().isEmpty();
}

// The returned pointer is owned by the sheet, so a caller that keeps it must expect it to be
// deleted when the sheet closes.
PromoBannerDialog* PromoBannerDialog::show(QWidget* from, AppContext& context) {
  auto* dialog = new PromoBannerDialog(context);
  ModalSheet::Options options;
  options.maxWidth = 420;
  options.maxHeight = 620;
  options.shape = ModalShape::rounded(AppTheme::dialogRadius);
  ResponsiveModalUtil::open(from, dialog, options, /*useRootNavigator=*/true);
  return dialog;
}

PromoBannerDialog::PromoBannerDialog(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
  setObjectName(QStringLiteral("PromoBannerDialog"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The card scrolls vertically when the wrapped texts need more height than the sheet allows.
  // Sideways scrolling is off, so the labels have to wrap to the width they get.
  auto* scroll = framelessScrollArea(this);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);
  auto* card = new QWidget(scroll);
  kit::paintBackground(card, Qt::white);
  scroll->setWidget(card);

  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  column->addWidget(new PromoPicture(card));

  auto* title = new QLabel(kTitle, card);
  title->setObjectName(QStringLiteral("title"));
  QFont titleFont = AppTheme::scaled(title->font(), 1.4);
  titleFont.setBold(true);
  title->setFont(titleFont);
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  column->addWidget(title);

  auto* offer = new QLabel(kOffer + QLatin1Char('\n') + kTagline, card);
  offer->setObjectName(QStringLiteral("offer"));
  offer->setAlignment(Qt::AlignCenter);
  offer->setWordWrap(true);
  column->addWidget(offer);
  column->addSpacing(8);

  PrimaryButton::Options applyOptions;
  // Everything needed after closing is copied to locals before dismiss(), since the dialog, and
  // `m_context` with it, must not be used from then on. The snackbar host is held by a QPointer:
  // if it has gone too, the action ends before the context pointer is used.
  applyOptions.onPressed = [this] {
    const QString url = applicationFormUrl();
    QPointer<QWidget> host(&m_context.snackbarHost);
    AppContext* context = &m_context;
    dismiss();
    // The dialog is gone now; the opening continues on its own. The platform is asked first, and
    // an address it cannot open is skipped without a word.
    if (!host) {
      return;
    }
    if (!isWebAddress(url)) {
      qCInfo(lcWidgets) << "the billing application form's address is not a web address; not opened";
      return;
    }
    detach(UrlLauncher::open(context->providers, url, UrlLauncher::Check::CanLaunch,
                             QStringLiteral("the billing application form")),
           QStringLiteral("PromoBannerDialog.applyNow"));
  };
  auto* apply = new PrimaryButton(kApplyNow, applyOptions, card);
  apply->setObjectName(QStringLiteral("apply_now"));
  m_apply = apply;
  column->addWidget(apply);

  auto* later = new QPushButton(kMaybeLater, card);
  later->setObjectName(QStringLiteral("maybe_later"));
  later->setFlat(true);
  later->setCursor(Qt::PointingHandCursor);
  later->setMinimumHeight(40);
  later->setStyleSheet(
      AppTheme::themed(QStringLiteral("QPushButton { color: %mutedText%; border: none; padding: 8px; }"
                                      "QPushButton:focus { border: 2px solid %disabledText%; border-radius: 6px; }")));
  later->setAccessibleName(kMaybeLater);
  a11y::activateOnEnter(later);
  connect(later, &QPushButton::clicked, this, [this] { dismiss(); });
  m_later = later;
  column->addWidget(later);
  column->addStretch(1);
}

// Does nothing when the dialog has no sheet among its ancestors.
void PromoBannerDialog::dismiss() {
  if (ModalSheet* sheet = ModalSheet::of(this)) {
    sheet->pop();
  }
}

}  // namespace velto
