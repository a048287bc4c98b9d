/*
 * Turns failures into user sentences, log lines and a kind with a code. The dynamic type of the
 * failure picks the branch, and describe supplies the raw text that formatError and
 * formatPrinterError then strip and check. The std::exception_ptr overloads rethrow to reach the
 * object and call their std::exception counterparts; a null pointer or a thrown value of another
 * type mostly ends in a fallback.
 */
#include "core/utils/error_handler.h"

#include "engine/messenger.h"

#include "core/utils/app_exception.h"
#include "core/utils/graphql_exceptions.h"
#include "core/utils/redact.h"

#include <SQLiteCpp/Exception.h>
#include <QRegularExpression>

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace velto {

namespace {
// Returned directly by formatError, because its colon would fail the plain-text test there.
const QString kNetworkColon = QStringLiteral("Network error: Please check your connection.");
const QString kPrinterConnect = QStringLiteral("Cannot connect to the printer. Is it turned on and in range?");

QString demangle(const char* name) {
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  QString result = QString::fromLatin1(status == 0 && readable ? readable : name);
  std::free(readable);
  return result;
}

template <typename Fn>
QString withException(const std::exception_ptr& error, Fn fn, const QString& unknown) {
  if (!error) {
    return unknown;
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return fn(e);
  } catch (...) {
    return unknown;
  }
}
}  // namespace

ErrorClass classifyError(const std::exception& error) {
  if (const auto* typed = dynamic_cast<const TypedError*>(&error)) {
    return {typed->kind(), typed->code()};
  }
  if (const auto* store = dynamic_cast<const SQLite::Exception*>(&error)) {
    const int extended = store->getExtendedErrorCode();
    // The extended code is preferred because it is finer: a unique-constraint failure gives 2067
    // rather than the primary 19. A negative one means none was recorded, so the primary code is
    // used.
    return {ErrorKind::Store, QString::number(extended >= 0 ? extended : store->getErrorCode())};
  }
  if (const auto* channel = dynamic_cast<const engine::ChannelError*>(&error)) {
    return {ErrorKind::Channel, channel->code()};
  }
  return {};
}

ErrorClass classifyError(const std::exception_ptr& error) {
  if (!error) {
    return {};
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return classifyError(e);
  } catch (...) {
    return {};
  }
}

QString ErrorHandler::describe(const std::exception& error) {
  if (const auto* app = dynamic_cast<const AppException*>(&error)) {
    return QStringLiteral("Exception: ") + app->message();
  }
  if (const auto* described = dynamic_cast<const DescribedException*>(&error)) {
    return described->description();
  }
  // A plugin's failure is technical: it never reaches the user as it stands.
  if (const auto* channel = dynamic_cast<const engine::ChannelError*>(&error)) {
    // The word "PlatformException" makes formatError reject this text, since it contains
    // "exception", and show its fallback instead.
    return QStringLiteral("PlatformException(%1, %2)").arg(channel->code(), QString::fromUtf8(channel->what()));
  }
  return QString::fromUtf8(error.what());
}

QString ErrorHandler::describe(const std::exception_ptr& error) {
  return withException(
      error, [](const std::exception& e) { return describe(e); }, QStringLiteral("unknown error"));
}

// Applied to a reference to a polymorphic type, typeid gives the dynamic type, so a derived
// failure shows its own name.
QString ErrorHandler::typeName(const std::exception& error) { return demangle(typeid(error).name()); }

QString ErrorHandler::forLog(const std::exception& error) {
  return typeName(error) + QStringLiteral(": ") + redactSecrets(describe(error));
}

QString ErrorHandler::typeName(const std::exception_ptr& error) {
  if (!error) {
    return QStringLiteral("unknown");
  }
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return typeName(e);
  } catch (...) {
    // Inside this catch block the C++ ABI still knows the type of a thrown value that is no
    // std::exception, such as an int.
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? demangle(type->name()) : QStringLiteral("unknown");
  }
}

QString ErrorHandler::formatError(const std::exception& error, const QString& customMessage) {
  if (const auto* operation = dynamic_cast<const OperationException*>(&error)) {
    // The server's first message is returned as it is, skipping the length and word tests below.
    // An operation failure with neither GraphQL errors nor a link exception goes on to those
    // tests.
    if (!operation->graphqlErrors().isEmpty()) {
      return operation->graphqlErrors().first().message;
    }
    if (operation->linkException()) {
      return kNetworkColon;
    }
  }
  QString text = describe(error);
  // The first marker is removed wherever it stands, all 11 characters of it: "Exception: Stock is
  // low" becomes "Stock is low", which then passes as plain.
  const int marker = text.indexOf(QStringLiteral("Exception: "));
  if (marker >= 0) {
    text.remove(marker, 11);
  }
  text = text.trimmed();
  const QString lower = text.toLower();
  // These are matched as substrings of the lowercased text, so "Unexpected reply" is rejected for
  // containing "expected".
  static const QStringList technical = {QStringLiteral("exception"), QStringLiteral("typeerror"),
                                        QStringLiteral("subtype"),   QStringLiteral("expected"),
                                        QStringLiteral("null"),      QStringLiteral(":")};
  bool plain = !text.isEmpty() && text.size() <= 75;
  for (const QString& word : technical) {
    plain = plain && !lower.contains(word);
  }
  if (plain) {
    return text;
  }
  // Null and empty differ here: an empty but non-null customMessage is returned as it is.
  return customMessage.isNull() ? kDefaultMessage : customMessage;
}

QString ErrorHandler::formatError(const std::exception_ptr& error, const QString& customMessage) {
  return withException(
      error, [&](const std::exception& e) { return formatError(e, customMessage); },
      customMessage.isNull() ? kDefaultMessage : customMessage);
}

QString ErrorHandler::formatPrinterError(const std::exception& error) {
  const ErrorClass failure = classifyError(error);
  // A printer failure with a code not listed here leaves this block and is treated by its own text
  // below.
  if (failure.kind == ErrorKind::Printer) {
    if (failure.code == error_code::kPrinterUnreachable || failure.code == error_code::kPrinterConnectTimeout) {
      return kPrinterConnect;
    }
    if (failure.code == error_code::kPrinterWriteTimeout) {
      return QStringLiteral("Printer connection timed out. Please try again.");
    }
    if (failure.code == error_code::kPrinterPermission) {
      return QStringLiteral("Please grant the necessary permissions to access the printer.");
    }
  }
  // Any other failure (a job the print service refused, a character the printer cannot print):
  // its own text when it is short enough to show.
  static const QRegularExpression leadingMarker(QStringLiteral("^Exception:\\s*"));
  // Unlike in formatError, only a marker at the very start is removed and technical words are
  // allowed; length alone decides.
  QString text = describe(error);
  text.remove(leadingMarker);
  text = text.trimmed();
  return text.size() <= 100 ? text : QStringLiteral("An unknown printer error occurred.");
}

QString ErrorHandler::formatPrinterError(const std::exception_ptr& error) {
  return withException(
      error, [](const std::exception& e) { return formatPrinterError(e); },
      QStringLiteral("An unknown printer error occurred."));
}

}  // namespace velto
