// kelvat3-password: sets an access word or a level password in the
// installation settings file, as the salted hash the program compares with,
// so nobody has to hash a word by hand. The word is asked twice, without
// echo on a terminal; it is never shown, logged or written in clear.
#include "platform/consoletool.h"
#include "platform/ini.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace
{

int Fail(const QString& text, int code = 1)
{
    std::fprintf(stderr, "kelvat3-password: %s\n", text.toLocal8Bit().constData());
    return code;
}

int Usage()
{
    return Fail(QStringLiteral("usage: kelvat3-password KEY [FILE]\n"
                               "  KEY   %1\n"
                               "  FILE  the installation settings file (default: %2)")
                    .arg(AccessKeys().join(QStringLiteral(", ")), InstallSettingsPath()),
                2);
}

// Asks for the word twice; false with why when the two differ or the input
// ended. What the word may hold is MakeAccessEntry()'s to judge.
bool AskTwice(const QString& key, QString* word, QString* why)
{
    QString again;
    if (!ReadSecretLine(QStringLiteral("New %1: ").arg(key), word) ||
        !ReadSecretLine(QStringLiteral("The same again: "), &again)) {
        *why = QStringLiteral("no word given");
        return false;
    }
    if (*word != again) {
        *why = QStringLiteral("the two words differ; nothing was written");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2 || !AccessKeys().contains(args[0]))
        return Usage();
    const QString key = args[0];
    const QString path = QFileInfo(args.size() > 1 ? args[1] : InstallSettingsPath()).absoluteFilePath();
    QString why;
    if (!MayWrite(path)) {
        if (RunsAsRoot())
            return Fail(QStringLiteral("%1 cannot be written").arg(path));
        // The installation's file is root's: ask for root before the word,
        // naming the file so that sudo's clean environment finds the same.
        std::fprintf(stderr, "kelvat3-password: %s is root's; asking sudo\n",
                     path.toLocal8Bit().constData());
        ExecThroughSudo(app.applicationFilePath(), {key, path}, &why);
        return Fail(why);
    }
    QString word;
    if (!AskTwice(key, &word, &why))
        return Fail(why);
    const QString entry = MakeAccessEntry(key, word, &why);
    if (entry.isEmpty())
        return Fail(why + QStringLiteral("; nothing was written"));
    const bool fresh = !QFileInfo::exists(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Fail(QStringLiteral("cannot make the folder of %1").arg(path));
    IniFile ini(path);
    if (!ini.WriteString(QStringLiteral("Access"), key, entry))
        return Fail(QStringLiteral("%1 could not be written; it stays as it was").arg(path));
    // The program reads the file as whoever runs it.
    if (fresh && !SetReadableByAll(path))
        return Fail(QStringLiteral("%1 was written but could not be made readable by all").arg(path));
    std::printf("%s set in %s\n", key.toLocal8Bit().constData(), path.toLocal8Bit().constData());
    return 0;
}
