#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

namespace velto {

class Providers;

// Opens web addresses in the desktop's browser through the platform's URL launcher channel
// ("velto/url_launcher"), so that screens and the kit use no channel of their own.
class UrlLauncher {
 public:
  enum class Check {
    None,       // hand the address over as it is
    CanLaunch,  // ask the platform first whether it can open the address; skip it without a word
  };

  // Opens `url` with the platform messenger of `providers`. Nothing happens when there is none or
  // the platform cannot open it; a failure of the channel is logged under `what`, never the
  // address. The messenger is looked up now; the opening goes on when the caller is gone.
  static QCoro::Task<> open(Providers& providers, QString url, Check check, QString what);
  // Opens `url` as it is and tells whether the platform opened it (an answer of nothing counts as
  // opened); a failure of the platform (also when there is no platform) reaches the caller, which
  // tells the user.
  static QCoro::Task<bool> launch(Providers& providers, QString url);
  // Whether a platform to open addresses with is there at all.
  static bool available(Providers& providers);
};

}  // namespace velto
