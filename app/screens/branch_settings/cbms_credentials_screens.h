/*
 * Declares two form pages that work alike: each borrows the shared BranchBillingProfileBloc,
 * collects input in its own FormGroup and sends it with submit(). The private onState() slot then
 * turns the bloc's answer into a snackbar and, on success, a step back in the router.
 */
#pragma once

#include <QPointer>
#include <QWidget>
#include "blocs/branch_billing_profile_bloc/branch_billing_profile_bloc.h"

class QComboBox;

namespace velto {

struct AppContext;
class FormGroup;
class PrimaryButton;
class ReactiveInputField;
class SwitchRow;

// "/update-cbms-credentials": new CBMS API credentials for a branch's billing profile.
class UpdateCbmsCredentialsScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Update CBMS Credentials");
  static inline const QString kUpdated = QStringLiteral("CBMS credentials updated successfully");

  UpdateCbmsCredentialsScreen(AppContext& context, qint64 branchId, QWidget* parent = nullptr);

  // Dereferences m_bloc without a check, so call it only while the bloc is alive.
  BranchBillingProfileBloc& bloc() const { return *m_bloc; }
  ReactiveInputField* usernameField() const { return m_username; }
  ReactiveInputField* passwordField() const { return m_password; }
  PrimaryButton* submitButton() const { return m_submit; }
  bool isSubmitting() const { return m_submitting; }

  void submit();

 private:
  void onState();

  AppContext& m_context;
  qint64 m_branchId;
  // Not owned. The QPointer becomes null when the bloc is destroyed, which submit() and onState()
  // test before using it.
  QPointer<BranchBillingProfileBloc> m_bloc;
  FormGroup* m_form = nullptr;
  ReactiveInputField* m_username = nullptr;
  ReactiveInputField* m_password = nullptr;
  PrimaryButton* m_submit = nullptr;
  // True from an accepted submit until the bloc reports success or an error.
  bool m_submitting = false;
};

// "/link-branch-to-entity": links another of the user's branches to the billing entity of the
// branch the screen is opened for.
class LinkBranchToEntityScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Link Branch to Entity");
  static inline const QString kLinked = QStringLiteral("Branch successfully linked to entity");
  static inline const QString kBranchLookupFailed = QStringLiteral("Failed to retrieve branch details.");

  LinkBranchToEntityScreen(AppContext& context, qint64 branchId, QWidget* parent = nullptr);

  BranchBillingProfileBloc& bloc() const { return *m_bloc; }
  QComboBox* branchPicker() const { return m_branches; }
  // Takes the bare control name, without the "field:" prefix.
  ReactiveInputField* field(const QString& control) const;
  SwitchRow* attestedSwitch() const { return m_attested; }
  PrimaryButton* submitButton() const { return m_submit; }
  bool isSubmitting() const { return m_submitting; }

  void submit();

 private:
  void onState();
  void fillBranches();

  AppContext& m_context;
  // The branch that already holds the entity; the picker leaves it out.
  qint64 m_branchId;
  QPointer<BranchBillingProfileBloc> m_bloc;
  FormGroup* m_form = nullptr;
  QComboBox* m_branches = nullptr;
  // The text fields in the order they were made; the widgets belong to the page, not to this list.
  QList<ReactiveInputField*> m_fields;
  SwitchRow* m_attested = nullptr;
  PrimaryButton* m_submit = nullptr;
  bool m_submitting = false;
};

}  // namespace velto
