/*
 * Defines the category objects that the application's log statements name, giving each its text
 * name and the lowest level it prints by default.
 */
#include "core/logging/log_categories.h"

// Debug output is off unless asked for, per category, with QT_LOGGING_RULES (for example
// "velto.sync.debug=true"): a program run as it ships prints information, warnings and criticals.
namespace velto {

// The text name, not the C++ name, is what a logging rule matches, so lcDeployment is switched as
// "velto.config". The shared prefix lets "velto.*.debug=true" reach all of them at once. A rule
// for "velto.errors" does not cover "velto.errors.guard"; "velto.errors*.debug=true" covers both.
Q_LOGGING_CATEGORY(lcAuth, "velto.auth", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBranch, "velto.branch", QtInfoMsg)
Q_LOGGING_CATEGORY(lcConnectivity, "velto.connectivity", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDatabase, "velto.database", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDeployment, "velto.config", QtInfoMsg)
Q_LOGGING_CATEGORY(lcErrors, "velto.errors", QtInfoMsg)
Q_LOGGING_CATEGORY(lcGraphQL, "velto.graphql", QtInfoMsg)
Q_LOGGING_CATEGORY(lcGuards, "velto.errors.guard", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLanding, "velto.landing", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMainApp, "velto.main_app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNotification, "velto.notification", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOrders, "velto.orders", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPosSession, "velto.pos_session", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPrinter, "velto.printer", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRbac, "velto.rbac", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRemoteConfig, "velto.remote_config", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRouter, "velto.router", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSocket, "velto.socket", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStartup, "velto.startup", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStorage, "velto.storage", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSync, "velto.sync", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTelemetry, "velto.telemetry", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTheme, "velto.theme", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWidgets, "velto.widgets", QtInfoMsg)

}  // namespace velto
