#pragma once
// What a small command of the installation needs from the system: a secret
// typed without echo, and whether it must run as root to write a file.
#include <QString>
#include <QStringList>

// Reads one line from standard input. With a terminal there, prompt goes to
// standard error and the terminal does not echo the line (its echo comes
// back afterwards, also when the command is interrupted); from a pipe the
// line is read as it comes, without a prompt. The line end is dropped. False
// at the end of the input.
bool ReadSecretLine(const QString& prompt, QString* line);

// True when this process may write path: an existing file that it may
// write, or a missing one whose nearest existing folder it may write.
bool MayWrite(const QString& path);

// True when the process runs as root.
bool RunsAsRoot();

// Runs program with args through sudo in place of this process. Returns only
// when sudo could not be started (then false, with why).
bool ExecThroughSudo(const QString& program, const QStringList& args, QString* why);

// Makes a new file readable by everyone and writable by its owner only.
bool SetReadableByAll(const QString& path);
