#pragma once
// The program's text is 8-bit, in the Windows-1252 code page: one byte is one
// character in files, on the line, in logs and on the clipboard. Qt strings are
// used only at the widget boundary.
#include <QByteArray>
#include <QString>

QString FromCp1252(const QByteArray& bytes);
// Characters without a Windows-1252 code become '?'.
QByteArray ToCp1252(const QString& text);
