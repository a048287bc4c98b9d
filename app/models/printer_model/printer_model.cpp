/*
 * Maps a printer to and from JSON and converts its connection type to text and back. The codec
 * specialization plugs the two conversion functions into the JSON layer, so the type is stored as
 * a word and not as its index.
 */
#include "models/printer_model/printer_model.h"

#include "core/json/json_fields.h"

namespace velto {

namespace json {
// A named array because a string literal cannot be a template argument.
constexpr char kConnectionTypeKind[] = "connection type";
// Has to be declared before the first use that would instantiate Codec for this enum.
template <>
struct Codec<PrinterConnectionType> : TextCodec<PrinterConnectionType, printerConnectionTypeFromJson,
                                                printerConnectionTypeToJson, kConnectionTypeKind> {};
}  // namespace json

namespace {

using json::defaulted;
using json::optional;
using json::required;

const auto kPrinterFields = std::make_tuple(
    required("name", &PrinterModel::name), required("address", &PrinterModel::address),
    required("connectionType", &PrinterModel::connectionType), optional("vendorId", &PrinterModel::vendorId),
    optional("productId", &PrinterModel::productId), defaulted("isConnected", &PrinterModel::isConnected),
    optional("answersStatus", &PrinterModel::answersStatus));

}  // namespace

QString printerConnectionTypeToJson(PrinterConnectionType type) {
  return type == PrinterConnectionType::usb ? QStringLiteral("usb") : QStringLiteral("network");
}

// The match is exact and case-sensitive: "USB" gives nullopt.
std::optional<PrinterConnectionType> printerConnectionTypeFromJson(const QString& text) {
  if (text == QLatin1String("usb")) {
    return PrinterConnectionType::usb;
  }
  if (text == QLatin1String("network")) {
    return PrinterConnectionType::network;
  }
  return std::nullopt;
}

PrinterModel PrinterModel::copyWith(std::optional<QString> newName, std::optional<bool> newIsConnected) const {
  PrinterModel copy = *this;
  // nullopt keeps the current name, while an empty string that is present replaces it.
  if (newName) {
    copy.name = std::move(*newName);
  }
  if (newIsConnected) {
    copy.isConnected = *newIsConnected;
  }
  return copy;
}

VELTO_RECORD_FIELDS(PrinterModel, kPrinterFields)

}  // namespace velto
