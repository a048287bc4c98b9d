#pragma once

#include "blocs/domain_bloc/domain_bloc.h"
#include "core/utils/await_guard.h"
#include "models/domain_model/domain_model.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace velto {

struct AppContext;
class CustomTextField;
class PrimaryButton;

// "/edit-domain": adds a domain (no extra data) or renames the one given. The user types the part
// before the store base-domain suffix, which the screen shows beside the field and appends.
class EditDomainScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kRequired = QStringLiteral("Domain name is required");

  EditDomainScreen(AppContext& context, std::optional<DomainModel> domain, QWidget* parent = nullptr);

  bool isEditing() const { return m_domain.has_value(); }
  CustomTextField* nameField() const { return m_field; }
  QLabel* suffixBox() const { return m_suffix; }
  PrimaryButton* submitButton() const { return m_submit; }
  QToolButton* backButton() const { return m_back; }
  // The text the field starts with: the edited name without the suffix when it ends with it.
  static QString initialText(const QString& domainName, const QString& suffix);
  // The store base-domain suffix: a dot and the host under which branch stores are published (a
  // build-time setting).
  static QString storeDomainSuffix();

  void submit();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<> submitChecked();
  void onState();

  AppContext& m_context;
  std::optional<DomainModel> m_domain;
  QPointer<DomainBloc> m_bloc;
  DomainState m_lastState;
  CustomTextField* m_field = nullptr;
  QLabel* m_suffix = nullptr;
  PrimaryButton* m_submit = nullptr;
  QToolButton* m_back = nullptr;
  // Set once this screen sent a change: only its outcome closes the screen.
  bool m_sent = false;
  // One key per name sent: a second try of the same name after a lost answer makes no second domain.
  QString m_sentName;
  QString m_idempotencyKey;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  // One submission at a time (the button shows it).
  SubmissionGate* m_gate = new SubmissionGate(this);
  AwaitScope m_awaits;
};

}  // namespace velto
