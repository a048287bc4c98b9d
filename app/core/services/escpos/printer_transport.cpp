#include "core/services/escpos/printer_transport.h"

#include "core/logging/log_categories.h"
#include "core/utils/clock.h"

#include <qcoro/qcorosignal.h>
#include <QTcpSocket>
#include <QVariantMap>

namespace velto {

namespace {

// Settles once per wait on whichever comes first: the awaited event, a socket error or the timer.
class Gate : public QObject {
  Q_OBJECT
 public:
  enum Outcome { Pending, Done, Failed, TimedOut };

  Outcome outcome() const { return m_outcome; }
  void reset() { m_outcome = Pending; }
  void settle(Outcome outcome) {
    if (m_outcome == Pending) {
      m_outcome = outcome;
      Q_EMIT settled();
    }
  }

 Q_SIGNALS:
  void settled();

 private:
  Outcome m_outcome = Pending;
};

QCoro::Task<Gate::Outcome> settled(Gate* gate) {
  if (gate->outcome() == Gate::Pending) {
    co_await qCoro(gate, &Gate::settled);
  }
  co_return gate->outcome();
}

QString seconds(std::chrono::milliseconds duration) {
  return QString::number(static_cast<double>(duration.count()) / 1000.0, 'g', 6);
}

PrinterError::Cause socketCause(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::SocketAccessError:
      return PrinterError::Cause::Permission;
    case QAbstractSocket::SocketTimeoutError:
      return PrinterError::Cause::WriteTimeout;
    default:
      return PrinterError::Cause::Unreachable;
  }
}

}  // namespace

QString PrinterError::code() const {
  switch (m_cause) {
    case Cause::Unreachable:
      return error_code::kPrinterUnreachable;
    case Cause::ConnectTimeout:
      return error_code::kPrinterConnectTimeout;
    case Cause::WriteTimeout:
      return error_code::kPrinterWriteTimeout;
    case Cause::Permission:
      return error_code::kPrinterPermission;
    case Cause::Rejected:
      break;
  }
  return error_code::kPrinterRejected;
}

PrinterEndpoint PrinterEndpoint::fromAddress(const QString& address) {
  const QStringList pieces = address.split(QLatin1Char(':'));
  PrinterEndpoint endpoint;
  endpoint.host = pieces.value(0);
  if (pieces.size() > 1) {
    bool ok = false;
    const int port = pieces.at(1).trimmed().toInt(&ok, 10);
    if (ok && port >= 1 && port <= 65535) {
      endpoint.port = static_cast<quint16>(port);
    }
  }
  return endpoint;
}

PrinterTransport::PrinterTransport(engine::Messenger* messenger) : m_messenger(messenger) {}

QCoro::Task<PrintDelivery> PrinterTransport::send(PrinterModel printer, QByteArray bytes, QString jobName,
                                                  std::chrono::milliseconds connectTimeout) const {
  if (printer.connectionType == PrinterConnectionType::network) {
    const PrinterEndpoint endpoint = PrinterEndpoint::fromAddress(printer.address);
    // Only a printer whose connection test found it answering gets the status request. One that does
    // not, or one never tested (saved before the test asked), gets the job without it: the job is then
    // sent unconfirmed rather than failed on a printer that cannot answer.
    const bool askStatus = printer.answersStatus.value_or(false);
    qCInfo(lcPrinter) << "Printing to NETWORK printer via Socket" << (askStatus ? "" : "(no status request)");
    co_return co_await sendOverTcp(endpoint.host, endpoint.port, std::move(bytes), connectTimeout, kWriteTimeout,
                                   askStatus);
  }
  qCInfo(lcPrinter) << "Printing to USB printer (Windows default printer) as a raw job";
  co_await sendRawJob(m_messenger, std::move(bytes), std::move(jobName));
  co_return PrintDelivery::confirmed;
}

namespace {

[[noreturn]] void failWith(QTcpSocket* socket, Gate::Outcome outcome, const QString& host, quint16 port,
                           std::chrono::milliseconds timeout, bool connecting) {
  if (outcome == Gate::TimedOut) {
    socket->abort();
    if (connecting) {
      throw PrinterError(PrinterError::Cause::ConnectTimeout,
                         QStringLiteral("Printer connection timeout: no connection to %1:%2 within %3 s")
                             .arg(host)
                             .arg(port)
                             .arg(seconds(timeout)));
    }
    throw PrinterError(PrinterError::Cause::WriteTimeout,
                       QStringLiteral("Printer write timeout: the printer at %1:%2 took no data for %3 s")
                           .arg(host)
                           .arg(port)
                           .arg(seconds(timeout)));
  }
  const PrinterError failure(socketCause(socket->error()), socket->errorString());
  socket->abort();
  throw failure;
}

// Connects `socket` within `timeout`; fails with PrinterError. `gate` and `timer` are the caller's,
// wired to the socket's errors and to the gate.
QCoro::Task<> connectPrinter(QTcpSocket* socket, Gate* gate, ClockTimer* timer, QString host, quint16 port,
                             std::chrono::milliseconds timeout) {
  const auto onConnected =
      QObject::connect(socket, &QAbstractSocket::connected, gate, [gate] { gate->settle(Gate::Done); });
  timer->start(timeout, true);
  socket->connectToHost(host, port);
  const Gate::Outcome outcome = co_await settled(gate);
  QObject::disconnect(onConnected);
  timer->stop();
  if (outcome != Gate::Done) {
    failWith(socket, outcome, host, port, timeout, true);
  }
}

// Sends the status request and waits up to `timeout` for any answer.
QCoro::Task<Gate::Outcome> askForStatus(QTcpSocket* socket, Gate* gate, ClockTimer* timer,
                                        std::chrono::milliseconds timeout) {
  gate->reset();
  const auto onAnswer = QObject::connect(socket, &QIODevice::readyRead, gate, [gate] { gate->settle(Gate::Done); });
  timer->start(timeout, true);
  if (socket->write(PrinterTransport::kStatusRequest) != PrinterTransport::kStatusRequest.size()) {
    gate->settle(Gate::Failed);
  }
  const Gate::Outcome outcome = co_await settled(gate);
  QObject::disconnect(onAnswer);
  timer->stop();
  if (outcome == Gate::Done) {
    socket->readAll();  // the status itself is not read further
  }
  co_return outcome;
}

// One connection to a printer: the socket, the gate its waits settle on and the timer that bounds
// each wait, wired together (a socket error or the timer's time-out settles the gate).
struct PrinterLink {
  QTcpSocket socket;
  Gate gate;
  const std::unique_ptr<ClockTimer> timer = Clock::current().createTimer();

