#include "platform/consoletool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace
{
// The terminal's settings before echo went off, for the signal handler.
termios g_saved;
volatile sig_atomic_t g_echoOff = 0;

void RestoreAndDie(int signalNumber)
{
    if (g_echoOff)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

bool ReadLine(QString* line)
{
    std::string bytes;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        bytes.push_back(char(c));
    if (c == EOF && bytes.empty())
        return false;
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    *line = QString::fromLocal8Bit(bytes.data(), qsizetype(bytes.size()));
    // The word should not linger in memory longer than needed.
    std::fill(bytes.begin(), bytes.end(), '\0');
    return true;
}
} // namespace

bool ReadSecretLine(const QString& prompt, QString* line)
{
    if (!::isatty(STDIN_FILENO))
        return ReadLine(line);
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios quiet;
    const bool terminal = ::tcgetattr(STDIN_FILENO, &g_saved) == 0;
    struct sigaction restore = {}, oldInt = {}, oldTerm = {}, oldHup = {};
    if (terminal) {
        restore.sa_handler = RestoreAndDie;
        ::sigaction(SIGINT, &restore, &oldInt);
        ::sigaction(SIGTERM, &restore, &oldTerm);
        ::sigaction(SIGHUP, &restore, &oldHup);
        quiet = g_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        g_echoOff = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    const bool read = ReadLine(line);
    if (terminal) {
        if (g_echoOff)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
        g_echoOff = 0;
        ::sigaction(SIGINT, &oldInt, nullptr);
        ::sigaction(SIGTERM, &oldTerm, nullptr);
        ::sigaction(SIGHUP, &oldHup, nullptr);
    }
    return read;
}

bool MayWrite(const QString& path)
{
    QFileInfo info(path);
    if (info.exists())
        return ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK) == 0;
    QDir folder = info.absoluteDir();
    while (!folder.exists() && !folder.isRoot())
        folder.setPath(QFileInfo(folder.absolutePath()).absolutePath());
    return ::access(QFile::encodeName(folder.absolutePath()).constData(), W_OK) == 0;
}

bool RunsAsRoot()
{
    return ::geteuid() == 0;
}

bool ExecThroughSudo(const QString& program, const QStringList& args, QString* why)
{
    std::vector<QByteArray> words{"sudo", "--", QFile::encodeName(program)};
    for (const QString& a : args)
        words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execvp("sudo", argv.data());
    if (why)
        *why = QStringLiteral("sudo: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool SetReadableByAll(const QString& path)
{
    return ::chmod(QFile::encodeName(path).constData(), 0644) == 0;
}
