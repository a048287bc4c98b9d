#pragma once

namespace velto {

class ClockTimer;

// A clock that goes away while coroutines sleep on its timers (a test clock at the end of a test)
// parks them: their timers never fire, so they are never resumed, and their frames stay reachable
// until the process ends instead of leaking (see parkForever in core/utils/detach.h).
void parkSleeperOf(ClockTimer* timer);

}  // namespace velto
