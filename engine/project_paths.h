#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace velto::engine {

// Where the application lives and how to start it. The three paths are relative to the folder of
// the executable (never the working directory); the engine resolves them.
struct ProjectPaths {
  QString assetsPath;
  QString icuDataPath;
  QString appLibraryPath;
  QByteArray entryPointName;  // empty: the application's default entry point
  QStringList entryPointArguments;
  std::int32_t engineSetting1 = 0;
  std::int32_t engineSetting2 = 0;

  bool operator==(const ProjectPaths&) const = default;
};

}  // namespace velto::engine
