#pragma once

#include "engine/messenger.h"
#include "engine/plugin_registrar.h"

#include <QFileDialog>
#include <QObject>
#include <QPointer>

namespace velto::plugins {

// Ends the wait for a dialog. Awaited instead of a QTimer's own signal: that signal carries Qt's
// private tag, which the signal awaiter passes as a null reference.
class FileDialogLatch : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 Q_SIGNALS:
  void released();
};

// Native file and folder selection, in a window-modal dialog over the application's view.
//
// Channel "velto/file_selector". Common arguments, all optional:
//   title: text; initialDirectory: text (a folder); acceptLabel: text (the confirm button);
//   filters: list of {label: text, extensions: list of texts such as "png" or ".png"}; no filters
//   lets every file through.
// Methods:
//   openFile    {common}                       -> path of an existing file, or null on cancel
//   openFiles   {common}                       -> list of paths (at least one), or null on cancel
//   saveFile    {common, suggestedName?: text} -> path to write, or null on cancel (the dialog asks
//                                                 before an existing file is chosen)
//   getDirectory {title?, initialDirectory?, acceptLabel?} -> folder path, or null on cancel
// Errors: "bad-arguments" (an extension with other than letters, digits, "_", "-" or "+"; a
// suggested name with a folder part), "already-active" (a dialog of this plugin is open).
class FileSelectorPlugin : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kRegistrationName = "FileSelectorPlugin";
  static constexpr const char* kChannel = "velto/file_selector";

  explicit FileSelectorPlugin(engine::PluginRegistrar* registrar, QObject* parent = nullptr);
  ~FileSelectorPlugin() override;
  QCoro::Task<QVariant> handle(QString method, QVariant arguments);

  // The dialog on screen, if any (tests drive it).
  QFileDialog* activeDialog() const { return m_dialog; }
  // The name filters for the dialog ("Images (*.png *.jpg)").
  static QStringList nameFilters(const QVariant& filters);

 private:
  QCoro::Task<QVariant> select(QString method, QVariantMap arguments);

  QPointer<QWidget> m_view;
  QPointer<QFileDialog> m_dialog;
};

}  // namespace velto::plugins

// Registration entry point called by the runner.
extern "C" __attribute__((visibility("default"))) void FileSelectorPluginRegisterWithRegistrar(
    velto::engine::PluginRegistrar* registrar);
