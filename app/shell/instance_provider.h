#pragma once

namespace velto {

class AppDatabase;
class ConnectivityService;
class GraphQLService;
class PosModeService;
class SocketService;
class StorageService;
class SyncService;

// The long-lived services that start-up creates and hands to the root view, which exposes them
// through the providers. The record owns nothing: every service lives until the process ends, and
// none of its references is ever empty.
struct InstanceProvider {
  StorageService& storageService;
  GraphQLService& graphQLService;
  SocketService& socketService;
  ConnectivityService& connectivityService;
  SyncService& syncService;
  AppDatabase& database;
  PosModeService& posModeService;
};

}  // namespace velto
