#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"

#include <QString>
#include <QUuid>

#include <variant>

namespace velto {

// A new name for one command that a screen sends (the `request` of a command event): the holder
// hands it back with the command's outcome, so that a screen takes the answer of its own command
// and of no other (a form left while its save was under way, and opened again, sends another).
inline QString newInventoryRequest() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The success of one command: the sentence for the user, the record's id and the `request` it
// answers. The text form is the confirmation's ("StockInState.success(message: …, id: 12)"); the
// request is an address, not news.
template <MarkerName Name>
struct CommandSuccess {
  QString message;
  qint64 id = 0;
  QString request{};

  bool operator==(const CommandSuccess&) const = default;
  QString toString() const { return textForm(Name.text, {{"message", message}, {"id", id}}); }
};

// The failure of one command (`request`, as above) or of a list's load (no request): the sentence
// for the user.
template <MarkerName Name>
struct CommandFailure {
  QString message;
  QString request{};

  bool operator==(const CommandFailure&) const = default;
  QString toString() const { return textForm(Name.text, {{"message", message}}); }
};

// Where the answer to the command `request` stands (for the screen that sent it, or a follower of
// it once the screen is gone).
struct SaveAnswer {
  enum class Kind { Waiting, Succeeded, Failed, Dropped };
  Kind kind = Kind::Waiting;
  QString message{};
};

// Where the command `request` stands in a holder's `state`: its `Success` or `Failure`, dropped when
// the holder is back in its first state (a reset), else still waiting (or another command's answer).
template <class Success, class Failure, class State>
SaveAnswer saveAnswerOf(const State& state, const QString& request) {
  if (const auto* success = std::get_if<Success>(&state); success && success->request == request) {
    return {SaveAnswer::Kind::Succeeded, success->message};
  }
  if (const auto* failure = std::get_if<Failure>(&state); failure && failure->request == request) {
    return {SaveAnswer::Kind::Failed, failure->message};
  }
  return {state.index() == 0 ? SaveAnswer::Kind::Dropped : SaveAnswer::Kind::Waiting};
}

}  // namespace velto
