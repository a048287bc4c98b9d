/*
 * Holds the requests the sign-up and verification pages can send, as plain values compared field
 * by field.
 */
#pragma once

#include <QString>

#include <variant>

namespace velto {

struct SignupButtonPressed {
  QString firstName;
  QString lastName;
  QString email;
  QString password;
  QString confirmPassword;
  bool operator==(const SignupButtonPressed&) const = default;
};

struct VerifyEmailPressed {
  qint64 id = 0;
  // Kept as typed; SignupBloc::parseOtp converts it, and text that is not an integer ends in a
  // failure without a request.
  QString otp;
  bool operator==(const VerifyEmailPressed&) const = default;
};

struct ResendVerificationPressed {
  qint64 id = 0;
  bool operator==(const ResendVerificationPressed&) const = default;
};

using SignupEvent = std::variant<SignupButtonPressed, VerifyEmailPressed, ResendVerificationPressed>;

// "SignupEvent.verifyEmailPressed(id: 7, otp: ***)"; passwords and codes are never printed.
QString toString(const SignupEvent& event);

}  // namespace velto
