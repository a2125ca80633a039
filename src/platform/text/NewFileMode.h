#pragma once
// The mode this process gives the files it creates: 0666 less the process umask. The program sets its umask so
// that the clerks' group shares the data root; SQLite, though, creates its database files 0644 whatever the umask
// allows, which would leave a database that only its first writer can change.
#include <QString>
#include <sys/types.h>

namespace kyx
{

// 0666 less the process umask; 0644 when the umask cannot be read.
mode_t NewFileMode();
// Gives a file that this process has just created (still empty and its own) the process's new-file mode.
// A file with content, or of another user, is left as it is: its mode is its owner's choice; so is every file
// while the umask cannot be read. False when the mode was not changed.
bool GiveNewFileTheProcessMode(const QString& path);

} // namespace kyx
