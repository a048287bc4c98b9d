/*
 * Creates, edits and deletes a branch and loads the types and countries its form offers. Each
 * handler remembers the lists of the present state, emits loading with them, awaits the repository
 * and emits the outcome. Success and error carry no lists, so they are followed at once by an
 * initial state that gives the form its lists back; a successful metadata load goes straight to
 * that initial state with the new ones. Creation and editing share saveBranch.
 */
#include "blocs/branch_detail_bloc/branch_detail_bloc.h"

#include "blocs/marker_states.h"
#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"

#include "core/utils/error_handler.h"
#include "repositories/branch_repo/branch_repo.h"

#include <stdexcept>

namespace velto {

namespace {

// The quotes keep a present text "null" apart from an absent one.
QString optionalText(const std::optional<QString>& value) {
  return value ? QStringLiteral("\"%1\"").arg(*value) : QStringLiteral("null");
}

// The lists the form keeps while the work runs: those of an initial or loading state.
struct HeldLists {
  QList<BranchTypeModel> types;
  QList<BranchSettingsModel> countries;
};

// Must be called before loading or an outcome is emitted: for a success or error state both lists
// come back empty.
HeldLists heldLists(const BranchDetailState& state) { return {heldBranchTypes(state), heldCountries(state)}; }

// A creation or an edit counts as done when the answer names the branch, or, without an id,
// when its message says so.
bool answeredSuccess(const std::optional<qint64>& id, const std::optional<QString>& message) {
  // Without an id, "Branch updated successfully" counts as done, while "Saved" or no message at
  // all does not. The case of the message does not matter.
  return id.has_value() || (message && message->toLower().contains(QLatin1String("success")));
}

// A missing key or a value that is not a string gives none; an empty string is still a value.
std::optional<QString> textOf(const QJsonObject& answer, const QString& key) {
  const QJsonValue value = answer.value(key);
  return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<qint64> idOf(const QJsonObject& answer) {
  const QJsonValue value = answer.value(QStringLiteral("id"));
  return json::wholeNumber<qint64>(value);
}

// Raised when a picked logo was uploaded but the server gave no address for it.
class LogoUploadError : public std::runtime_error {
 public:
  // A type of its own lets saveBranch tell this case from other failures and show its own message.
  LogoUploadError() : std::runtime_error("the logo upload answered no address") {}
};

}  // namespace

QString toString(const BranchDetailEvent& event) {
  return familyText(event, [](const auto& e) -> QString {
    using E = std::decay_t<decltype(e)>;
    if constexpr (std::is_same_v<E, DeleteBranch>) {
      return QStringLiteral("BranchDetailEvent.deleteBranch(id: %1)").arg(e.id);
    } else {
      // Names, addresses and phones are the business's data: ids and flags only.
      QString text = std::is_same_v<E, CreateBranch> ? QStringLiteral("BranchDetailEvent.createBranch(")
                                                     : QStringLiteral("BranchDetailEvent.editBranch(");
      // Only an edit has an id, so this must be decided at compile time: CreateBranch would not
      // compile here.
      if constexpr (std::is_same_v<E, EditBranch>) {
        text += QStringLiteral("id: %1, ").arg(e.id);
      }
      // The local path is given only as "set" or "null", since a path can reveal names from the
      // user's machine.
      return text + QStringLiteral("branchTypeId: %1, countryId: %2, logo: %3, localLogoPath: %4)")
                        .arg(e.branchTypeId)
                        .arg(e.countryId)
                        .arg(optionalText(e.logo), e.localLogoPath ? QStringLiteral("set") : QStringLiteral("null"));
    }
  });
}

// Only the initial and loading states hold lists; any other state gives an empty one.
QList<BranchTypeModel> heldBranchTypes(const BranchDetailState& state) {
  if (const auto* initial = std::get_if<BranchDetailInitial>(&state)) {
    return initial->branchTypes;
  }
  if (const auto* loading = std::get_if<BranchDetailLoading>(&state)) {
    return loading->branchTypes;
  }
  return {};
}

QList<BranchSettingsModel> heldCountries(const BranchDetailState& state) {
  if (const auto* initial = std::get_if<BranchDetailInitial>(&state)) {
    return initial->settings;
  }
  if (const auto* loading = std::get_if<BranchDetailLoading>(&state)) {
    return loading->settings;
  }
  return {};
}

QString toString(const BranchDetailState& state) {
  return familyText(state, [](const auto& s) -> QString {
    using S = std::decay_t<decltype(s)>;
    if constexpr (std::is_same_v<S, BranchDetailInitial>) {
      return QStringLiteral("BranchDetailState.initial(branchTypes: %1, settings: %2)")
          .arg(s.branchTypes.size())
          .arg(s.settings.size());
    } else if constexpr (std::is_same_v<S, BranchDetailLoading>) {
      return QStringLiteral("BranchDetailState.loading(branchTypes: %1, settings: %2)")
          .arg(s.branchTypes.size())
          .arg(s.settings.size());
    } else {
      return QStringLiteral("BranchDetailState.error(error: %1)").arg(s.error);
    }
  });
}

BranchDetailBloc::BranchDetailBloc(BranchRepo& repo, QObject* parent)
    : Bloc(BranchDetailInitial{}, parent), m_repo(repo) {
  on<FetchMetadata>(&BranchDetailBloc::onFetchMetadata);
  on<CreateBranch>(&BranchDetailBloc::onCreateBranch);
  on<EditBranch>(&BranchDetailBloc::onEditBranch);
  on<DeleteBranch>(&BranchDetailBloc::onDeleteBranch);
}

// Fetches types and countries one after the other and publishes them only when both have arrived.
// If either fails, the error is followed by the lists held before.
QCoro::Task<> BranchDetailBloc::onFetchMetadata(FetchMetadata) {
  const AwaitGuard guard = m_awaits.guard();
  const HeldLists held = heldLists(state());
  emit(BranchDetailLoading{held.types, held.countries});
  try {
    const QList<BranchTypeModel> types = co_await m_repo.getBranchTypes();
    if (!guard) {
      co_return;
    }
    const QList<BranchSettingsModel> countries = co_await m_repo.getSettings();
    if (!guard) {
      co_return;
    }
    emit(BranchDetailInitial{types, countries});
    // Returning here skips the last emit, which would put the old lists back over the new ones.
    co_return;
  } catch (const std::exception& error) {
    if (!guard) {
      co_return;
    }
    emit(BranchDetailError{ErrorHandler::formatError(error)});
  }
  emit(BranchDetailInitial{held.types, held.countries});
}

// No id marks the save as a creation.
QCoro::Task<> BranchDetailBloc::onCreateBranch(CreateBranch event) {
  co_await saveBranch(std::move(event), std::nullopt);
}

QCoro::Task<> BranchDetailBloc::onEditBranch(EditBranch event) {
  // Read before the event is moved from; within the call itself the order of the two arguments is
  // not fixed.
  const qint64 id = event.id;
  co_await saveBranch(std::move(event), id);
}

// Uploads a picked logo, saves the branch with an edit or a creation call, and judges both answers
// by the same rule. The id decides which call is made and which default messages apply.
QCoro::Task<> BranchDetailBloc::saveBranch(BranchFields fields, std::optional<qint64> id) {
  const AwaitGuard guard = m_awaits.guard();
  const HeldLists held = heldLists(state());
  emit(BranchDetailLoading{held.types, held.countries});
  try {
    std::optional<QString> logo = fields.logo;
    // The upload comes first because the save needs the address it returns. A picked file takes
    // precedence over fields.logo; without one, fields.logo is sent as it is.
    if (fields.localLogoPath) {
      logo = co_await m_repo.uploadFile(*fields.localLogoPath);
      if (!guard) {
        co_return;
      }
      if (!logo) {
        throw LogoUploadError();
      }
    }
    std::optional<qint64> answeredId;
    std::optional<QString> message;
    // An edit answers with raw JSON and a creation with a typed result; both are reduced to an id
    // and a message for the check below.
    if (id) {
      const QJsonObject answer = co_await m_repo.editBranch(*id, fields.name, fields.branchTypeId, fields.countryId,
                                                            fields.address, fields.phone, fields.description, logo);
      answeredId = idOf(answer);
      message = textOf(answer, QStringLiteral("message"));
    } else {
      const CreateBranchResult answer = co_await m_repo.createBranch(
          fields.name, fields.branchTypeId, fields.countryId, fields.address, fields.phone, fields.description, logo);
      answeredId = answer.id;
      message = answer.message;
    }
    if (!guard) {
      co_return;
    }
    if (answeredSuccess(answeredId, message)) {
      // The server's own message wins. An answer with id 7 and no message shows kUpdated after an
      // edit and kCreated after a creation.
      emit(BranchDetailSuccess{message.value_or(id ? kUpdated : kCreated)});
    } else {
      emit(BranchDetailError{message.value_or(id ? kUpdateFailed : kCreateFailed)});
    }
  } catch (const LogoUploadError&) {
    // An exception can also arrive after the owner has gone, so the guard is checked here too
    // before anything is emitted.
    if (!guard) {
      co_return;
    }
    if (id) {
      qCWarning(lcBranch) << "The logo upload of branch" << *id << "answered no address";
    } else {
      qCWarning(lcBranch) << "The logo upload of a new branch answered no address";
    }
    emit(BranchDetailError{kLogoUploadFailed});
  } catch (const std::exception& error) {
    if (!guard) {
      co_return;
    }
    emit(BranchDetailError{ErrorHandler::formatError(error)});
  }
  // Reached after success and failure alike. No await lies between the last guard check and this
  // line, so the bloc still exists here.
  emit(BranchDetailInitial{held.types, held.countries});
}

// Deletes by id and asks for a confirmation in the answer before reporting success.
QCoro::Task<> BranchDetailBloc::onDeleteBranch(DeleteBranch event) {
  const AwaitGuard guard = m_awaits.guard();
  const HeldLists held = heldLists(state());
  emit(BranchDetailLoading{held.types, held.countries});
  try {
    const QJsonObject answer = co_await m_repo.deleteBranch(event.id);
    if (!guard) {
      co_return;
    }
    // An answer that confirms nothing (no id, no message) does not show that the branch is gone.
    const std::optional<QString> message = textOf(answer, QStringLiteral("message"));
    // Either an id or a text message is enough: {"id": 7} gives success with kDeleted, while an
    // empty object gives the error. Unlike after a save, the wording of the message is not
    // examined.
    if (answer.isEmpty() || (!idOf(answer) && !message)) {
      qCWarning(lcBranch) << "The deletion of branch" << event.id << "was answered without a confirmation";
      emit(BranchDetailError{kDeleteFailed});
    } else {
      emit(BranchDetailSuccess{message.value_or(kDeleted)});
    }
  } catch (const std::exception& error) {
    if (!guard) {
      co_return;
    }
    emit(BranchDetailError{ErrorHandler::formatError(error)});
  }
  // Hands the form its lists back after either outcome, as saveBranch does.
  emit(BranchDetailInitial{held.types, held.countries});
}

}  // namespace velto
