#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractButton;

namespace velto {

struct AppContext;

// Invites a business without a billing profile to apply for the billing service: a picture, the
// offer, "Apply Now" (opens the application form in the web browser) and "Maybe Later". It stores
// and reads nothing; whether and when it shows again is the caller's.
class PromoBannerDialog : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kTitle = QStringLiteral("Apply for Velto Billing");
  static inline const QString kOffer = QStringLiteral("मात्र रु. ५०० प्रतिमहिनामा आफ्नै फोन वा ट्याब्लेटबाट POS बिलिङ गर्नुहोस्।");
  static inline const QString kTagline = QStringLiteral("IRD Registered • No setup fees");
  static inline const QString kApplyNow = QStringLiteral("Apply Now");
  static inline const QString kMaybeLater = QStringLiteral("Maybe Later");

  // Opens the dialog over the window of `from` and returns at once. A tap outside closes it.
  static PromoBannerDialog* show(QWidget* from, AppContext& context);

  // The address of the application form: the setting VELTO_BILLING_APPLY_URL of the deployment's
  // environment, else the product site's billing page.
  static QString applicationFormUrl();
  // Whether an address may be handed to the browser at all: http and https with a host only.
  static bool isWebAddress(const QString& url);

  QAbstractButton* applyButton() const { return m_apply; }
  QAbstractButton* laterButton() const { return m_later; }

 private:
  PromoBannerDialog(AppContext& context, QWidget* parent = nullptr);
  void dismiss();
  QCoro::Task<> openForm(QString url);

  AppContext& m_context;
  QAbstractButton* m_apply = nullptr;
  QAbstractButton* m_later = nullptr;
};

}  // namespace velto