  PrinterLink() {
    QObject::connect(timer.get(), &ClockTimer::timeout, &gate, [this] { gate.settle(Gate::TimedOut); });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &gate, [this] { gate.settle(Gate::Failed); });
  }
  PrinterLink(const PrinterLink&) = delete;
  PrinterLink& operator=(const PrinterLink&) = delete;

  QCoro::Task<> open(QString host, quint16 port, std::chrono::milliseconds timeout) {
    return connectPrinter(&socket, &gate, timer.get(), std::move(host), port, timeout);
  }
};

void closePrinter(QTcpSocket* socket) {
  socket->flush();
  socket->disconnectFromHost();
  if (socket->state() != QAbstractSocket::UnconnectedState) {
    socket->abort();
  }
}

}  // namespace

QCoro::Task<PrintDelivery> PrinterTransport::sendOverTcp(QString host, quint16 port, QByteArray bytes,
                                                         std::chrono::milliseconds connectTimeout,
                                                         std::chrono::milliseconds writeTimeout, bool askStatus) {
  PrinterLink link;
  QTcpSocket& socket = link.socket;
  Gate& gate = link.gate;
  ClockTimer* timer = link.timer.get();
  co_await link.open(host, port, connectTimeout);

  // A bounded send buffer: a printer that stops taking bytes is then noticed by the write time-out
  // instead of the system quietly absorbing megabytes on its behalf.
  socket.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSendBufferBytes);

  // A job of a few KB fits in the socket buffers whether or not the printer reads it, so the
  // writing alone cannot tell a stalled printer. The job therefore opens with a real-time status
  // request, which a printer answers as soon as it has read it: a printer that answers nothing
  // within the write time-out takes no bytes, and the print fails whatever its size. A printer that
  // does not implement the request gets the job without it, unconfirmed. An empty job (a probe)
  // sends nothing at all.
  if (bytes.isEmpty()) {
    closePrinter(&socket);
    co_return PrintDelivery::confirmed;
  }
  if (askStatus) {
    const Gate::Outcome answer = co_await askForStatus(&socket, &gate, timer, writeTimeout);
    if (answer != Gate::Done) {
      failWith(&socket, answer, host, port, writeTimeout, false);
    }
  }

  // Write everything. Each bit of progress restarts the write time-out, so only a printer that
  // stops taking bytes fails, not a slow one.
  gate.reset();
  QObject::connect(&socket, &QAbstractSocket::bytesWritten, &gate, [&socket, &gate, timer, writeTimeout] {
    if (socket.bytesToWrite() == 0) {
      gate.settle(Gate::Done);
    } else {
      timer->start(writeTimeout, true);
    }
  });
  timer->start(writeTimeout, true);
  if (socket.write(bytes) != bytes.size()) {
    gate.settle(Gate::Failed);
  } else if (socket.bytesToWrite() == 0) {
    gate.settle(Gate::Done);
  }
  const Gate::Outcome outcome = co_await settled(&gate);
  timer->stop();
  if (outcome != Gate::Done) {
    failWith(&socket, outcome, host, port, writeTimeout, false);
  }
  closePrinter(&socket);
  co_return askStatus ? PrintDelivery::confirmed : PrintDelivery::sentNotConfirmed;
}

QCoro::Task<bool> PrinterTransport::answersStatus(QString host, quint16 port, std::chrono::milliseconds connectTimeout,
                                                  std::chrono::milliseconds answerTimeout) {
  PrinterLink link;
  co_await link.open(host, port, connectTimeout);
  const Gate::Outcome answer = co_await askForStatus(&link.socket, &link.gate, link.timer.get(), answerTimeout);
  closePrinter(&link.socket);
  // A printer that closes the connection on the request (or fails it) does not answer either.
  co_return answer == Gate::Done;
}

QCoro::Task<> PrinterTransport::sendRawJob(engine::Messenger* messenger, QByteArray bytes, QString jobName) {
  const engine::MethodChannel channel(messenger, kRawPrinterChannel);
  // An empty printer name selects the system's default printer.
  const QVariantMap arguments{
      {QStringLiteral("printerName"), QString()},
      {QStringLiteral("jobName"), jobName},
      {QStringLiteral("bytes"), bytes},
  };
  const QVariant answer = co_await channel.invoke(QStringLiteral("printRaw"), arguments);
  bool printed = false;
  QString error;
  if (answer.typeId() == QMetaType::Bool) {
    printed = answer.toBool();
  } else {
    const QVariantMap result = answer.toMap();
    printed = result.value(QStringLiteral("printed")).toBool();
    error = result.value(QStringLiteral("error")).toString().trimmed();
  }
  if (!printed) {
    throw PrinterError(PrinterError::Cause::Rejected,
                       error.isEmpty() ? QStringLiteral("The printer did not accept the print job") : error);
  }
}

}  // namespace velto

#include "printer_transport.moc"
