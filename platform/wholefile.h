#pragma once
// Files that the user names (projects, modem data, the builder's input and
// output) and files that the program keeps (its ini files), read and written
// whole.
//
// Only regular files are opened: a named pipe or a device under such a name
// would hold the window thread in open() until some other process writes to
// it, or for ever. Writes go through a temporary file and a rename, so the
// old file stays whole when anything fails, and the new file takes the old
// one's permission bits and, where the writer may give them, its owner and
// group.
#include <QByteArray>
#include <QString>

// True when path names a regular file, or a link to one.
bool IsRegularFile(const QString& path);

// Empty when path may be opened for reading as far as its kind goes (a
// regular file, or nothing at all, which the open then reports); otherwise
// why not, as "Cannot open file ...: reason".
QString ReadProblem(const QString& path);

// Empty when bytes may replace path: nothing is there yet, or a regular file
// with a write bit for its owner, its group or others. Otherwise why not. The
// bits are read, not the system asked (QFileInfo::isWritable), since the
// system lets root write every file.
QString WriteProblem(const QString& path);

// Writes bytes to path through a temporary file and a rename; an existing
// file's permission bits stay as they were, and so do its owner and group
// where the writer may give them (root both, a member of the file's group
// the group). Refuses what WriteProblem names.
// False with why ("Cannot write file ...: reason", or WriteProblem's text).
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* why);
