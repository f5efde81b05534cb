/*
 * Reads and writes whole files without text translation, so CR LF survives; ReadAll gives the same
 * empty result for an empty file as for an unreadable one.
 */
#include "support/testfiles.h"

#include <QDir>
#include <QFile>

QString TestDataPath(const QString& relative)
{
    return QDir(qEnvironmentVariable("KELVAT_TEST_DATA")).filePath(relative);
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
