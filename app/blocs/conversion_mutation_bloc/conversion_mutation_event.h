#pragma once

#include "core/bloc/bloc_text.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace velto {

// Add a packaging from the packaging form's input.
struct AddConversionMutation {
  qint64 branchId = 0;
  QJsonObject input;

  // The sender's name for this command (newInventoryRequest()), handed back with its outcome; the
  // text form leaves it out.
  QString request{};

  bool operator==(const AddConversionMutation&) const = default;
  QString toString() const {
    return textForm("ConversionMutationEvent.addConversion", {{"branchId", branchId}, {"input", input}});
  }
};

// Change a packaging.
struct UpdateConversionMutation {
  qint64 branchId = 0;
  qint64 id = 0;
  QJsonObject input;

  // The sender's name for this command (newInventoryRequest()), handed back with its outcome; the
  // text form leaves it out.
  QString request{};

  bool operator==(const UpdateConversionMutation&) const = default;
  QString toString() const {
    return textForm("ConversionMutationEvent.updateConversion", {{"branchId", branchId}, {"id", id}, {"input", input}});
  }
};

// Delete a packaging.
struct DeleteConversionMutation {
  qint64 branchId = 0;
  qint64 id = 0;

  // The sender's name for this command (newInventoryRequest()), handed back with its outcome; the
  // text form leaves it out.
  QString request{};

  bool operator==(const DeleteConversionMutation&) const = default;
  QString toString() const {
    return textForm("ConversionMutationEvent.deleteConversion", {{"branchId", branchId}, {"id", id}});
  }
};

using ConversionMutationEvent = std::variant<AddConversionMutation, UpdateConversionMutation, DeleteConversionMutation>;

// Diagnostics text such as "ConversionMutationEvent.addConversion()".
inline QString toString(const ConversionMutationEvent& value) { return alternativeText(value); }

}  // namespace velto
