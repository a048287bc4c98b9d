#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace velto {

// The plain preferences store: one settings file under the application's configuration folder
// (injectable for tests). Reads go to the file's store every time; writes are flushed at once and a
// failed flush throws.
class PreferencesFile {
 public:
  // An empty path means "<app config location>/preferences.ini".
  explicit PreferencesFile(const QString& path = QString());

  static QString defaultPath();
  const QString& path() const { return m_path; }

  bool contains(const QString& key) const;
  std::optional<QString> getString(const QString& key) const;
  // Absent, or not a whole number / boolean: none.
  std::optional<qint64> getInt(const QString& key) const;
  std::optional<bool> getBool(const QString& key) const;

  void setString(const QString& key, const QString& value);
  void setInt(const QString& key, qint64 value);
  void setBool(const QString& key, bool value);
  void remove(const QString& key);

 private:
  void commit();

  QString m_path;
  std::unique_ptr<QSettings> m_settings;
};

}  // namespace velto
