#pragma once

// Shows a file in the system's file manager, selected.

#include <QString>

namespace file_manager {

// False when the system could not be asked. Linux: the freedesktop FileManager1 ShowItems call
// on the session bus, else the folder opened with xdg-open. Windows: explorer.exe /select,.
bool revealFile(const QString &absolutePath);

} // namespace file_manager
