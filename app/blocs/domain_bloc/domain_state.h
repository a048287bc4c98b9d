#pragma once

#include "models/domain_model/domain_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace velto {

// The one state of the domains: the list with its flags and two one-shot texts that each handler
// clears with its first emission.
struct DomainState {
  QList<DomainModel> domains;
  bool isInitial = true;  // no list has been loaded yet
  bool isLoading = false;
  std::optional<QString> error;
  std::optional<QString> successMessage;

  bool operator==(const DomainState&) const = default;
};

QString toString(const DomainState& state);

}  // namespace velto
