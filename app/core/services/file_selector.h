#pragma once

#include <qcoro/qcorotask.h>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <optional>

namespace velto {

class Providers;

// Asks the desktop for a file to open through the platform's file selector channel
// ("velto/file_selector"), so that screens use no channel of their own.
class FileSelector {
 public:
  struct Request {
    QString title;
    QString acceptLabel;
    // One filter of the dialog: its label and the extensions it lets through.
    QString filterLabel;
    QStringList extensions;
    // The quality a chosen picture is handed over in, when the caller asks for one.
    std::optional<int> imageQuality;
  };

  // The path of the file chosen, or an empty string when none was chosen or there is no platform.
  // A failure of the channel reaches the caller. The messenger is looked up now; the dialog stays
  // open when the caller is gone, and its answer is then dropped by the caller's own check.
  static QCoro::Task<QString> openFile(Providers& providers, Request request);

  // openFile for a picture: `title` over a "Choose" button and one "Images" filter of `extensions`,
  // handed over in `imageQuality` when one is given. A failure of the channel is logged in `log` as
  // "The <pickerName> picker failed: …" and reads as no choice.
  using LogCategory = const QLoggingCategory& (*)();
  static QCoro::Task<QString> chooseImage(Providers& providers, QString title, QStringList extensions, LogCategory log,
                                          QString pickerName, std::optional<int> imageQuality = std::nullopt);
};

}  // namespace velto
