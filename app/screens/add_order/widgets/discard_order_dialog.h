#pragma once

#include "widgets/app_confirm_dialog.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace velto {

// "Discard this order?": Cancel answers false, Discard true; dismissing it gives no answer.
class DiscardOrderDialog {
 public:
  static inline const QString kTitle = QStringLiteral("Discard this order?");
  static inline const QString kMessage = QStringLiteral("If you go back now, this order will be lost.");

  static AppConfirmDialog::Options options();
  static QCoro::Task<std::optional<bool>> show(QWidget* context);
};

}  // namespace velto
