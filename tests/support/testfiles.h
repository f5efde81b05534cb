#pragma once
// Whole files in and out, byte for byte, and the fixtures the tests ship.
#include <QByteArray>
#include <QString>

// The fixture at relative (e.g. "scripts/full.txt") under KELVAT_TEST_DATA.
QString TestDataPath(const QString& relative);
// Everything in the file at path; empty when it cannot be read.
QByteArray ReadAll(const QString& path);
// Makes path hold exactly bytes (an existing file is cut first); false when
// it could not be opened or not all of bytes were written.
bool WriteFile(const QString& path, const QByteArray& bytes);
