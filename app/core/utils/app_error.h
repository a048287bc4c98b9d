#pragma once

#include <QString>

#include <exception>

namespace velto {

// What went wrong, in the terms the error handler maps to a sentence. Decided where the failure is
// raised (the network, store and printer layers), never read back from a failure's text.
enum class ErrorKind {
  Unknown,   // nothing more is known: a programming error, a failure of a library
  Network,   // no answer arrived: refused, reset, TLS, host lookup, closed before the end
  Timeout,   // an operation did not finish within its time-out
  Response,  // an answer arrived but could not be read
  Server,    // the server answered with a failure (an unsuccessful status or GraphQL errors)
  Session,   // the server refused the session: the user must sign in again
  Store,     // the local store failed (SQLite, or a row that is not a valid record)
  Printer,   // a print did not reach the printer
  Channel,   // a platform plugin failed
};

// A failure that knows its kind and a code within that kind: a network failure's transport
// ("socket", "handshake", "client", "closed", "lookup"), a server failure's status or the GraphQL
// error code the server sent, a printer failure's cause. Mixed into the exception types of those
// layers beside their std::exception base.
class TypedError {
 public:
  virtual ~TypedError() = default;
  virtual ErrorKind kind() const = 0;
  virtual QString code() const = 0;

 protected:
  TypedError() = default;
  TypedError(const TypedError&) = default;
  TypedError& operator=(const TypedError&) = default;
};

// The kind and code of any failure: a TypedError's own, the store kind for SQLite's exceptions and
// invalid rows (code: SQLite's extended result code, or "invalid-data"), the channel kind for a
// plugin's failure (code: the plugin's code), else Unknown with no code.
struct ErrorClass {
  ErrorKind kind = ErrorKind::Unknown;
  QString code;

  bool operator==(const ErrorClass&) const = default;
};

ErrorClass classifyError(const std::exception& error);
ErrorClass classifyError(const std::exception_ptr& error);

// Codes the server layer gives a failure beside the server's own GraphQL codes.
namespace error_code {
// The server said the branch does not exist.
inline const QString kBranchNotFound = QStringLiteral("BRANCH_NOT_FOUND");
// The server said something else does not exist (a branch's billing profile, a record).
inline const QString kNotFound = QStringLiteral("NOT_FOUND");
// The server said the order already has a bill.
inline const QString kBillAlreadyExists = QStringLiteral("ErrBillAlreadyExists");
// A print's causes (ErrorKind::Printer).
inline const QString kPrinterUnreachable = QStringLiteral("unreachable");
inline const QString kPrinterConnectTimeout = QStringLiteral("connect-timeout");
inline const QString kPrinterWriteTimeout = QStringLiteral("write-timeout");
inline const QString kPrinterPermission = QStringLiteral("permission");
inline const QString kPrinterRejected = QStringLiteral("rejected");
}  // namespace error_code

}  // namespace velto
