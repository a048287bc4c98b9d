#pragma once

#include "engine/plugin_registrar.h"

#include <QString>

namespace velto::runner {

// A plugin built as a shared library of its own, loaded when one of its channels is first called:
// the program starts without the library and everything it pulls in (the print service's client,
// the keyring's), and a plugin that is never used is never loaded.
struct DeferredPlugin {
  const char* channel;     // the one channel the plugin serves
  const char* library;     // file name, e.g. "libplugin_printing.so"
  const char* entryPoint;  // its exported <Name>PluginRegisterWithRegistrar
};

// Serves the plugin's channel at once with a stand-in handler. Its first call loads the library from
// `directory`, lets the plugin register its own handler (which replaces the stand-in) and hands the
// call on to it. A library that cannot be loaded, or that serves no such channel, fails the call with
// "missing-plugin"; a later call tries again.
void registerDeferredPlugin(engine::PluginRegistrar* registrar, const DeferredPlugin& plugin, const QString& directory);

// The folder the plugin libraries are built and installed into: the engine library's own.
QString pluginLibraryDirectory();

}  // namespace velto::runner
