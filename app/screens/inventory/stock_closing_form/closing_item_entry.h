#pragma once

#include "models/inventory/measurement_unit_model.h"
#include "models/inventory/stock_conversion_model.h"
#include "models/inventory/stock_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velto {

// One countable part of a closing row: a packaging of the stock (counted in whole packages) or a
// loose amount in its own unit (counted in tenths). `text` is the count as the user sees it.
// Counts are kept in whole tenths, so stepping never drifts past or short of the amount on hand.
struct CloseSource {
  std::optional<qint64> conversionId;       // packaged sources
  std::optional<qint64> measurementUnitId;  // loose sources, when their unit is known
  QString label;
  QString unitLabel;
  double onHand = 0;
  double baseValue = 0;
  QString initialText;
  QString text;
  // False for a loose amount whose unit is unknown: it is shown but cannot be counted or sent.
  bool countable = true;

  bool packaged() const { return conversionId.has_value(); }
  int decimals() const { return packaged() ? 0 : 1; }
  bool edited() const { return text != initialText; }
  // The text read as a number, or 0.
  double count() const;
  // The most that may be counted, in whole tenths (never above the amount on hand).
  qint64 maxTenths() const;
  bool canPlus() const;
  bool canMinus() const;
  void plus();
  void minus();
  // The text after the user typed `typed`: above the amount on hand it becomes the most that may be
  // counted, below 0 it becomes "0", otherwise it stays as typed.
  QString afterTyping(const QString& typed) const;
  QString tenthsText(qint64 tenths) const;
  // Why a changed count cannot be sent (it is empty or not a number), or none: a count the user
  // changed is never dropped from the closing unsaid.
  std::optional<QString> countError() const;
};

inline const QString kCloseCountMessage = QStringLiteral("Enter a number");

// The content number of a packaging label: whole numbers without decimals (12), others with 1
// decimal from 1 up (2.5) and 2 decimals below 1 (0.50).
QString contentNumber(double value);

// One row of the closing form: its number, its stock and the sources of that stock's balance.
struct ClosingItemEntry {
  int index = 0;
  std::optional<qint64> stockId;
  QString remark;
  QList<CloseSource> sources;

  // Rebuilds the sources: one per distinct packaging of the packaged balance that the fetched
  // packagings and the converted balance both know, then one per loose amount. A loose amount
  // without a unit takes the loaded unit its unit text names; without one it is not countable.
  void populateSources(const StockModel& stock, const QList<StockConversionModel>& packagings,
                       const QList<MeasurementUnitModel>& units);
  // The item maps of the sources whose count was changed to a number of 0 or more.
  QList<QJsonObject> toMaps() const;
};

}  // namespace velto
