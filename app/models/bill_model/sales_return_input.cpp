#include "models/bill_model/sales_return_input.h"

#include "core/json/json_fields.h"

namespace velto {

namespace {

const auto kSalesReturnLineFields = std::make_tuple(json::optional("lineId", &SalesReturnLineInput::lineId),
                                                    json::required("returnQty", &SalesReturnLineInput::returnQty),
                                                    json::required("productName", &SalesReturnLineInput::productName),
                                                    json::required("unitPrice", &SalesReturnLineInput::unitPrice));

const auto kSalesReturnInputFields =
    std::make_tuple(json::required("billId", &CreateSalesReturnInput::billId),
                    json::required("reason", &CreateSalesReturnInput::reason),
                    json::optional("discountAmount", &CreateSalesReturnInput::discountAmount),
                    json::optional("discountRate", &CreateSalesReturnInput::discountRate),
                    json::optional("remarks", &CreateSalesReturnInput::remarks),
                    json::defaulted("lines", &CreateSalesReturnInput::lines),
                    json::required("idempotencyKey", &CreateSalesReturnInput::idempotencyKey),
                    json::optional("branchId", &CreateSalesReturnInput::branchId));

}  // namespace

SalesReturnLineInput SalesReturnLineInput::fromJson(const QJsonObject& json) {
  return json::readRecord<SalesReturnLineInput>("SalesReturnLineInput", json, kSalesReturnLineFields);
}
QJsonObject SalesReturnLineInput::toJson() const { return json::writeRecord(*this, kSalesReturnLineFields); }
QString SalesReturnLineInput::toString() const {
  return json::recordText("SalesReturnLineInput", *this, kSalesReturnLineFields);
}

CreateSalesReturnInput CreateSalesReturnInput::fromJson(const QJsonObject& json) {
  return json::readRecord<CreateSalesReturnInput>("CreateSalesReturnInput", json, kSalesReturnInputFields);
}
QJsonObject CreateSalesReturnInput::toJson() const { return json::writeRecord(*this, kSalesReturnInputFields); }
QString CreateSalesReturnInput::toString() const {
  return json::recordText("CreateSalesReturnInput", *this, kSalesReturnInputFields);
}

size_t qHash(const SalesReturnLineInput& value, size_t seed) {
  return json::hashOf("SalesReturnLineInput", value.toJson(), seed);
}
size_t qHash(const CreateSalesReturnInput& value, size_t seed) {
  return json::hashOf("CreateSalesReturnInput", value.toJson(), seed);
}

}  // namespace velto
