#include "core/logging/log_categories.h"

namespace velto {

Q_LOGGING_CATEGORY(lcAuth, "velto.auth")
Q_LOGGING_CATEGORY(lcBranch, "velto.branch")
Q_LOGGING_CATEGORY(lcConnectivity, "velto.connectivity")
Q_LOGGING_CATEGORY(lcDatabase, "velto.database")
Q_LOGGING_CATEGORY(lcDeployment, "velto.config")
Q_LOGGING_CATEGORY(lcErrors, "velto.errors")
Q_LOGGING_CATEGORY(lcGraphQL, "velto.graphql")
Q_LOGGING_CATEGORY(lcGuards, "velto.errors.guard")
Q_LOGGING_CATEGORY(lcLanding, "velto.landing")
Q_LOGGING_CATEGORY(lcMainApp, "velto.main_app")
Q_LOGGING_CATEGORY(lcNotification, "velto.notification")
Q_LOGGING_CATEGORY(lcOrders, "velto.orders")
Q_LOGGING_CATEGORY(lcPosSession, "velto.pos_session")
Q_LOGGING_CATEGORY(lcPrinter, "velto.printer")
Q_LOGGING_CATEGORY(lcRbac, "velto.rbac")
Q_LOGGING_CATEGORY(lcRemoteConfig, "velto.remote_config")
Q_LOGGING_CATEGORY(lcRouter, "velto.router")
Q_LOGGING_CATEGORY(lcSocket, "velto.socket")
Q_LOGGING_CATEGORY(lcStartup, "velto.startup")
Q_LOGGING_CATEGORY(lcStorage, "velto.storage")
Q_LOGGING_CATEGORY(lcSync, "velto.sync")
Q_LOGGING_CATEGORY(lcTelemetry, "velto.telemetry")
Q_LOGGING_CATEGORY(lcTheme, "velto.theme")
Q_LOGGING_CATEGORY(lcWidgets, "velto.widgets")

}  // namespace velto
