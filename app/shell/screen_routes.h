#pragma once

#include "core/router/app_context.h"
#include "core/router/route_state.h"
#include "shell/router/app_router.h"

#include <QString>

#include <memory>

namespace velto {

// The route `path` shows a new `Screen` made over the context alone.
template <typename Screen>
void setContextScreen(AppRouter& router, const QString& path) {
  router.setScreen(path, [](AppContext& context, const RouteState&) { return std::make_unique<Screen>(context); });
}

// The route `path` shows a new `Screen` made over the context and the route's argument, which must
// be an `Argument`.
template <typename Screen, typename Argument>
void setArgumentScreen(AppRouter& router, const QString& path) {
  router.setScreen(path, [](AppContext& context, const RouteState& state) {
    return std::make_unique<Screen>(context, state.argument<Argument>());
  });
}

}  // namespace velto
