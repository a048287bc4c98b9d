/*
 * Serves the permission lists and names from the EnumTraits entries, so values and texts are kept
 * in one place.
 */
#include "enums/app_permission.h"

#include <cstddef>

namespace velto {

namespace {

// Copies the value of each entry, keeping the order of the entries; N is deduced, so both
// enumerations share it.
template <typename E, std::size_t N>
std::array<E, N> appPermissionValues(const std::array<EnumEntry<E>, N>& entries) {
  std::array<E, N> values{};
  for (std::size_t i = 0; i < N; ++i) {
    values[i] = entries[i].value;
  }
  return values;
}

}  // namespace

const std::array<AppPermission, 21>& allAppPermissions() {
  // Built once, on the first call; callers get a reference that stays valid while the program
  // runs.
  static const std::array<AppPermission, 21> values = appPermissionValues(EnumTraits<AppPermission>::entries);
  return values;
}

const std::array<AppBillingPermission, 10>& allAppBillingPermissions() {
  static const std::array<AppBillingPermission, 10> values =
      appPermissionValues(EnumTraits<AppBillingPermission>::entries);
  return values;
}

QString permissionName(AppPermission permission) { return EnumCodec<AppPermission>::wireValue(permission); }

QString permissionName(AppBillingPermission permission) {
  return EnumCodec<AppBillingPermission>::wireValue(permission);
}

}  // namespace velto
