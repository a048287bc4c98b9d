#pragma once

#include "models/member_model/member_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace velto {

// The one state of the members state holder. The lists belong to `branchId`, the branch of the
// fetch that brought them (none while nothing is held). `error` and `successMessage` are one-shot:
// each handler clears both with its first emission.
struct MemberState {
  QList<MemberModel> members;
  QList<InvitationModel> invitations;
  std::optional<qint64> branchId;
  bool isInitial = true;
  bool isLoading = false;
  bool isRefreshing = false;
  std::optional<QString> error;
  std::optional<QString> successMessage;

  bool operator==(const MemberState&) const = default;

  // A copy without the one-shot sentences.
  MemberState cleared() const {
    MemberState copy = *this;
    copy.error.reset();
    copy.successMessage.reset();
    return copy;
  }
};

}  // namespace velto
