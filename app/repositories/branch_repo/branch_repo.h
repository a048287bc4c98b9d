#pragma once

#include "models/branch_model/branch_model.h"

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

class GraphQLService;
class StorageService;

// The result of a branch creation: both values null when the server answered without one.
struct CreateBranchResult {
  std::optional<qint64> id;
  std::optional<QString> message;
  bool operator==(const CreateBranchResult&) const = default;
};

// The business's branches on the main endpoint, the branch logo upload, and the current branch
// kept in two preferences: its id and a JSON copy of the whole branch.
class BranchRepo {
 public:
  static const QString kGetBranchesDocument;
  static const QString kGetBranchTypesDocument;
  static const QString kSettingsDocument;
  static const QString kCreateBranchDocument;
  static const QString kEditBranchDocument;
  static const QString kDeleteBranchDocument;
  static const QString kUploadFileDocument;

  BranchRepo(GraphQLService& graphql, StorageService& storage) : m_graphql(graphql), m_storage(storage) {}
  virtual ~BranchRepo() = default;

  // The first page (100) of the user's branches. When the request fails and a branch is cached,
  // a one-branch list of the cached branch; with nothing cached the request's failure.
  virtual QCoro::Task<QList<BranchModel>> getBranches();
  // Never fails: any failure gives an empty list.
  virtual QCoro::Task<QList<BranchTypeModel>> getBranchTypes();
  virtual QCoro::Task<QList<BranchSettingsModel>> getSettings();
  virtual QCoro::Task<CreateBranchResult> createBranch(QString name, qint64 branchTypeId, qint64 countryId,
                                                       QString address, QString phone, QString description,
                                                       std::optional<QString> logo);
  virtual QCoro::Task<QJsonObject> editBranch(qint64 id, QString name, qint64 branchTypeId, qint64 countryId,
                                              QString address, QString phone, QString description,
                                              std::optional<QString> logo);
  virtual QCoro::Task<QJsonObject> deleteBranch(qint64 id);
  // The address of the uploaded image, or none.
  virtual QCoro::Task<std::optional<QString>> uploadFile(QString localPath);

  virtual QCoro::Task<std::optional<qint64>> getSelectedBranchId();
  virtual QCoro::Task<> saveSelectedBranchId(qint64 id);
  virtual QCoro::Task<> clearSelectedBranchId();
  virtual QCoro::Task<> saveCachedBranch(BranchModel branch);
  virtual QCoro::Task<bool> isPosModeActive();

  // The input object of a creation or an edit, in the server's field order.
  static QJsonObject branchInput(const QString& name, qint64 branchTypeId, qint64 countryId, const QString& address,
                                 const QString& phone, const QString& description, const std::optional<QString>& logo);

 private:
  QCoro::Task<QList<BranchModel>> cachedBranchOr(std::exception_ptr failure);

  GraphQLService& m_graphql;
  StorageService& m_storage;
};

}  // namespace velto
