/*
 * Collects what the printing screens need from the application's providers, turns the cached
 * branch text into a record, and builds the title row of those pages. Optional services are left
 * empty when not registered, and loadBranch() turns an empty reader, a failed read or unusable
 * text into an empty result instead of an exception.
 */
#include "screens/printing/printing_context.h"

#include "core/bloc/providers.h"
#include "core/logging/log_categories.h"
#include "core/router/app_context.h"
#include "core/services/printer_storage_service.h"
#include "core/services/storage_service.h"
#include "themes/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/kit_parts.h"
#include "widgets/list_page.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>

namespace velto {

// The messenger and the storage service are looked up with contains() first because they may be
// absent. The printer storage is read without that test, so it must be registered.
PrintingContext PrintingContext::from(AppContext& context) {
  Providers& providers = context.providers;
  engine::Messenger* messenger =
      providers.contains<engine::Messenger>() ? &providers.read<engine::Messenger>() : nullptr;
  IrdBillPrinterService::CachedBranchReader reader;
  if (providers.contains<StorageService>()) {
    StorageService* storage = &providers.read<StorageService>();
    // Captures a plain pointer, so the storage service must outlive every copy of this reader.
    reader = [storage] { return storage->getCachedBranch(); };
  }
  return PrintingContext{providers.read<PrinterStorageService>(), messenger, std::move(reader)};
}

// The reader is taken by value so that it stays alive in the coroutine while the read is pending.
QCoro::Task<std::optional<BranchModel>> PrintingContext::loadBranch(IrdBillPrinterService::CachedBranchReader reader) {
  if (!reader) {
    co_return std::nullopt;
  }
  std::optional<QString> text;
  try {
    text = co_await reader();
  } catch (const std::exception& error) {
    qCWarning(lcPrinter) << "Error parsing cached branch:" << error.what();
    co_return std::nullopt;
  }
  if (!text || text->isEmpty()) {
    co_return std::nullopt;
  }
  try {
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    // Malformed text gives a null document and "[]" gives an array; both fail this test. Throwing
    // sends them to the same log line as errors raised by fromJson().
    if (!document.isObject()) {
      throw std::runtime_error("not a JSON object");
    }
    co_return BranchModel::fromJson(document.object());
  } catch (const std::exception& error) {
    qCWarning(lcPrinter) << "Error parsing cached branch:" << error.what();
    co_return std::nullopt;
  }
}

namespace printing {

QWidget* pageTitleBar(const QString& title, QPushButton** back, QWidget* parent) {
  kit::TitleBarLook look;
  look.name = QStringLiteral("printing_title_bar");
  look.titleName = QStringLiteral("page_title");
  look.margins = QMargins(12, 8, 16, 8);
  look.speaksTitle = false;
  // Made without a parent, since the title bar built below takes it in. It has an icon and no
  // text, hence the explicit accessible name.
  auto* backButton = kit::textButton(QString(), AppTheme::onSurface, nullptr);
  backButton->setIcon(AppIcons::icon(AppIcon::ArrowBack, AppTheme::onSurface, 20));
  backButton->setIconSize(QSize(20, 20));
  backButton->setAccessibleName(QStringLiteral("Back"));
  backButton->setToolTip(QStringLiteral("Back"));
  const kit::TitleBar bar = kit::titleBar(title, look, backButton, {}, parent);
  QFont font = AppTheme::scaled(bar.title->font(), 1.4);
  font.setBold(true);
  bar.title->setFont(font);
  // Callers that don't need the button may pass null.
  if (back) {
    *back = backButton;
  }
  return bar.widget;
}

}  // namespace printing

}  // namespace velto
