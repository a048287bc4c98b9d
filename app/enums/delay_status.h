#pragma once

#include <QString>

namespace velto {

// How close an order is to its promised time. Computed, never stored or sent.
enum class DelayStatus { none, nearDelay, delayed };

inline QString enumText(DelayStatus status) {
  switch (status) {
    case DelayStatus::none:
      return QStringLiteral("DelayStatus.none");
    case DelayStatus::nearDelay:
      return QStringLiteral("DelayStatus.nearDelay");
    case DelayStatus::delayed:
      return QStringLiteral("DelayStatus.delayed");
  }
  return {};
}

}  // namespace velto
