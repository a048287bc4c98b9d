#pragma once

#include <QString>
#include <QtGlobal>

#include <variant>

namespace velto {

// Load the product drafts of a branch.
struct FetchDrafts {
  qint64 branchId = 0;
  bool operator==(const FetchDrafts&) const = default;
};

// Delete one draft; the branch is the one whose list is reloaded when the deletion fails.
struct DeleteDraft {
  qint64 productId = 0;
  qint64 branchId = 0;
  bool operator==(const DeleteDraft&) const = default;
};

using DraftEvent = std::variant<FetchDrafts, DeleteDraft>;

QString toString(const DraftEvent& event);

}  // namespace velto
