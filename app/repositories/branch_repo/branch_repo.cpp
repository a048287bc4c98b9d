/*
 * Lists, creates, edits and deletes branches over GraphQL, uploads a file, and passes the branch
 * selection, cached branch and POS mode through to local storage. Failures are treated in three
 * ways: getBranches falls back to the cached branch, getBranchTypes returns an empty list, and the
 * other calls let the exception reach the caller. The fallback works only if saveCachedBranch has
 * stored a branch earlier. Nothing is held in memory between calls, and changing a branch on the
 * server does not update the stored copies.
 */
#include "repositories/branch_repo/branch_repo.h"

#include "core/json/json_fields.h"
#include "core/logging/log_categories.h"
#include "core/network/graphql_service.h"
#include "core/services/storage_service.h"
#include "repositories/graphql_answer.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velto {

const QString BranchRepo::kGetBranchesDocument = QStringLiteral(R"(query GetBranches($input: getBranchInput!) {
  getBranches(input: $input) {
    id
    name
    userId
    branchTypeId
    countryId
    address
    description
    phone
    latitude
    longitude
    logo
    createdAt
    updatedAt
  }
})");

const QString BranchRepo::kGetBranchTypesDocument = QStringLiteral(R"(query GetBranchTypes {
  branch {
    types {
      id
      shortName
      name
      shortDescription
      description
      className
    }
  }
})");

// "settings" occurs twice, as the root field and as the list inside it, so getSettings unwraps two
// levels.
const QString BranchRepo::kSettingsDocument = QStringLiteral(R"(query Settings {
  settings {
    settings {
      id
      name
      isoCode
      currencies {
        id
        name
        isoCode
        symbol
      }
      countryCallingCodes {
        id
        callingCode
      }
    }
  }
})");

const QString BranchRepo::kCreateBranchDocument = QStringLiteral(R"(mutation CreateBranch($input: CreateBranchInput!) {
  createBranch(input: $input) {
    id
    message
  }
})");

// The variable names here, such as editBranchId, must match the keys the method puts in its
// variables; the argument on the field is still called id.
const QString BranchRepo::kEditBranchDocument =
    QStringLiteral(R"(mutation EditBranch($editBranchId: Int!, $input: EditBranchInput!) {
  editBranch(id: $editBranchId, input: $input) {
    message
    id
  }
})");

const QString BranchRepo::kDeleteBranchDocument = QStringLiteral(R"(mutation DeleteBranch($deleteBranchId: Int!) {
  deleteBranch(id: $deleteBranchId) {
    id
    message
  }
})");

const QString BranchRepo::kUploadFileDocument = QStringLiteral(R"(mutation UploadFile($file: Upload!) {
  uploadFile(file: $file) {
    url
  }
})");

namespace {
// Ties each answer key to the member it fills. A new member of CreateBranchResult needs an entry
// here and a field in kCreateBranchDocument.
const auto kCreateBranchFields = std::make_tuple(json::optional("id", &CreateBranchResult::id),
                                                 json::optional("message", &CreateBranchResult::message));
}  // namespace

// Asks once, with perPage 100, and requests no further page.
QCoro::Task<QList<BranchModel>> BranchRepo::getBranches() {
  std::exception_ptr failure;
  try {
    const QJsonObject variables{{QStringLiteral("input"), QJsonObject{{QStringLiteral("perPage"), 100}}}};
    const std::optional<QJsonObject> data = co_await m_graphql.query(kGetBranchesDocument, variables);
    co_return answerList<BranchModel>(data, QStringLiteral("getBranches"));
  } catch (const std::exception&) {
    // C++ does not allow co_await inside a catch handler, so the failure is kept and the storage
    // lookup runs after the block. An answer that can't be read takes this path too, not just a
    // failed request.
    failure = std::current_exception();
  }
  co_return co_await cachedBranchOr(failure);
}

// Returns a list holding just the one cached branch, so a caller may see one entry where the
// server would list several. failure must not be null, as std::rethrow_exception requires. If the
// storage read itself throws, that error replaces the original one.
QCoro::Task<QList<BranchModel>> BranchRepo::cachedBranchOr(std::exception_ptr failure) {
  const std::optional<QString> cached = co_await m_storage.getCachedBranch();
  if (!cached) {
    // With nothing cached, the caller gets the error of the original request.
    std::rethrow_exception(failure);
  }
  qCInfo(lcBranch) << "Branches unavailable; using the cached branch";
  co_return QList<BranchModel>{
      BranchModel::fromJson(json::parseObject(cached->toUtf8(), QStringLiteral("The cached branch")))};
}

// A failure is logged and becomes an empty list, so callers can't tell it from a server that has
// no types.
QCoro::Task<QList<BranchTypeModel>> BranchRepo::getBranchTypes() {
  try {
    const std::optional<QJsonObject> data = co_await m_graphql.query(kGetBranchTypesDocument);
    const QJsonValue branch = answerField(data, QStringLiteral("branch"));
    // toObject() on a null or missing value gives an empty object, so this lookup yields an
    // undefined value and does not fail by itself.
    co_return json::readList<BranchTypeModel>(branch.toObject().value(QStringLiteral("types")),
                                              QStringLiteral("branch.types"));
  } catch (const std::exception& error) {
    qCInfo(lcBranch) << "Branch types unavailable:" << error.what();
  }
  co_return QList<BranchTypeModel>{};
}

