#pragma once

#include "core/utils/app_error.h"
#include "engine/messenger.h"
#include "models/printer_model/printer_model.h"

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>

#include <chrono>
#include <stdexcept>

namespace velto {

// A print that did not reach the printer. Kind Printer; its cause says what the user is told
// (ErrorHandler::formatPrinterError), the text is the underlying reason for the log (socket error,
// time-out, what the raw-printer plugin reported).
class PrinterError : public std::runtime_error, public TypedError {
 public:
  enum class Cause {
    Unreachable,     // no connection: refused, no such host, connection lost
    ConnectTimeout,  // no connection within the connect time-out
    WriteTimeout,    // connected, but the printer took no data within the write time-out
    Permission,      // the system refused access to the printer
    Rejected,        // the print service refused the job; the text says why
  };
  PrinterError(Cause cause, const QString& message) : std::runtime_error(message.toStdString()), m_cause(cause) {}
  Cause cause() const { return m_cause; }
  ErrorKind kind() const override { return ErrorKind::Printer; }
  QString code() const override;

 private:
  Cause m_cause;
};

// What is known of a job once every byte of it was handed over.
enum class PrintDelivery {
  // The printer answered the status request the job opened with, then took the whole job.
  confirmed,
  // The job was written, but the printer does not answer status requests: a stalled printer whose
  // buffers took the job looks the same, so it may not have printed. Never reported as printed.
  sentNotConfirmed,
};

// Host and port of a network printer's address: a host, or a host, ":" and a port. The port is
// 9100 when it is missing, not a decimal number or outside 1 to 65535; pieces after a second ":"
// are ignored.
struct PrinterEndpoint {
  static constexpr quint16 kDefaultPort = 9100;

  QString host;
  quint16 port = kDefaultPort;

  bool operator==(const PrinterEndpoint&) const = default;
  static PrinterEndpoint fromAddress(const QString& address);
};

// Sends a finished byte stream to a printer: over TCP to a network printer, or as one raw job to
// the Windows default printer through the "velto/raw_printer" channel. Every timer runs on
// Clock::current().
class PrinterTransport {
 public:
  static constexpr std::chrono::milliseconds kInvoiceConnectTimeout{15000};
  static constexpr std::chrono::milliseconds kTicketConnectTimeout{5000};
  // How long a write may make no progress before the print fails: a printer that stops taking
  // bytes (cover open, paper jam) must not hang the print.
  static constexpr std::chrono::milliseconds kWriteTimeout{30000};
  // The socket's send buffer: ample for a receipt printer's pace.
  static constexpr int kSendBufferBytes = 16 * 1024;
  // DLE EOT 1, the real-time request for the printer's status, which opens every job over TCP to a
  // printer that answers it.
  static inline const QByteArray kStatusRequest = QByteArrayLiteral("\x10\x04\x01");
  // How long the connection test waits for the answer to the status request: a printer that
  // implements it answers at once.
  static constexpr std::chrono::milliseconds kStatusAnswerTimeout{3000};

  static inline const QString kRawPrinterChannel = QStringLiteral("velto/raw_printer");

  explicit PrinterTransport(engine::Messenger* messenger);

  // Completes when the bytes have been handed over, saying whether the printer confirmed it; fails
  // with PrinterError (or the channel's error) otherwise. A network printer whose test found that it
  // does not answer status requests gets the job without one (sentNotConfirmed).
  QCoro::Task<PrintDelivery> send(PrinterModel printer, QByteArray bytes, QString jobName,
                                  std::chrono::milliseconds connectTimeout) const;

  // Connects with the connect time-out, asks for the printer's status and waits for its answer
  // (with `askStatus`), writes every byte, flushes and closes. The print fails when the printer
  // answers nothing, or takes no byte of the job, for the write time-out. Only the status answer is
  // read. Without `askStatus` nothing tells a stalled printer whose buffers take the job: the
  // delivery is sentNotConfirmed. An empty job only connects and closes.
  static QCoro::Task<PrintDelivery> sendOverTcp(QString host, quint16 port, QByteArray bytes,
                                                std::chrono::milliseconds connectTimeout,
                                                std::chrono::milliseconds writeTimeout = kWriteTimeout,
                                                bool askStatus = true);

  // The connection test: connects with the connect time-out (failing as a job does), sends the
  // status request alone and answers whether the printer replied within `answerTimeout`. Nothing
  // is printed.
  static QCoro::Task<bool> answersStatus(QString host, quint16 port, std::chrono::milliseconds connectTimeout,
                                         std::chrono::milliseconds answerTimeout = kStatusAnswerTimeout);

  // One raw job to the system's default printer (empty printer name). A job the plugin reports as
  // not printed is a failure.
  static QCoro::Task<> sendRawJob(engine::Messenger* messenger, QByteArray bytes, QString jobName);

 private:
  engine::Messenger* m_messenger;
};

}  // namespace velto
