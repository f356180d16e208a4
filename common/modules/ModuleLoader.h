#pragma once

#include <QString>

// The one loader for the programs' optional modules (printing, message
// boxes): shared libraries of ours that bring in heavy parts of Qt only when
// the reader needs them. A module is loaded from one given place only, once,
// and never closed: Qt keeps classes and plugins from it registered.
//
// The viewer's executable has its own, Qt-free loader: it must start before
// Qt is loaded.
namespace hexlore {

struct ModuleEntry
{
    void *address = nullptr; // the entry point; null when loading failed
    QString error;           // why, always naming the module's file
};

// Loads the module at path and looks up its entry point.
ModuleEntry LoadModuleEntry(const QString &path, const char *entryName);

// The folder of the binary (executable or module) that holds address.
QString FolderOfBinaryHolding(const void *address);

} // namespace hexlore
