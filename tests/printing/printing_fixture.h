#pragma once

#include "core/bloc/providers.h"
#include "core/network/graphql_service.h"
#include "core/router/app_context.h"
#include "core/services/printer_storage_service.h"
#include "core/services/storage_service.h"
#include "engine/messenger.h"
#include "models/printer_model/printer_model.h"
#include "repositories/billing_repo/billing_repo.h"
#include "screens/printing/printing_context.h"
#include "shell/router/app_router.h"
#include "support/backend_launcher.h"
#include "support/fake_channel.h"
#include "support/fake_clock.h"
#include "support/fake_secure_store.h"

#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace velto::test {

// A network printer on a loopback address: takes every connection, answers the status request a
// job opens with (unless it is one that does not implement it: then the request is kept as any
// other byte and never answered), and keeps the jobs' bytes.
class FakePrinter {
 public:
  explicit FakePrinter(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0,
                       bool answersStatus = true);
  bool isListening() const { return m_server.isListening(); }
  quint16 port() const { return m_server.serverPort(); }
  QString address() const;
  // The printer as its connection test saved it (answering the status request or not).
  PrinterModel printer(const QString& name = QStringLiteral("Counter")) const;
  // Waits until `count` connections have closed.
  bool waitForClosed(int count, int limitMs = 10000) const;

  QByteArray received;
  QList<QByteArray> jobs;  // one per closed connection
  int connections = 0;
  int closed = 0;

 private:
  bool m_answersStatus = true;
  QTcpServer m_server;
};

// A loopback port that completes connections but never reads, with a small receive buffer.
class StalledPrinter {
 public:
  StalledPrinter();
  ~StalledPrinter();
  // A printer that answered its connection test and has stalled since.
  PrinterModel printer() const;
  quint16 port = 0;

 private:
  int m_fd = -1;
};

// The stand-in on loopback, the owner signed in, the preferences in a temporary folder, a fake
// clock, and a window that hosts screens and snackbars.
class PrintingFixture {
 public:
  bool setUp(QString* why);
  PrintingContext printing();
  AppContext& context() { return *m_context; }
  // Places a bill on the stand-in and returns it as the billing endpoint answers it.
  QJsonObject placeBill(const QJsonObject& fields);
  // How often an operation was sent for a bill.
  int sentFor(const QString& operation, qint64 billId);
  // Where pictures go: $VELTO_TEST_OUTPUT/printing (the worktree's test-output by default).
  static QString pictureFolder();

  FakeClock clock;
  std::unique_ptr<FakeClock::Scope> clockScope;
  BackendLauncher backend;
  engine::Messenger messenger;
  FakeSecureStore secure{&messenger};
  std::unique_ptr<FakeChannel> rawPrinterChannel;
  QStringList installedPrinters;
  QList<QByteArray> rawJobs;
  QTemporaryDir directory;
  std::unique_ptr<StorageService> storage;
  std::unique_ptr<GraphQLService> graphql;
  std::unique_ptr<BillingRepo> repo;
  std::unique_ptr<PrinterStorageService> printers;
  std::unique_ptr<Providers> providers;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<AppRouter> router;
  std::optional<QString> cachedBranch;

 private:
  std::unique_ptr<AppContext> m_context;
};

}  // namespace velto::test
