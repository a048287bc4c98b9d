#pragma once

#include "core/bloc/bloc.h"
#include "core/utils/await_guard.h"
#include "models/bill_model/bill_summary_model.h"
#include "models/bill_model/billing_inputs.h"
#include "screens/finance_screen/register_table.h"
#include "widgets/custom_date_bottom_sheet.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <optional>
#include <variant>

class QHBoxLayout;
class QVBoxLayout;

namespace velto {

class BranchBloc;
class CustomDatePicker;
class FinanceOverviewCard;
class PrimaryButton;
struct AppContext;

// What the two finance registers share: the two total cards, the export button and the date field
// over the bill table, a date range owned by the tab, one fetch after the first frame and after every
// change of the range. Each register says where its rows come from and how they are totalled.
class RegisterTab : public QWidget {
  Q_OBJECT
 public:
  struct Setup {
    QString countTitle;
    QString amountTitle;
    QPixmap countIcon;
    QPixmap amountIcon;
    QColor countAccent;
    QColor amountAccent;
    RegisterTable::Options table;
    QString exportBaseName;
    std::optional<QString> adjustmentType;
  };

  // "Select Date", or the range's ends as "Jan 5 - Jan 12".
  static QString rangeText(const std::optional<DateRange>& range);
  // The filter of a range: both ends as "yyyy-MM-dd", nothing set without a range.
  static GetBillsInput filterOf(const std::optional<DateRange>& range);

  std::optional<DateRange> range() const { return m_range; }
  // Stores the range (none: every bill) and fetches, as the date sheet's Apply and Reset do.
  void setRange(std::optional<DateRange> range);
  void fetch();
  void showDateRangePicker();
  void showExportSheet();

  FinanceOverviewCard* countCard() const { return m_countCard; }
  FinanceOverviewCard* amountCard() const { return m_amountCard; }
  PrimaryButton* exportButton() const { return m_export; }
  CustomDatePicker* datePicker() const { return m_datePicker; }
  RegisterTable* table() const { return m_table; }
  // The rows on show (after the register's own filter).
  const QList<BillSummaryModel>& shownRows() const { return m_shown; }

 protected:
  RegisterTab(AppContext& context, Setup setup, QWidget* parent);

  // The rows of the state holder's current state, before the register's filter.
  virtual QList<BillSummaryModel> stateRows() const = 0;
  // Whether the state holder is loading with no rows to keep.
  virtual bool loadingWithoutRows() const = 0;
  // The sentence of the state holder's failed load, or none.
  virtual std::optional<QString> failure() const = 0;
  virtual void sendFetch(qint64 branchId, GetBillsInput input) = 0;
  // The register's filter of the state's rows.
  virtual QList<BillSummaryModel> filtered(const QList<BillSummaryModel>& rows) const { return rows; }
  virtual double amountOf(const BillSummaryModel& row) const { return row.grandTotal; }

  // Draws the state holder's current state.
  void render();
  void showEvent(QShowEvent* event) override;

  AppContext& m_context;
  BranchBloc& m_branches;
  QVBoxLayout* m_layout = nullptr;

 private:
  Setup m_setup;
  std::optional<DateRange> m_range;
  bool m_fetchedOnce = false;
  // The failure last told, so that it is told once.
  std::optional<QString> m_toldFailure;
  QList<BillSummaryModel> m_shown;
  FinanceOverviewCard* m_countCard = nullptr;
  FinanceOverviewCard* m_amountCard = nullptr;
  PrimaryButton* m_export = nullptr;
  CustomDatePicker* m_datePicker = nullptr;
  RegisterTable* m_table = nullptr;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  AwaitScope m_awaits;
};

// A register over a bill register's state holder (BillRegisterBloc, whose order of events and states
// it reads): the tab is drawn anew on every change of the holder's state, its rows are `shown` of
// the state, it waits without rows while loading with none, and a fetch goes to the holder.
template <typename RegisterBloc>
class BillRegisterTab : public RegisterTab {
  using State = typename RegisterBloc::StateType;
  using Fetch = std::variant_alternative_t<0, typename RegisterBloc::EventType>;
  using Loading = std::variant_alternative_t<1, State>;
  using Error = std::variant_alternative_t<3, State>;

 protected:
  using ShownRows = QList<BillSummaryModel> (*)(const State&);

  BillRegisterTab(AppContext& context, Setup setup, RegisterBloc& bloc, ShownRows shown, QWidget* parent)
      : RegisterTab(context, std::move(setup), parent), m_bloc(bloc), m_shown(shown) {
    connect(&m_bloc, &BlocBase::stateChanged, this, &BillRegisterTab::render);
  }

  QList<BillSummaryModel> stateRows() const override { return m_shown(m_bloc.state()); }
  bool loadingWithoutRows() const override {
    return std::holds_alternative<Loading>(m_bloc.state()) && stateRows().isEmpty();
  }
  std::optional<QString> failure() const override {
    // A branch the billing server does not know has no bills: that is the empty register, no failure.
    const auto* failed = std::get_if<Error>(&m_bloc.state());
    return failed && !failed->branchNotFound ? std::optional<QString>(failed->message) : std::nullopt;
  }
  void sendFetch(qint64 branchId, GetBillsInput input) override {
    m_bloc.add(Fetch{branchId, std::move(input), false});
  }

 private:
  RegisterBloc& m_bloc;
  ShownRows m_shown;
};

}  // namespace velto
