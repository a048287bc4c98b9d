#pragma once

#include "core/json/record.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace velto {

// How jobs reach a printer. The order (index) is fixed: usb 0, network 1.
enum class PrinterConnectionType {
  usb = 0,      // a printer installed in Windows; jobs go to the default printer as raw data
  network = 1,  // an ESC/POS printer reached over TCP at `address`
};

QString printerConnectionTypeToJson(PrinterConnectionType type);  // "usb" or "network"
std::optional<PrinterConnectionType> printerConnectionTypeFromJson(const QString& text);

// A printer set up on this terminal. Its identity is its `address`.
struct PrinterModel {
  // The address every USB printer is saved under.
  static inline const QString kWindowsPrinterAddress = QStringLiteral("Windows Printer");

  QString name;
  QString address;  // network: a host, optionally ":" and a port; USB: "Windows Printer"
  PrinterConnectionType connectionType = PrinterConnectionType::network;
  std::optional<qint64> vendorId;   // only carried through storage
  std::optional<qint64> productId;  // only carried through storage
  bool isConnected = false;
  // Whether the printer answers the real-time status request, as its connection test found: jobs to
  // one that does not are sent without it and cannot be confirmed. None: not tested (saved before
  // the test asked), treated as not answering until its connection test runs again.
  std::optional<bool> answersStatus;

  // Fails with json::JsonTypeError when "name" or "address" is not a string, "connectionType" is
  // not "usb" or "network", or another value has the wrong JSON kind. All seven keys are written,
  // null values included.
  VELTO_RECORD(PrinterModel);

  // A copy with another name and/or connection flag; every other field is kept.
  PrinterModel copyWith(std::optional<QString> name, std::optional<bool> isConnected = std::nullopt) const;
};

}  // namespace velto
