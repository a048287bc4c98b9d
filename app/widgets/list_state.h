#pragma once

#include "widgets/list_page.h"
#include "widgets/silent_loading_bar.h"

#include <QList>
#include <QString>

#include <variant>

namespace velto::kit {

// Shows the state of a list's holder in `page`: its `Loading` state as the spinner, its `Loaded`
// state as the rows `makeRows` makes of it (the page's rowParent() their parent), its `Failure` as
// the failure's message after `failurePrefix`, anything else as the blank view. `bar` runs while a
// loaded list refreshes.
template <typename Loading, typename Loaded, typename Failure, typename State, typename MakeRows>
void showListState(ListPage* page, SilentLoadingBar* bar, const State& state, MakeRows makeRows,
                   const QString& failurePrefix = QString()) {
  const auto* loaded = std::get_if<Loaded>(&state);
  bar->setLoading(loaded && loaded->isRefreshing);
  if (std::holds_alternative<Loading>(state)) {
    page->showLoading();
  } else if (loaded) {
    const QList<QWidget*> rows = makeRows(*loaded);
    page->showRows(rows);
  } else if (const auto* failure = std::get_if<Failure>(&state)) {
    page->showFailure(failurePrefix + failure->message);
  } else {
    page->showBlank();
  }
}

}  // namespace velto::kit
