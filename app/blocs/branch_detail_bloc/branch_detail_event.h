#pragma once

#include <QString>
#include "blocs/marker_states.h"

#include <optional>
#include <variant>

namespace velto {

// Load the branch types and the countries the branch form offers.
using FetchMetadata = Marker<"BranchDetailEvent.fetchMetadata">;

// The fields of a branch as the branch form gives them. `logo` is the address of a logo already on
// the server; `localLogoPath` a picked image file that is uploaded first and then used instead.
struct BranchFields {
  QString name;
  qint64 branchTypeId = 0;
  qint64 countryId = 0;
  QString address;
  QString phone;
  std::optional<double> latitude;
  std::optional<double> longitude;
  std::optional<QString> logo;
  std::optional<QString> localLogoPath;
  QString description;
  bool operator==(const BranchFields&) const = default;
};

// A new branch with these fields.
struct CreateBranch : BranchFields {
  bool operator==(const CreateBranch&) const = default;
};

// The same fields for the branch with `id`.
struct EditBranch : BranchFields {
  qint64 id = 0;
  bool operator==(const EditBranch&) const = default;
};

struct DeleteBranch {
  qint64 id = 0;
  bool operator==(const DeleteBranch&) const = default;
};

using BranchDetailEvent = std::variant<FetchMetadata, CreateBranch, EditBranch, DeleteBranch>;

// Diagnostics text such as "BranchDetailEvent.fetchMetadata()".
QString toString(const BranchDetailEvent& event);

}  // namespace velto
