#pragma once

#include "blocs/marker_states.h"
#include "core/bloc/bloc_text.h"

#include <QString>
#include <QUuid>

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

}  // namespace velto
