/*
 * Loads the user's branches, settles which one is current and stores that choice through the
 * repository. Handlers can overlap at their awaits, and two things keep them consistent:
 * m_selections tells a running fetch that a branch was chosen meanwhile, and renewing the await
 * scope on a reset makes earlier handlers stop at their next guard check. The query methods keep
 * nothing of their own and read only the present state.
 */
#include "blocs/branch_bloc/branch_bloc.h"

#include "blocs/marker_states.h"
#include "core/logging/log_categories.h"
#include "core/utils/clock.h"
#include "core/utils/error_handler.h"
#include "repositories/branch_repo/branch_repo.h"

namespace velto {

// The list appears as a count, for example "BranchState.loaded(branches: 2, selectedBranch: null,
// isRefreshing: false)". The lambda covers only the loaded and error states; familyText deals with
// the markers.
QString toString(const BranchState& state) {
  return familyText(state, [](const auto& s) -> QString {
    using S = std::decay_t<decltype(s)>;
    if constexpr (std::is_same_v<S, BranchLoaded>) {
      return QStringLiteral("BranchState.loaded(branches: %1, selectedBranch: %2, isRefreshing: %3)")
          .arg(s.branches.size())
          .arg(s.selectedBranch ? s.selectedBranch->toString() : QStringLiteral("null"))
          .arg(s.isRefreshing ? QStringLiteral("true") : QStringLiteral("false"));
    } else {
      return QStringLiteral("BranchState.error(error: %1)").arg(s.error);
    }
  });
}

BranchBloc::BranchBloc(BranchRepo& repo, QObject* parent) : Bloc(BranchInitial{}, parent), m_repo(repo) {
  on<FetchBranches>(&BranchBloc::onFetchBranches);
  on<SelectBranch>(&BranchBloc::onSelectBranch);
  on<ResetBranches>(&BranchBloc::onResetBranches);
}

// A refresh keeps the loaded state, so the current branch stays available during it; in the
// initial, loading and error states there is none.
std::optional<BranchModel> BranchBloc::currentBranch() const {
  if (const auto* loaded = std::get_if<BranchLoaded>(&state())) {
    return loaded->selectedBranch;
  }
  return std::nullopt;
}

std::optional<qint64> BranchBloc::selectedBranchId() const {
  const std::optional<BranchModel> branch = currentBranch();
  return branch ? std::optional<qint64>(branch->id) : std::nullopt;
}

// Looks up the branch's type by id among the loaded types. Whatever is missing on the way (state,
// selection, type id, type, short name) gives false.
bool BranchBloc::isMart() const {
  const auto* loaded = std::get_if<BranchLoaded>(&state());
  if (!loaded || !loaded->selectedBranch || !loaded->selectedBranch->branchTypeId) {
    return false;
  }
  for (const BranchTypeModel& type : loaded->branchTypes) {
    if (type.id == *loaded->selectedBranch->branchTypeId) {
      // The whole name is compared without regard to case: "Mart" counts, "Minimart" does not.
      return type.shortName && type.shortName->toUpper() == QLatin1String("MART");
    }
  }
  return false;
}

QCoro::Task<> BranchBloc::onFetchBranches(FetchBranches) {
  const AwaitGuard guard = m_awaits.guard();
  // Compared again before the result is emitted, to notice a selection made during the awaits.
  const quint64 selections = m_selections;
  // A copy, because emitting replaces the bloc's state; `held` points into this copy and so stays
  // valid across every await below.
  const BranchState start = state();
  const auto* held = std::get_if<BranchLoaded>(&start);
  try {
    // A refresh keeps the lists visible and only sets the flag. A first load, or one after an
    // error, shows loading and waits 300 ms before asking.
    if (held) {
      emit(held->copyWithRefreshing(true));
    } else {
      emit(BranchLoading{});
      co_await Clock::current().sleep(std::chrono::milliseconds(300));
      if (!guard) {
        co_return;
      }
    }
    const QList<BranchModel> branches = co_await m_repo.getBranches();
    if (!guard) {
      co_return;
    }
    const std::optional<qint64> storedId = co_await m_repo.getSelectedBranchId();
    if (!guard) {
      co_return;
    }
    // Types and countries already held are reused, so a refresh asks again only for those that are
    // empty.
    QList<BranchTypeModel> types = held ? held->branchTypes : QList<BranchTypeModel>{};
    QList<BranchSettingsModel> countries = held ? held->settings : QList<BranchSettingsModel>{};
    if (types.isEmpty()) {
      types = co_await m_repo.getBranchTypes();
      if (!guard) {
        co_return;
      }
    }
    if (countries.isEmpty()) {
      // Countries are optional: a failure leaves them empty, and the next fetch tries again. A
      // failure to load the types ends the whole fetch in the error state.
      try {
        countries = co_await m_repo.getSettings();
      } catch (const std::exception& error) {
        qCInfo(lcBranch) << "Countries unavailable:" << error.what();
      }
      if (!guard) {
        co_return;
      }
    }

    std::optional<BranchModel> selected;
    // A single branch is chosen whatever id was stored, and becomes the stored one.
    if (branches.size() == 1) {
      selected = branches.first();
      co_await m_repo.saveSelectedBranchId(selected->id);
      if (!guard) {
        co_return;
      }
      co_await m_repo.saveCachedBranch(*selected);
      if (!guard) {
        co_return;
      }
    } else if (branches.size() > 1 && storedId) {
      // With several branches only the stored id decides: for branches 4 and 9, a stored 9 selects
      // 9, while a stored 5 selects none.
      for (const BranchModel& branch : branches) {
        if (branch.id == *storedId) {
          selected = branch;
          break;
        }
      }
      if (selected) {
        try {
          co_await m_repo.saveCachedBranch(*selected);
        } catch (const std::exception& error) {
          qCWarning(lcBranch) << "Could not store the current branch:" << error.what();
          // A branch that could not be cached is not made current, yet the list is still
          // published.
          selected.reset();
        }
        if (!guard) {
          co_return;
        }
      }
    }
    if (m_selections != selections) {
      // A branch chosen while this fetch ran stays chosen: the stored id read above predates it.
      if (const auto* now = std::get_if<BranchLoaded>(&state()); now && now->selectedBranch) {
        // The chosen branch is taken by id from the fresh list, so its data is up to date.
        for (const BranchModel& branch : branches) {
          if (branch.id == now->selectedBranch->id) {
            selected = branch;
            break;
          }
        }
      }
    }
    emit(BranchLoaded{branches, selected, types, countries, false});
  } catch (const std::exception& error) {
    if (guard) {
      emit(BranchError{ErrorHandler::formatError(error, kFetchFailed)});
    }
  }
}

// Stores the choice first and changes the state afterwards, so a failed save leaves the current
// branch as it was. Without a loaded state, or for an id not in the list, nothing happens.
QCoro::Task<> BranchBloc::onSelectBranch(SelectBranch event) {
  const AwaitGuard guard = m_awaits.guard();
  const auto* current = std::get_if<BranchLoaded>(&state());
  if (!current) {
    co_return;
  }
  // Copied because the state may be replaced during the awaits, which would leave `current`
  // dangling.
  const BranchLoaded loaded = *current;
  std::optional<BranchModel> found;
  for (const BranchModel& branch : loaded.branches) {
    if (branch.id == event.branchId) {
      found = branch;
      break;
    }
  }
  if (!found) {
    co_return;
  }
  try {
    co_await m_repo.saveSelectedBranchId(event.branchId);
    if (!guard) {
      co_return;
    }
    co_await m_repo.saveCachedBranch(*found);
    if (!guard) {
      co_return;
    }
  } catch (const std::exception& error) {
    qCWarning(lcBranch) << "Could not store the selected branch:" << error.what();
    co_return;
  }
  // No await stands between the count and the emit, so a fetch that sees the new count also finds
  // the new selection.
  ++m_selections;
  emit(BranchLoaded{loaded.branches, found, loaded.branchTypes, loaded.settings, false});
}

QCoro::Task<> BranchBloc::onResetBranches(ResetBranches event) {
  // A fetch still under way for the previous user must not bring their branches back, and a fetch
  // started after this one starts from nothing.
  m_awaits.renew();
  // Must be taken after the renewal; a guard from before it would already be void.
  const AwaitGuard guard = m_awaits.guard();
  emit(BranchInitial{});
  if (!event.forgetSelection) {
    co_return;
  }
  try {
    // In POS mode the stored branch id is kept. The state is already initial by now, so a failure
    // here is only logged.
    const bool posMode = co_await m_repo.isPosModeActive();
    if (!guard) {
      co_return;
    }
    if (!posMode) {
      co_await m_repo.clearSelectedBranchId();
    }
  } catch (const std::exception& error) {
    qCWarning(lcBranch) << "Could not forget the stored branch:" << error.what();
  }
}

}  // namespace velto
