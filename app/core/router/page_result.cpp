/*
 * Settles the one coroutine that awaits a page's result: finish resumes it, destruction parks it.
 */
#include "core/router/page_result.h"

#include "core/utils/detach.h"

namespace velto {

PageResult::~PageResult() {
  if (m_waiter) {
    parkForever(std::exchange(m_waiter, {}));
  }
}

void PageResult::finish() {
  m_finished = true;
  if (m_waiter) {
    // The handle is cleared before the resume, so code running in the resumed coroutine finds no
    // waiter left here.
    std::exchange(m_waiter, {}).resume();
  }
}

}  // namespace velto
