#pragma once

#include "engine/messenger.h"
#include "models/printer_model/printer_model.h"

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <stdexcept>

namespace velto {

// An address range the user typed that cannot be searched.
class AddressRangeError : public std::invalid_argument {
 public:
  explicit AddressRangeError(const QString& message) : std::invalid_argument(message.toStdString()) {}
};

// Finding and testing network printers. Discovery opens a TCP connection and closes it again at
// once, sending nothing; it probes exactly the addresses it is given, never any other. The
// connection test also asks for the printer's real-time status (nothing is printed) to learn
// whether the printer answers it.
class PrinterDiscovery {
 public:
  static constexpr std::chrono::milliseconds kTestTimeout{15000};
  static constexpr std::chrono::milliseconds kProbeTimeout{1500};
  static constexpr int kMaxRange = 256;

  // Connects to the printer's address (port 9100 when none), asks for its status and closes; fails
  // with PrinterError when no connection is made. Answers whether the printer replied to the status
  // request (PrinterModel::answersStatus).
  static QCoro::Task<bool> testConnection(QString address, std::chrono::milliseconds timeout = kTestTimeout);

  // "a.b.c.x:port" for every x from the first address's last number to the last one's; both must
  // be IPv4 addresses that differ only in their last number, and the range holds at most
  // kMaxRange addresses.
  static QStringList addressRange(const QString& first, const QString& last, quint16 port);

  // Probes every address at once and answers, in the given order, a network printer named
  // "Network Printer (<address>)" for each that accepted a connection.
  static QCoro::Task<QList<PrinterModel>> discover(QStringList addresses,
                                                   std::chrono::milliseconds timeout = kProbeTimeout);

  // The printers installed in the system, as USB entries (address "Windows Printer"), in the order
  // the raw printer plugin names them; a name named twice gives one entry.
  static QCoro::Task<QList<PrinterModel>> installedPrinters(engine::Messenger* messenger);

  // The manual entry of an address: "Network Printer (" + address + ")".
  static PrinterModel networkPrinter(const QString& address);
};

}  // namespace velto
