#pragma once

// Shows a file in the system's file manager, selected.

#include <QString>

namespace file_manager {

// Asks the system and returns at once; false when it could not be asked. Linux: the freedesktop
// FileManager1 ShowItems call on the session bus (the folder opened with xdg-open when no file
// manager answers it), else xdg-open. Windows: explorer.exe /select,.
bool revealFile(const QString &absolutePath);

} // namespace file_manager
