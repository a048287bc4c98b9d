/*
 * Finds printers in two ways: by opening connections to a list of network addresses, and by asking
 * the raw printer channel for the names of installed ones. A typed range goes through
 * addressRange(), whose result has the form that discover() probes; each address that accepts
 * becomes a record through networkPrinter(). A probe turns failure into false, while
 * testConnection() lets errors reach its caller.
 */
#include "core/services/printer_discovery.h"

#include "core/logging/log_categories.h"
#include "core/services/escpos/printer_transport.h"

#include <QHostAddress>

#include <algorithm>
#include <vector>

namespace velto {

namespace {

// A refused connection, a time-out or an address that cannot be used all count as no printer, so
// one bad address does not end the whole search.
QCoro::Task<bool> probe(QString address, std::chrono::milliseconds timeout) {
  try {
    // No bytes: connect, then close at once.
    const PrinterEndpoint endpoint = PrinterEndpoint::fromAddress(address);
    co_await PrinterTransport::sendOverTcp(endpoint.host, endpoint.port, QByteArray(), timeout);
    co_return true;
  } catch (const std::exception&) {
    co_return false;
  }
}

}  // namespace

QCoro::Task<bool> PrinterDiscovery::testConnection(QString address, std::chrono::milliseconds timeout) {
  const PrinterEndpoint endpoint = PrinterEndpoint::fromAddress(address);
  const bool answers = co_await PrinterTransport::answersStatus(endpoint.host, endpoint.port, timeout);
  qCInfo(lcPrinter) << "The printer" << (answers ? "answers" : "does not answer") << "real-time status requests";
  co_return answers;
}

QStringList PrinterDiscovery::addressRange(const QString& first, const QString& last, quint16 port) {
  const QHostAddress from(first.trimmed());
  const QHostAddress to(last.trimmed());
  if (from.protocol() != QAbstractSocket::IPv4Protocol || to.protocol() != QAbstractSocket::IPv4Protocol) {
    throw AddressRangeError(QStringLiteral("Enter two IPv4 addresses"));
  }
  const quint32 a = from.toIPv4Address();
  const quint32 b = to.toIPv4Address();
  if ((a & 0xffffff00u) != (b & 0xffffff00u)) {
    throw AddressRangeError(QStringLiteral("Both addresses must differ only in their last number"));
  }
  if (b < a) {
    throw AddressRangeError(QStringLiteral("The last address comes before the first"));
  }
  if (port == 0) {
    throw AddressRangeError(QStringLiteral("Enter a port from 1 to 65535"));
  }
  QStringList addresses;
  for (quint32 ip = a; ip <= b && addresses.size() < kMaxRange; ++ip) {
    addresses.append(QHostAddress(ip).toString() + QLatin1Char(':') + QString::number(port));
  }
  return addresses;
}

QCoro::Task<QList<PrinterModel>> PrinterDiscovery::discover(QStringList addresses, std::chrono::milliseconds timeout) {
  qCInfo(lcPrinter) << "Searching" << addresses.size() << "network addresses for printers";
  // Every probe starts at once; the answers are collected in the given order.
  std::vector<QCoro::Task<bool>> probes;
  probes.reserve(static_cast<size_t>(addresses.size()));
  for (const QString& address : addresses) {
    // QCoro tasks start when they are called, so the waits overlap: 20 silent addresses with a
    // limit of 1500 ms take about 1.5 s, not 30 s.
    probes.push_back(probe(address, timeout));
  }
  QList<PrinterModel> found;
  for (qsizetype i = 0; i < addresses.size(); ++i) {
    // Position i ties the answer to its address; a probe that has already finished gives its
    // result at once.
    if (co_await std::move(probes[static_cast<size_t>(i)])) {
      found.append(networkPrinter(addresses.at(i)));
    }
  }
  co_return found;
}

QCoro::Task<QList<PrinterModel>> PrinterDiscovery::installedPrinters(engine::Messenger* messenger) {
  if (!messenger) {
    throw PrinterError(PrinterError::Cause::Rejected, QStringLiteral("the printer service is not available"));
  }
  const engine::MethodChannel channel(messenger, PrinterTransport::kRawPrinterChannel);
  // A null answer converts to an empty list, so the result is no printers rather than an error.
  const QVariant answer = co_await channel.invoke(QStringLiteral("printerNames"), QVariant());
  QList<PrinterModel> printers;
  for (const QString& name : answer.toStringList()) {
    // An exact, case-sensitive comparison; the first mention of a name fixes its place.
    const bool known = std::any_of(printers.cbegin(), printers.cend(),
                                   [&name](const PrinterModel& printer) { return printer.name == name; });
    if (!known) {
      PrinterModel printer;
      printer.name = name;
      printer.address = PrinterModel::kWindowsPrinterAddress;
      printer.connectionType = PrinterConnectionType::usb;
      printers.append(printer);
    }
  }
  co_return printers;
}

PrinterModel PrinterDiscovery::networkPrinter(const QString& address) {
  PrinterModel printer;
  printer.name = QStringLiteral("Network Printer (") + address + QLatin1Char(')');
  printer.address = address;
  printer.connectionType = PrinterConnectionType::network;
  return printer;
}

}  // namespace velto
