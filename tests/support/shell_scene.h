#pragma once

// The shell over hand-set state holders: the drawer beside pages that carry the app-bar actions,
// inside a router without redirect. Shared by the shell's and the accessibility suites.
#include "blocs/member_bloc/member_bloc.h"
#include "blocs/rbac_bloc/rbac_bloc.h"
#include "core/bloc/providers.h"
#include "core/services/remote_config_service.h"
#include "repositories/member_repo/member_repo.h"
#include "screens/profile/profile_photo_watch.h"
#include "shell/app_drawer.h"
#include "shell/app_screens.h"
#include "shell/router/app_router.h"
#include "support/shell_fixture.h"
#include "themes/app_theme.h"
#include "widgets/app_bar_actions.h"
#include "widgets/shell_sources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace velto::test {

class FakeBillingWatch : public BillingProfileWatch {
 public:
  Status status() const override { return current; }
  void fetchProfile(qint64 branchId) override { fetched << branchId; }
  void set(Status status) {
    current = status;
    Q_EMIT statusChanged();
  }
  Status current = Status::Initial;
  QList<qint64> fetched;
};

class FakeCount : public NotificationCountWatch {
 public:
  int unreadCount() const override { return count; }
  int count = 12;
};

// One branch, "Himalayan Java, Thamel" (id 5), of a restaurant or a mart; chosen unless `selected`
// is false.
inline BranchLoaded loadedBranches(bool mart, bool selected = true) {
  BranchTypeModel restaurant;
  restaurant.id = 1;
  restaurant.name = QStringLiteral("Restaurant");
  restaurant.shortName = QStringLiteral("RESTAURANT");
  BranchTypeModel shop;
  shop.id = 2;
  shop.name = QStringLiteral("Mart");
  shop.shortName = QStringLiteral("MART");
  BranchModel branch;
  branch.id = 5;
  branch.name = QStringLiteral("Himalayan Java, Thamel");
  branch.branchTypeId = mart ? 2 : 1;
  branch.description = QStringLiteral("Coffee house and bakery in the heart of Thamel");
  BranchLoaded loaded;
  loaded.branches = {branch};
  if (selected) {
    loaded.selectedBranch = branch;
  }
  loaded.branchTypes = {restaurant, shop};
  return loaded;
}

// The remote settings a test runs with, served from `text` for the scope's life.
struct RemoteSettingsScope {
  RemoteConfigService config;
  explicit RemoteSettingsScope(const QString& text) {
    config.applySettingsText(text);
    RemoteConfigService::setInstance(&config);
  }
  ~RemoteSettingsScope() { RemoteConfigService::setInstance(nullptr); }
  RemoteSettingsScope(const RemoteSettingsScope&) = delete;
  RemoteSettingsScope& operator=(const RemoteSettingsScope&) = delete;
};

// Destinations of the drawer whose screens are not built yet.
inline constexpr const char* kUnbuiltDrawerPaths[] = {"/bill-history", "/materialized-view"};

struct ShellScene {
  AuthDependencies deps;
  TestBranchBloc branchBloc{deps.branchRepo};
  MemberRepo memberRepo{deps.graphql};
  RbacBloc rbac{memberRepo, RbacService()};
  MemberBloc members{memberRepo};
  PosModeService posMode;
  FakeBillingWatch billing;
  FakeCount count;
  Providers providers;
  QWidget window;
  std::unique_ptr<AppRouter> router;

  // A plain page with a title and the app-bar actions, on the page colour.
  static ScreenFactory page(const QString& title) {
    return [title](AppContext& context, const RouteState&) {
      auto widget = std::make_unique<QWidget>();
      widget->setAutoFillBackground(true);
      QPalette palette = widget->palette();
      palette.setColor(QPalette::Window, QColor(0xF7, 0xF7, 0xFA));
      widget->setPalette(palette);
      auto* column = new QVBoxLayout(widget.get());
      auto* bar = new QHBoxLayout();
      auto* heading = new QLabel(title);
      heading->setFont(AppTheme::font(22, QFont::Bold));
      bar->addWidget(heading);
      bar->addStretch(1);
      bar->addWidget(new AppBarActions(context));
      column->addLayout(bar);
      column->addStretch(1);
      return widget;
    };
  }

  // "/orders" is a plain page standing for the order dashboard. `standInPages`: plain pages are
  // attached to the drawer's destinations that have no screen yet, so that the drawer offers them
  // and its sections can be driven.
  explicit ShellScene(bool standInPages = true) {
    providers.addValue<BranchBloc>(branchBloc);
    providers.addValue<RbacBloc>(rbac);
    providers.addValue<MemberBloc>(members);
    providers.addValue<PosModeService>(posMode);
    providers.addValue<BillingProfileWatch>(billing);
    providers.addValue<NotificationCountWatch>(count);
    providers.addValue<ProfileBloc>(deps.profileBloc);
    providers.add<ProfilePhotoWatch>(
        [](Providers& p) { return std::make_unique<ProfileBlocPhotoWatch>(p.read<ProfileBloc>()); });
    window.resize(1280, 720);
    window.setWindowTitle(QStringLiteral("Velto"));
    router = std::make_unique<AppRouter>(providers, window);
    registerAppScreens(*router);
    router->setScreen(QStringLiteral("/orders"), page(QStringLiteral("Orders")));
    if (standInPages) {
      for (const char* path : kUnbuiltDrawerPaths) {
        router->setScreen(QString::fromLatin1(path), page(QString::fromLatin1(path)));
      }
    }
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(router->view());
  }

  AppDrawer* drawer() const { return window.findChild<AppDrawer*>(); }
};

}  // namespace velto::test
