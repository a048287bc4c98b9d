#include "core/main_helper/repository_provider.h"

#include "core/services/pos_mode_service.h"

namespace velto {

void appRepoProvider(Providers& providers, const InstanceProvider& instanceProvider) {
  providers.addValue<PosModeService>(instanceProvider.posModeService);
}

}  // namespace velto
