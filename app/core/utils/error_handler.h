#pragma once

#include "core/utils/app_error.h"

#include <QString>

#include <exception>

namespace velto {

// Turns any failure into one short sentence fit for the user.
class ErrorHandler {
 public:
  static inline const QString kDefaultMessage = QStringLiteral("Oops something went wrong!");

  // The failure's own message when it is short and plain (1 to 75 characters, no colon and none of
  // the technical words), else `customMessage`, or "Oops something went wrong!" when that is null.
  static QString formatError(const std::exception& error, const QString& customMessage = QString());
  static QString formatError(const std::exception_ptr& error, const QString& customMessage = QString());

  // A sentence for a printer failure, chosen by its cause (ErrorKind::Printer); any other failure
  // gives its own text when that is at most 100 characters.
  static QString formatPrinterError(const std::exception& error);
  static QString formatPrinterError(const std::exception_ptr& error);

  // The description text of a failure: "Exception: " and the message for a failure that carries
  // only a message (AppException), the description of a GraphQL or transport failure, else what().
  static QString describe(const std::exception& error);
  static QString describe(const std::exception_ptr& error);
  // A failure as the developer log shows it: the type's name and the description, secrets redacted
  // (redactSecrets). For a failure that is handled by a fallback and so never reaches the user.
  static QString forLog(const std::exception& error);
  // The demangled name of the failure's type, e.g. "velto::AppException".
  static QString typeName(const std::exception& error);
  static QString typeName(const std::exception_ptr& error);
};

}  // namespace velto
