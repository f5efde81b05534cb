#pragma once
// Mixed text: a text to send in which a backslash followed by exactly two
// hexadecimal digits (any case) stands for one byte and every other character
// stands for itself. There are no other escapes; a backslash that fails the
// test is an ordinary 0x5C.
#include <QByteArray>
#include <QList>
#include <QString>

// The byte block that text (8-bit characters, counted by its length) stands
// for. Each escape becomes one byte, 0x00 included; a produced byte is never
// scanned again, and a backslash that is not an escape is kept and the scan
// goes on with the character after it. The result may hold zero bytes.
QByteArray DecodeMixedText(const QByteArray& text);

// True when text holds a valid escape at index (0-based): a backslash and two
// hexadecimal digits after it.
bool IsMixedEscapeAt(const QByteArray& text, int index);
bool IsMixedEscapeAt(const QString& text, int index);

// The indexes (0-based) of the valid escapes of text as an editor shows it,
// nothing replaced, in increasing order. Each escape covers three characters;
// everything else is plain text.
QList<int> MixedEscapeStarts(const QString& text);
