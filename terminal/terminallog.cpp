#include "terminal/terminallog.h"

#include "platform/wholefile.h"

bool TerminalLog::Open(const QString& path)
{
    Close();
    file_.setFileName(path);
    bytes_ = 0;
    error_.clear();
    refused_ = false;
    // A pipe or a device would hold the window in open() until something
    // reads it, and a file without write bits is emptied if root logs.
    const QString problem = WriteProblem(path);
    if (!problem.isEmpty()) {
        error_ = problem;
        refused_ = true;
        return false;
    }
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        error_ = QStringLiteral("Cannot create file %1. %2").arg(path, file_.errorString());
        return false;
    }
    return true;
}

void TerminalLog::Close()
{
    if (file_.isOpen())
        file_.close();
}

bool TerminalLog::Write(const QByteArray& bytes)
{
    if (!file_.isOpen())
        return false;
    const qint64 n = file_.write(bytes);
    // A failed write returns -1, which must not lower the count.
    if (n > 0)
        bytes_ += n;
    if (n != bytes.size()) {
        // Read before closing, which clears the file's error text.
        error_ = QStringLiteral("Writing the log file %1 failed: %2. Logging has stopped.")
                     .arg(file_.fileName(), file_.errorString());
        file_.close();
        return false;
    }
    return true;
}
