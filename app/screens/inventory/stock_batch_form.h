#pragma once

#include "blocs/inventory_bloc/command_states.h"
#include "core/router/app_context.h"
#include "core/utils/await_guard.h"
#include "core/utils/creation_key.h"
#include "models/inventory/stock_conversion_model.h"
#include "models/inventory/stock_model.h"
#include "widgets/custom_snackbar.h"

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velto {

class BlocBase;
class Providers;

namespace kit {
class RowsForm;
struct RowsFormTexts;
}  // namespace kit

struct AppContext;
class PrimaryButton;
class SubmissionGate;

// The top of a batch sheet (`name`, "Batch Details"): the white panel with its title and a close
// button that pops the sheet; the caller adds its fields to the column returned.
QVBoxLayout* batchSheetColumn(QWidget* sheet, const QString& name);
// The sheet's filled create button, reading `label`, at the foot of `column`.
PrimaryButton* batchSheetCreate(QWidget* sheet, QVBoxLayout* column, const QString& label, const QString& name,
                                std::function<void()> onSubmit);

// Asks the branch's stock list again from its first page, after a stock or its count has changed.
void refreshStockList(AppContext& context, qint64 branchId);
void refreshStockList(Providers& providers, qint64 branchId);

// The answer to a save whose form was left while the save was under way: `answer` reads it from
// `holder` at each change of state. Once it has come, a success refreshes what the form would have
// refreshed (`refresh`, called with the current branch) and is told over the application, a
// failure is told as well, so that nothing made is left unlisted and nothing refused goes unsaid.
// A holder reset meanwhile (sign-out) drops the answer. The follower goes with the answer. Of
// `context`, which goes with the form, it keeps the providers and the snackbar's host; `refresh`
// holds no more than those either.
void followLeftSave(AppContext& context, BlocBase& holder, std::function<SaveAnswer()> answer,
                    std::function<void(qint64)> refresh, SnackbarType successType);

// What a form that sends one batch of stock rows does the same way (the purchase, the closing):
// the page of rows over the branch's stock items (loading, failure with Retry, empty with "Create
// Stock Item"), the batch sheet opened when the rows pass, one submission at a time through the
// gate, the same creation key while the content stays the same, and after the holder's answer to
// this form's own save the refreshed stock lists and the way back, or the failure's message with
// the form kept. A form left while its save is under way leaves the answer to a follower.
class StockBatchForm : public QWidget {
  Q_OBJECT
 public:
  ~StockBatchForm() override;

  bool isLoading() const { return m_loading; }
  QPushButton* addItemButton() const { return m_addItem; }
  QPushButton* nextButton() const { return m_next; }
  QPushButton* createStockButton() const { return m_createStock; }
  QLabel* noRowsLabel() const { return m_noRows; }
  // The key the batch on the form is sent with (empty before the first send).
  QString creationKey() const { return m_creationKey.current(); }
  SubmissionGate* gate() const { return m_gate; }

  virtual void addItem() = 0;
  // Validates the rows and opens the batch sheet when they pass.
  virtual void showBatchDetails() = 0;

 protected:
  // `task` names the form's background work in the log.
  StockBatchForm(AppContext& context, const kit::RowsFormTexts& texts, QString task, QWidget* parent);

  // The stock items the rows pick from, their packagings as loaded, and whether there are rows.
  virtual QList<StockModel>& stockItems() = 0;
  virtual QHash<qint64, QList<StockConversionModel>>& packagingsByStock() = 0;
  virtual bool hasRows() const = 0;
  // The rows show the stock items again after a load.
  virtual void refreshRows() = 0;

  QCoro::Task<> loadStocks();
  // Loads the packagings of `stockId` once; true when this call stored them. A failure leaves them
  // to be asked again at the next choice of the stock.
  QCoro::Task<bool> loadPackagings(qint64 stockId);
  void render();
  // Puts `card` at the foot of the rows and moves the focus to its stock field.
  template <class Card>
  void placeRow(QList<Card*>& cards, Card* card) {
    cards << card;
    showRow(card, card->stockButton());
  }
  // Takes the first of `cards` that `matches` off the form; the focus goes to "Add Item".
  template <class Card, class Matches>
  void dropRow(QList<Card*>& cards, Matches matches) {
    for (qsizetype i = 0; i < cards.size(); ++i) {
      if (matches(cards.at(i))) {
        Card* card = cards.takeAt(i);
        card->hide();
        card->deleteLater();  // it is the sender of this call
        break;
      }
    }
    rowRemoved();
  }
  // Whether there are rows and every one passes its checks (each shows its own errors). The first
  // field that fails is brought into view with the keyboard, also in a row below the fold.
  template <class Card>
  bool rowsPass(const QList<Card*>& cards) {
    bool valid = true;
    std::pair<QWidget*, QWidget*> failing{nullptr, nullptr};
    for (Card* card : cards) {
      if (!card->validate()) {
        valid = false;
        failing = failing.first ? failing : card->failingField();
      }
    }
    if (failing.first) {
      reveal(failing.first, failing.second);
    }
    return valid && !cards.isEmpty();
  }
  void run(QCoro::Task<> task) const;
  // Opens `sheet` over the form; the gate drives its `create` button.
  void openSheet(QWidget* sheet, PrimaryButton* create);
  // The branch to send to once the gate is open and `sheetValid` passes; none tells why not.
  std::optional<qint64> readyToSend(const std::function<bool()>& sheetValid);
  // Puts the creation key on `batch` (kept while branch, batch and items stay the same) and takes
  // the gate; the caller sends the batch with the request name returned, none when it may not.
  std::optional<QString> beginSend(qint64 branch, QJsonObject& batch, const QList<QJsonObject>& items);
  // The holder's answer to this form's save (its request; another form's save is not its own):
  // success refreshes the stock lists (and the form's own batches through `refreshBatches`), closes
  // `sheet` and leaves; failure keeps the form.
  template <class Success, class Failure, class State>
  void settle(const State& state, QWidget* sheet, const std::function<void(qint64)>& refreshBatches) {
    if (m_request.isEmpty()) {
      return;
    }
    const SaveAnswer answer = saveAnswerOf<Success, Failure>(state, m_request);
    if (answer.kind == SaveAnswer::Kind::Succeeded) {
      succeeded(answer.message, sheet, refreshBatches);
    } else if (answer.kind == SaveAnswer::Kind::Failed) {
      failed(answer.message);
    }
  }
  // Called as the form goes: a save still under way is followed to its answer (followLeftSave).
  // `Holder` lives until the application ends; a reset puts it back in its first state.
  template <class Success, class Failure, class Holder>
  void leaveSave(Holder& holder, std::function<void(qint64)> refreshBatches) {
    if (m_request.isEmpty()) {
      return;
    }
    auto answer = [&holder, request = m_request] { return saveAnswerOf<Success, Failure>(holder.state(), request); };
    m_request.clear();
    Providers& providers = m_context.providers;
    auto refresh = [&providers, refreshBatches = std::move(refreshBatches)](qint64 branch) {
      refreshBatchLists(providers, branch, refreshBatches);
    };
    followLeftSave(m_context, holder, std::move(answer), std::move(refresh), SnackbarType::info);
  }

  AppContext& m_context;
  int m_nextIndex = 1;
  QWidget* m_rowsWidget = nullptr;
  QVBoxLayout* m_rows = nullptr;

 private:
  void showRow(QWidget* card, QWidget* focus);
  void rowRemoved();
  // Scrolls the rows to `shown` (a field with its message) and gives the keyboard to `field`.
  void reveal(QWidget* field, QWidget* shown);
  QCoro::Task<> createStockItem();
  void succeeded(const QString& message, QWidget* sheet, const std::function<void(qint64)>& refreshBatches);
  void failed(const QString& message);
  // What a saved batch changes: the branch's stock list, its batches (`refreshBatches`) and the
  // timeline.
  static void refreshBatchLists(Providers& providers, qint64 branch, const std::function<void(qint64)>& refreshBatches);

  QString m_task;
  bool m_loading = true;
  // Why the stocks could not be loaded; the page offers Retry.
  std::optional<QString> m_failure;
  std::unique_ptr<kit::RowsForm> m_form;
  // The request name of this form's save under way (empty when none).
  QString m_request;
  QLabel* m_noRows = nullptr;
  QPushButton* m_addItem = nullptr;
  QPushButton* m_next = nullptr;
  QPushButton* m_createStock = nullptr;
  SubmissionGate* m_gate;
  KeptCreationKey<QJsonObject> m_creationKey;

 protected:
  AwaitScope m_awaits;
};

}  // namespace velto
