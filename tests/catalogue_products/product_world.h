#pragma once

// The whole application over in-process plugins, signed in as the demo owner on the stand-in, for
// the product screens' tests; and small readers of the stand-in's product records.

#include "blocs/branch_bloc/branch_bloc.h"
#include "shell/router/app_router.h"
#include "support/app_world.h"
#include "support/await.h"
#include "support/backend_launcher.h"
#include "widgets/app_confirm_dialog.h"
#include "widgets/custom_text_field.h"
#include "widgets/primary_button.h"

#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace velto::test::products {

constexpr qint64 kRestaurant = 1;
constexpr qint64 kMart = 2;

inline void savePicture(QWidget& widget, const QString& name) {
  test::savePicture(widget, QStringLiteral("catalogue_products"), name);
}

inline void typeInto(CustomTextField* field, const QString& text) {
  if (field->lineEdit()) {
    field->lineEdit()->setFocus(Qt::TabFocusReason);
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), text);
  } else {
    field->setText(text);
  }
}

// The application with the remote settings installed; the file selector answers with a picture the
// world made. Sheets and dialogs are found in their own windows too.
class World : public AppWorld {
 public:
  World() : AppWorld(Options{.remoteSettings = true, .promotionShown = true}) {
    picture = dir.filePath(QStringLiteral("dumplings.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0xE0, 0x8A, 0x3C));
    image.save(picture);
    files.on(QStringLiteral("openFile"), [this](const QVariant&) { return QVariant(picture); });
  }

  bool start() { return startAtBranchSelection(); }
  bool chooseRestaurant() { return choose(kRestaurant); }

  template <typename T>
  T* shown(const QString& name = QString()) const {
    return shownAnywhere<T>(name);
  }
  template <typename T>
  T* waitShown(const QString& name = QString()) const {
    T* found = nullptr;
    waitUntil([&] { return (found = shown<T>(name)) != nullptr; }, std::chrono::seconds(15));
    return found;
  }
  // Answers the open confirmation dialog.
  bool answer(bool confirm) const {
    AppConfirmDialog* dialog = waitShown<AppConfirmDialog>();
    if (!dialog) {
      return false;
    }
    pressEnter(confirm ? static_cast<QWidget*>(dialog->confirmButton()) : dialog->cancelButton());
    return waitUntil([&] { return !shown<AppConfirmDialog>(); });
  }

  QString picture;
};

// The stand-in's records of one collection.
inline QJsonArray recordsOf(BackendLauncher& backend, const QString& collection) {
  return backend.control("GET", QStringLiteral("/records/") + collection)["records"].toArray();
}

inline QJsonObject productRecord(BackendLauncher& backend, qint64 id) {
  for (const QJsonValue& product : recordsOf(backend, QStringLiteral("products"))) {
    if (product["id"].toInteger() == id) {
      return product.toObject();
    }
  }
  return {};
}

// The stand-in's records of a collection whose `field` is `id`, in the order of their ids.
inline QList<QJsonObject> recordsWhere(BackendLauncher& backend, const QString& collection, const char* field,
                                       qint64 id) {
  QList<QJsonObject> found;
  for (const QJsonValue& record : recordsOf(backend, collection)) {
    if (record[QLatin1String(field)].toInteger() == id) {
      found << record.toObject();
    }
  }
  std::sort(found.begin(), found.end(),
            [](const QJsonObject& a, const QJsonObject& b) { return a["id"].toInteger() < b["id"].toInteger(); });
  return found;
}

// The stand-in's variants of one product, by id.
inline QList<QJsonObject> variantsOf(BackendLauncher& backend, qint64 productId) {
  return recordsWhere(backend, QStringLiteral("variants"), "productId", productId);
}

// The stand-in's price lines of one variant.
inline QList<QJsonObject> pricingsOf(BackendLauncher& backend, qint64 variantId) {
  return recordsWhere(backend, QStringLiteral("pricings"), "variantId", variantId);
}

// The prices of all price lines of one product, in ascending order.
inline QList<double> pricesOf(BackendLauncher& backend, qint64 productId) {
  QList<double> prices;
  for (const QJsonObject& variant : variantsOf(backend, productId)) {
    for (const QJsonObject& pricing : pricingsOf(backend, variant["id"].toInteger())) {
      prices << pricing["price"].toDouble();
    }
  }
  std::sort(prices.begin(), prices.end());
  return prices;
}

}  // namespace velto::test::products
