/*
 * Makes creation keys by delegating to the version-7 UUID generator.
 */
#include "core/utils/creation_key.h"

#include "core/utils/uuid_util.h"

namespace velto {

QString CreationKey::make() { return UuidUtil::generateV7(); }

}  // namespace velto
