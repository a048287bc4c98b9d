#pragma once

#include "blocs/marker_states.h"
#include "models/auth_model/auth_model.h"

#include <QString>

#include <variant>

namespace velto {

using SignupInitial = Marker<"SignupState.initial">;
using SignupLoading = Marker<"SignupState.loading">;

struct SignupFailure {
  QString error;
  bool operator==(const SignupFailure&) const = default;
};

struct SignupSuccess {
  AuthModel authModel;
  bool operator==(const SignupSuccess&) const = default;
};

struct VerificationSuccess {
  AuthModel authModel;
  QString message;
  bool operator==(const VerificationSuccess&) const = default;
};

// A new code was sent. The empty text stands for a time the answer did not give.
struct SignupResendSuccess {
  qint64 id = 0;
  QString expiresAt;
  QString resendAvailableAt;
  bool operator==(const SignupResendSuccess&) const = default;
};

using SignupState =
    std::variant<SignupInitial, SignupLoading, SignupFailure, SignupSuccess, VerificationSuccess, SignupResendSuccess>;

// "SignupState.initial()", "SignupState.failure(error: ...)".
QString toString(const SignupState& state);

}  // namespace velto
