#pragma once

// Every logging category of the application, declared once here and defined once in
// log_categories.cpp. Output is switched per subsystem with QT_LOGGING_RULES (for example
// "velto.sync.debug=true"). Log ids and counts only: never a token, password, device secret,
// credential, or a customer's name, phone or address.

#include <QLoggingCategory>

namespace velto {

Q_DECLARE_LOGGING_CATEGORY(lcAuth)          // velto.auth: sign-in, session, current user
Q_DECLARE_LOGGING_CATEGORY(lcBranch)        // velto.branch: branches and the current branch
Q_DECLARE_LOGGING_CATEGORY(lcConnectivity)  // velto.connectivity
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)      // velto.database: the local store
Q_DECLARE_LOGGING_CATEGORY(lcDeployment)    // velto.config: deployment settings
Q_DECLARE_LOGGING_CATEGORY(lcErrors)        // velto.errors: failures reported by detached work
Q_DECLARE_LOGGING_CATEGORY(lcGraphQL)       // velto.graphql: requests to the endpoints
Q_DECLARE_LOGGING_CATEGORY(lcGuards)        // velto.errors.guard: screens that failed to build
Q_DECLARE_LOGGING_CATEGORY(lcLanding)       // velto.landing
Q_DECLARE_LOGGING_CATEGORY(lcMainApp)       // velto.main_app
Q_DECLARE_LOGGING_CATEGORY(lcNotification)  // velto.notification: notifications and banners
Q_DECLARE_LOGGING_CATEGORY(lcOrders)        // velto.orders: orders and payments
Q_DECLARE_LOGGING_CATEGORY(lcPosSession)    // velto.pos_session
Q_DECLARE_LOGGING_CATEGORY(lcPrinter)       // velto.printer
Q_DECLARE_LOGGING_CATEGORY(lcRbac)          // velto.rbac: roles and permissions
Q_DECLARE_LOGGING_CATEGORY(lcRemoteConfig)  // velto.remote_config
Q_DECLARE_LOGGING_CATEGORY(lcRouter)        // velto.router
Q_DECLARE_LOGGING_CATEGORY(lcSocket)        // velto.socket: the GraphQL websocket
Q_DECLARE_LOGGING_CATEGORY(lcStartup)       // velto.startup
Q_DECLARE_LOGGING_CATEGORY(lcStorage)       // velto.storage: preferences and secure storage
Q_DECLARE_LOGGING_CATEGORY(lcSync)          // velto.sync: the offline queue
Q_DECLARE_LOGGING_CATEGORY(lcTelemetry)     // velto.telemetry
Q_DECLARE_LOGGING_CATEGORY(lcTheme)         // velto.theme
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)       // velto.widgets: misuse of the kit's widgets

}  // namespace velto
