#pragma once

#include "enums/app_permission.h"

namespace velto {

class BlocBase;

// What a control behind a permission asks of whoever holds the user's rights: whether a permission
// is granted now, and the state holder whose stateChanged says the answer may have changed. The
// kit's PermissionGate is given one of these and never names the holder itself.
class PermissionSource {
 public:
  virtual bool grants(AppPermission permission) const = 0;
  virtual BlocBase& permissionChanges() = 0;

 protected:
  ~PermissionSource() = default;
};

}  // namespace velto
