/*
 * Describes the creation of a credit note as one of four states, of which success carries the
 * created note and failure a text.
 */
#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"
#include "models/bill_model/bill_model.h"

#include <QString>

#include <variant>

namespace velto {

// The creation's own states (apart from the register list's states of the same kinds).
using SalesReturnCreateInitial = Marker<"SalesReturnCreateState.initial">;
using SalesReturnCreateLoading = Marker<"SalesReturnCreateState.loading">;

// The created note travels in the state itself, so a listener can use it without another request.
struct SalesReturnCreateSuccess {
  BillModel returnedBill;

  bool operator==(const SalesReturnCreateSuccess&) const = default;
  QString toString() const { return textForm("SalesReturnCreateState.success", {{"returnedBill", returnedBill}}); }
};

struct SalesReturnCreateFailure {
  QString error;

  // Two failures with the same text compare equal.
  bool operator==(const SalesReturnCreateFailure&) const = default;
  QString toString() const { return textForm("SalesReturnCreateState.failure", {{"error", error}}); }
};

using SalesReturnCreateState = std::variant<SalesReturnCreateInitial, SalesReturnCreateLoading,
                                            SalesReturnCreateSuccess, SalesReturnCreateFailure>;

}  // namespace velto
