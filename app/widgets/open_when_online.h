#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <any>

namespace velto {

struct AppContext;

namespace kit {

// Opens `location` (with `extra`) over `screen` once the connectivity guard lets it: offline the
// guard's message shows instead, and nothing opens when the screen is gone or hidden by then.
QCoro::Task<> openWhenOnline(AppContext& context, QPointer<QWidget> screen, QString location, std::any extra = {});

}  // namespace kit
}  // namespace velto