// Unlike getBranchTypes, this catches nothing.
QCoro::Task<QList<BranchSettingsModel>> BranchRepo::getSettings() {
  const std::optional<QJsonObject> data = co_await m_graphql.query(kSettingsDocument);
  const QJsonValue settings = answerField(data, QStringLiteral("settings"));
  co_return json::readList<BranchSettingsModel>(settings.toObject().value(QStringLiteral("settings")),
                                                QStringLiteral("settings.settings"));
}

// Shared by create and edit, so a change here affects both. Name, address and phone are sent even
// when empty.
QJsonObject BranchRepo::branchInput(const QString& name, qint64 branchTypeId, qint64 countryId, const QString& address,
                                    const QString& phone, const QString& description,
                                    const std::optional<QString>& logo) {
  QJsonObject input{
      {QStringLiteral("name"), name},
      {QStringLiteral("branchTypeId"), static_cast<double>(branchTypeId)},
      {QStringLiteral("countryId"), static_cast<double>(countryId)},
      {QStringLiteral("address"), address},
      {QStringLiteral("phone"), phone},
  };
  // The trim only decides whether to send: "   " is left out, while " Main " goes out with its
  // blanks.
  if (!description.trimmed().isEmpty()) {
    input.insert(QStringLiteral("description"), description);
  }
  // An absent logo leaves the key out; a present but empty one is sent as "".
  if (logo) {
    input.insert(QStringLiteral("logo"), *logo);
  }
  return input;
}

QCoro::Task<CreateBranchResult> BranchRepo::createBranch(QString name, qint64 branchTypeId, qint64 countryId,
                                                         QString address, QString phone, QString description,
                                                         std::optional<QString> logo) {
  const QJsonObject variables{
      {QStringLiteral("input"), branchInput(name, branchTypeId, countryId, address, phone, description, logo)}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kCreateBranchDocument, variables);
  // A null answer becomes an empty object here, so readRecord is what decides how missing fields
  // are treated.
  const QJsonObject created = answerField(data, QStringLiteral("createBranch")).toObject();
  co_return json::readRecord<CreateBranchResult>("createBranch", created, kCreateBranchFields);
}

// Returns the server's object as it came. A null answer gives an empty object and not an error, so
// callers have to look for the keys they need.
QCoro::Task<QJsonObject> BranchRepo::editBranch(qint64 id, QString name, qint64 branchTypeId, qint64 countryId,
                                                QString address, QString phone, QString description,
                                                std::optional<QString> logo) {
  const QJsonObject variables{
      {QStringLiteral("editBranchId"), static_cast<double>(id)},
      {QStringLiteral("input"), branchInput(name, branchTypeId, countryId, address, phone, description, logo)},
  };
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kEditBranchDocument, variables);
  co_return answerField(data, QStringLiteral("editBranch")).toObject();
}

// Only the server is told. A stored selection or cached copy of this branch remains until
// clearSelectedBranchId or another save changes it.
QCoro::Task<QJsonObject> BranchRepo::deleteBranch(qint64 id) {
  const QJsonObject variables{{QStringLiteral("deleteBranchId"), static_cast<double>(id)}};
  const std::optional<QJsonObject> data = co_await m_graphql.mutate(kDeleteBranchDocument, variables);
  co_return answerField(data, QStringLiteral("deleteBranch")).toObject();
}

QCoro::Task<std::optional<QString>> BranchRepo::uploadFile(QString localPath) {
  const QString mimeType = QStringLiteral("image/jpeg");
  const QString servicePath = QStringLiteral("user-service/");
  // Path of the value the uploaded file stands for. It has to agree with the "file" key below and
  // with $file in the document; in a GraphQL multipart request that variable is sent as null and
  // the file part takes its place.
  const QString filePlace = QStringLiteral("variables.file");
  const QJsonObject variables{{QStringLiteral("file"), QJsonValue()}};
  const QJsonObject answer =
      co_await m_graphql.uploadMultipart(localPath, mimeType, kUploadFileDocument, servicePath, filePlace, variables);
  // The upload returns the whole response, so "data" is unwrapped here, which the other calls
  // don't do. A level that is missing turns into an empty object, and the chain ends in an
  // undefined value.
  const QJsonValue url = answer.value(QStringLiteral("data"))
                             .toObject()
                             .value(QStringLiteral("uploadFile"))
                             .toObject()
                             .value(QStringLiteral("url"));
  // A missing or null url therefore gives none; an empty string would still be returned as a url.
  if (!url.isString()) {
    co_return std::nullopt;
  }
  co_return url.toString();
}

QCoro::Task<std::optional<qint64>> BranchRepo::getSelectedBranchId() {
  co_return co_await m_storage.getSelectedBranch();
}

QCoro::Task<> BranchRepo::saveSelectedBranchId(qint64 id) { co_await m_storage.saveSelectedBranch(id); }

QCoro::Task<> BranchRepo::clearSelectedBranchId() { co_await m_storage.clearSelectedBranch(); }

// Writes the compact JSON text that cachedBranchOr parses back, so BranchModel's toJson and
// fromJson have to stay in step.
QCoro::Task<> BranchRepo::saveCachedBranch(BranchModel branch) {
  co_await m_storage.saveCachedBranch(QString::fromUtf8(QJsonDocument(branch.toJson()).toJson(QJsonDocument::Compact)));
}

QCoro::Task<bool> BranchRepo::isPosModeActive() { co_return co_await m_storage.isPosModeActive(); }

}  // namespace velto
