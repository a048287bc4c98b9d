#include "core/services/storage_preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace velto {

PreferencesStore::PreferencesStore(const QString& path) : m_path(path.isEmpty() ? defaultPath() : path) {
  QDir().mkpath(QFileInfo(m_path).absolutePath());
  m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
}

QString PreferencesStore::defaultPath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(QStringLiteral("preferences.ini"));
}

bool PreferencesStore::contains(const QString& key) const {
  m_settings->sync();
  return m_settings->contains(key);
}

std::optional<QString> PreferencesStore::getString(const QString& key) const {
  m_settings->sync();
  const QVariant value = m_settings->value(key);
  if (!value.isValid()) {
    return std::nullopt;
  }
  return value.toString();
}

std::optional<qint64> PreferencesStore::getInt(const QString& key) const {
  const auto text = getString(key);
  if (!text) {
    return std::nullopt;
  }
  bool ok = false;
  const qint64 number = text->toLongLong(&ok);
  return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<bool> PreferencesStore::getBool(const QString& key) const {
  const auto text = getString(key);
  if (text == QStringLiteral("true")) {
    return true;
  }
  if (text == QStringLiteral("false")) {
    return false;
  }
  return std::nullopt;
}

void PreferencesStore::setString(const QString& key, const QString& value) {
  m_settings->setValue(key, value);
  commit();
}

void PreferencesStore::setInt(const QString& key, qint64 value) {
  m_settings->setValue(key, QString::number(value));
  commit();
}

void PreferencesStore::setBool(const QString& key, bool value) {
  m_settings->setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
  commit();
}

void PreferencesStore::remove(const QString& key) {
  m_settings->remove(key);
  commit();
}

void PreferencesStore::commit() {
  m_settings->sync();
  if (m_settings->status() != QSettings::NoError) {
    throw std::runtime_error("the preferences file could not be written");
  }
}

}  // namespace velto
