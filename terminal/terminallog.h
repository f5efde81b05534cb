#pragma once
// The terminal's log file: every text the display is given, byte for byte.
#include <QByteArray>
#include <QFile>
#include <QString>

class TerminalLog
{
public:
    // Creates path afresh (an existing file is emptied) and starts logging.
    // False, with the reason in ErrorText(), when it cannot be created, or
    // when it is refused as saves refuse it (WriteProblem: not a regular
    // file, or no write bit), which Refused() then tells; the path is not
    // opened then and an existing file stays as it was.
    bool Open(const QString& path);
    bool Refused() const { return refused_; }
    // Stops logging and closes the file; nothing when not logging.
    void Close();
    bool IsOpen() const { return file_.isOpen(); }

    // Writes bytes straight to the file (nothing is held back in the program,
    // so what was logged is on disk). On a failed or short write the log is
    // closed and false returned with ErrorText() set; the bytes that did reach
    // the file stay counted.
    bool Write(const QByteArray& bytes);
    qint64 Bytes() const { return bytes_; }
    QString ErrorText() const { return error_; }

private:
    QFile file_;
    qint64 bytes_ = 0;
    QString error_;
    bool refused_ = false;
};
