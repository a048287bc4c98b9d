#pragma once

#include "widgets/app_confirm_dialog.h"

#include <QString>

namespace velto::kit {

// The question asked before something is deleted: `title` over `message`, `icon` (the bin unless
// given) and a red "Delete" beside "Cancel".
AppConfirmDialog::Options deleteQuestion(const QString& title, const QString& message, AppIcon icon = AppIcon::Delete);

// The message of that question for a record with a name: "Are you sure you want to delete "<name>"?
// This action cannot be undone."
QString deleteNamedMessage(const QString& name);

}  // namespace velto::kit
