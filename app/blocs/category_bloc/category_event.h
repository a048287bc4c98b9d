/*
 * Carries the requests to the category holder as plain values that compare by content, gathered in
 * one variant whose alternative picks the handler.
 */
#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <variant>

namespace velto {

struct FetchCategories {
  qint64 branchId = 0;
  bool operator==(const FetchCategories&) const = default;
};
// Filters the kept list by name, locally.
struct SearchCategories {
  QString query;
  bool operator==(const SearchCategories&) const = default;
};
// Has no id: onAdd passes 0 to the shared write, which does not use it for an add.
struct AddCategory {
  QJsonObject input;
  bool operator==(const AddCategory&) const = default;
};
struct UpdateCategory {
  qint64 id = 0;
  QJsonObject input;
  bool operator==(const UpdateCategory&) const = default;
};
struct DeleteCategory {
  qint64 id = 0;
  bool operator==(const DeleteCategory&) const = default;
};

using CategoryEvent = std::variant<FetchCategories, SearchCategories, AddCategory, UpdateCategory, DeleteCategory>;
QString toString(const CategoryEvent& event);

}  // namespace velto
