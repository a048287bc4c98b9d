#pragma once

#include "blocs/branch_billing_profile_bloc/branch_billing_profile_bloc.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace velto {

struct AppContext;
class FormGroup;
class ListPage;
class PrimaryButton;
class ReactiveInputField;
class SwitchRow;

// "/setup-branch-billing-profile": sets up the branch's billing profile the first time, shows it
// afterwards and edits it. Talks to the route's own profile state holder only.
class SetupBranchBillingProfileScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Business Tax Profile");
  static inline const QString kSaved =
      QStringLiteral("Business tax profile saved successfully. Please register this device to start billing.");
  static inline const QString kNoProfile = QStringLiteral("No billing profile found for this branch.");

  SetupBranchBillingProfileScreen(AppContext& context, qint64 branchId, QWidget* parent = nullptr);

  BranchBillingProfileBloc& bloc() const { return *m_bloc; }
  bool isEditMode() const { return m_editMode; }
  bool isFormShown() const { return m_formShown; }
  bool isSubmitting() const { return m_submitting; }

  // The form in use (the edit form in edit mode, else the set-up form).
  FormGroup* form() const;
  // A shown input of the form in use by control name, or a switch by control name.
  ReactiveInputField* field(const QString& control) const;
  SwitchRow* switchRow(const QString& control) const;
  PrimaryButton* submitButton() const { return m_submit; }
  // The page's buttons by label ("Setup Billing Profile", "Retry", "Edit Profile", "Manage POS Devices").
  QWidget* button(const QString& label) const;
  // The value shown in the details for a label ("PAN Number", "Offline Sync" ...), or none.
  std::optional<QString> detail(const QString& label) const;

  void submit();

 private:
  struct Switches {
    bool vatRegistered = false;
    bool vatInclusive = true;
    bool cbms = false;
    bool offlineSync = false;
    bool attested = false;
  };

  void onState();
  void render();
  void populate(const BranchBillingProfileModel& profile);
  void buildForm();
  void refreshFormVisibility();
  QWidget* buildDetails(const BranchBillingProfileModel& profile);
  Switches& switches() { return m_editMode ? m_editSwitches : m_setupSwitches; }

  AppContext& m_context;
  qint64 m_branchId;
  QPointer<BranchBillingProfileBloc> m_bloc;
  FormGroup* m_setupForm = nullptr;
  FormGroup* m_updateForm = nullptr;
  Switches m_setupSwitches;
  Switches m_editSwitches;
  bool m_editMode = false;
  bool m_submitting = false;
  bool m_formShown = false;
  std::optional<qint64> m_editBranchId;  // the profile's branch id, once populated

  ListPage* m_page = nullptr;
  QLabel* m_errorText = nullptr;
  QWidget* m_formPage = nullptr;
  bool m_formBuiltForEdit = false;
  QWidget* m_detailsPage = nullptr;
  QWidget* m_bottomBar = nullptr;
  PrimaryButton* m_submit = nullptr;
  QHash<QString, ReactiveInputField*> m_fields;
  QHash<QString, SwitchRow*> m_switches;
  QHash<QString, QWidget*> m_conditional;  // rows shown only under a switch, by what they need
  QHash<QString, QWidget*> m_buttons;
  QHash<QString, QLabel*> m_details;
};

}  // namespace velto
