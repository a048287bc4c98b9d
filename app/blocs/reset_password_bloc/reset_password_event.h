#pragma once

#include <QString>
#include "blocs/marker_states.h"

#include <variant>

namespace velto {

struct SubmitEmail {
  QString email;
  bool operator==(const SubmitEmail&) const = default;
};

struct SubmitOTP {
  qint64 otp = 0;
  bool operator==(const SubmitOTP&) const = default;
};

struct ResendOTP {
  qint64 previousId = 0;
  bool operator==(const ResendOTP&) const = default;
};

struct SubmitNewPassword {
  QString newPassword;
  QString confirmPassword;
  bool operator==(const SubmitNewPassword&) const = default;
};

// The reset pages were left before the new password was set: the reset token goes.
using LeaveReset = Marker<"ResetPasswordEvent.leaveReset">;

using ResetPasswordEvent = std::variant<SubmitEmail, SubmitOTP, ResendOTP, SubmitNewPassword, LeaveReset>;

// "ResetPasswordEvent.submitOTP(otp: ***)"; passwords and codes are never printed.
QString toString(const ResetPasswordEvent& event);

}  // namespace velto
