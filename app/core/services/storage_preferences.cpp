/*
 * Keeps small settings as text entries in one INI file. The setters and remove() change the open
 * QSettings object and then end in commit(), which flushes the change and throws if the settings
 * report an error. getInt() and getBool() parse the text that getString() returns. Each read syncs
 * first, so it also sees changes written to the file through another settings object.
 */
#include "core/services/storage_preferences.h"

#include "core/utils/private_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace velto {

PreferencesFile::PreferencesFile(const QString& path) : m_path(path.isEmpty() ? defaultPath() : path) {
  // The order matters: the folder comes before the file inside it, and the file before QSettings
  // opens it.
  ensurePrivateFolder(QFileInfo(m_path).absolutePath());
  // The file holds the cached user's e-mail, name and phone: owner-only from its creation on. The
  // settings' atomic rewrite keeps the permissions of the file it replaces.
  ensurePrivateFile(m_path);
  m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
}

QString PreferencesFile::defaultPath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
      .filePath(QStringLiteral("preferences.ini"));
}

bool PreferencesFile::contains(const QString& key) const {
  m_settings->sync();
  return m_settings->contains(key);
}

std::optional<QString> PreferencesFile::getString(const QString& key) const {
  m_settings->sync();
  const QVariant value = m_settings->value(key);
  if (!value.isValid()) {
    return std::nullopt;
  }
  return value.toString();
}

std::optional<qint64> PreferencesFile::getInt(const QString& key) const {
  const auto text = getString(key);
  if (!text) {
    return std::nullopt;
  }
  // The flag tells a stored 0 from text that does not parse: "42" gives 42, while "4x" gives none.
  bool ok = false;
  const qint64 number = text->toLongLong(&ok);
  return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<bool> PreferencesFile::getBool(const QString& key) const {
  const auto text = getString(key);
  // An absent key equals neither text and ends as none. The match is exact, so "TRUE" or "1" is
  // none too.
  if (text == QStringLiteral("true")) {
    return true;
  }
  if (text == QStringLiteral("false")) {
    return false;
  }
  return std::nullopt;
}

void PreferencesFile::setString(const QString& key, const QString& value) {
  m_settings->setValue(key, value);
  commit();
}

void PreferencesFile::setInt(const QString& key, qint64 value) {
  m_settings->setValue(key, QString::number(value));
  commit();
}

void PreferencesFile::setBool(const QString& key, bool value) {
  m_settings->setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
  commit();
}

void PreferencesFile::remove(const QString& key) {
  m_settings->remove(key);
  commit();
}

void PreferencesFile::commit() {
  m_settings->sync();
  // Done before the status check, so it also runs when the throw below follows.
  ensurePrivateFile(m_path);
  if (m_settings->status() != QSettings::NoError) {
    throw std::runtime_error("the preferences file could not be written");
  }
}

}  // namespace velto
