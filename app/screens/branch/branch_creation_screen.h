#pragma once

#include "core/utils/await_guard.h"
#include "models/branch_model/branch_model.h"
#include "widgets/reactive_input_field.h"
#include "widgets/submission_gate.h"

#include <qcoro/qcorotask.h>
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QVariantAnimation;

namespace velto {

struct AppContext;
class AppBadge;
class BranchBloc;
class BranchDetailBloc;
class FormGroup;
class InputFrame;
class PrimaryButton;
class RemoteImage;

// The round logo of the branch form: the picked file, else the branch's logo from the server,
// else a grey circle with "UPLOAD". The server's logo comes through the kit's image loader. A small round button at the
// lower right shows whether a click replaces the picture or adds one; clicking anywhere on it runs the tap action.
class LogoPicker : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kDiameter = 140;
  explicit LogoPicker(QWidget* parent = nullptr);

  void setLocalPath(const std::optional<QString>& path);
  void setNetworkUrl(const std::optional<QString>& url);
  bool hasImage() const;
  QSize sizeHint() const override { return {kDiameter, kDiameter}; }

 Q_SIGNALS:
  void imageChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void pictureChanged();

  RemoteImage* m_logo;
  bool m_hasLocal = false;
  QVariantAnimation* m_fade;
  qreal m_progress = 1;
};

// The country-derived telephone prefix shown at the start of the phone field.
class PhoneInputField : public ReactiveInputField {
  Q_OBJECT
 public:
  PhoneInputField(Options options, QWidget* parent = nullptr);
  void setPrefix(const std::optional<QString>& callingCode);
  std::optional<QString> prefix() const;

 private:
  PhoneInputField(Options options, QWidget* prefix, QWidget* parent);
  QWidget* m_prefix;
  QLabel* m_code;
};

// The country drop-down bound to the form's "countryId" control.
class CountryField : public QWidget {
  Q_OBJECT
 public:
  CountryField(FormGroup* form, QWidget* parent = nullptr);
  QComboBox* comboBox() const { return m_combo; }
  void setCountries(const QList<BranchSettingsModel>& countries);
  std::optional<QString> shownError() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showValue();
  void refreshError();

  FormGroup* m_form;
  InputFrame* m_frame;
  QComboBox* m_combo;
  QLabel* m_message;
  QList<BranchSettingsModel> m_countries;
};

// "/create-branch": one form to create a branch of a chosen type or to edit an existing branch:
// name, country with its currency and telephone prefix, address, phone, description and logo.
class BranchCreationScreen : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kCreateTitle = QStringLiteral("Create Branch");
  static inline const QString kEditTitle = QStringLiteral("Edit Branch");
  static inline const QString kCreateButton = QStringLiteral("Create Branch");
  static inline const QString kUpdateButton = QStringLiteral("Update Branch");
  static inline const QString kNoCountry = QStringLiteral("No country selected");
  static inline const QString kNoCurrency = QStringLiteral("No currency");

  BranchCreationScreen(AppContext& context, std::optional<BranchTypeModel> selectedType,
                       std::optional<BranchModel> branch, QWidget* parent = nullptr);
  ~BranchCreationScreen() override;

  bool isEditMode() const { return m_branch.has_value(); }
  FormGroup* form() const { return m_form; }
  PrimaryButton* submitButton() const { return m_submit; }
  LogoPicker* logoPicker() const { return m_logo; }
  CountryField* countryField() const { return m_country; }
  PhoneInputField* phoneField() const { return m_phone; }
  ReactiveInputField* field(const QString& control) const;
  QString currencyText() const;
  QString badgeText() const;
  QString title() const;
  std::optional<QString> localLogoPath() const { return m_localLogoPath; }

  // The bottom button's action and the logo picker's action (awaitable for tests).
  QCoro::Task<> submit();
  QCoro::Task<> pickImage();

 private:
  void buildForm();
  void fillFromBranch();
  void countryChanged(const QString& value);
  void refreshDerived();
  void onDetailState();
  std::optional<BranchSettingsModel> selectedCountry() const;

  AppContext& m_context;
  std::optional<BranchTypeModel> m_selectedType;
  std::optional<BranchModel> m_branch;
  QPointer<BranchDetailBloc> m_detail;
  QPointer<BranchBloc> m_branches;
  FormGroup* m_form;
  std::optional<QString> m_localLogoPath;
  QLabel* m_title = nullptr;
  LogoPicker* m_logo = nullptr;
  QLabel* m_logoCaption = nullptr;
  AppBadge* m_badge = nullptr;
  CountryField* m_country = nullptr;
  QLabel* m_currency = nullptr;
  PhoneInputField* m_phone = nullptr;
  QList<ReactiveInputField*> m_fields;
  PrimaryButton* m_submit = nullptr;
  // Ends first: a coroutine that resumes after the owner is gone stops at its guard.
  // One submission at a time (the button shows it).
  SubmissionGate* m_gate = new SubmissionGate(this);
  AwaitScope m_awaits;
};

}  // namespace velto
