#include "core/utils/detach.h"

#include "core/logging/log_categories.h"

#include <exception>

namespace velto {

namespace {
UnhandledErrorReporter& reporter() {
  static UnhandledErrorReporter instance;
  return instance;
}

QCoro::Task<> runDetached(QCoro::Task<> task, QString context) {
  try {
    co_await std::move(task);
  } catch (...) {
    reportCurrentException(context);
  }
}
}  // namespace

void setUnhandledErrorReporter(UnhandledErrorReporter newReporter) { reporter() = std::move(newReporter); }

void reportUnhandledError(const QString& description, const QString& context) {
  if (reporter()) {
    reporter()(description, context);
  } else {
    qCWarning(lcErrors).noquote() << "unhandled error"
                                  << (context.isEmpty() ? QString() : context + QStringLiteral(":")) << description;
  }
}

void reportCurrentException(const QString& context) {
  try {
    throw;
  } catch (const std::exception& error) {
    reportUnhandledError(QString::fromUtf8(error.what()), context);
  } catch (...) {
    reportUnhandledError(QStringLiteral("unknown error"), context);
  }
}

void detach(QCoro::Task<> task, QString context) { runDetached(std::move(task), std::move(context)); }

}  // namespace velto
