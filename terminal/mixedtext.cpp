/*
 * Finds and decodes the backslash escapes of mixed text. One test, IsMixedEscapeAt, exists for
 * bytes and for editor text; DecodeMixedText uses the first and MixedEscapeStarts the second, so
 * both forms must keep the same rule or the marked escapes would differ from the bytes sent.
 */
#include "terminal/mixedtext.h"

#include "serial/hexdigit.h"

namespace
{
int HexValue(char c)
{
    return HexDigitValue(static_cast<unsigned char>(c));
}

bool IsHex(QChar c)
{
    return HexDigitValue(c.unicode()) >= 0;
}
} // namespace

bool IsMixedEscapeAt(const QByteArray& text, int index)
{
    // The length is checked before any character is read, so a backslash among the last two
    // characters is plain text.
    return index >= 0 && index + 2 < text.size() && text.at(index) == '\\' &&
           HexValue(text.at(index + 1)) >= 0 && HexValue(text.at(index + 2)) >= 0;
}

bool IsMixedEscapeAt(const QString& text, int index)
{
    return index >= 0 && index + 2 < text.size() && text.at(index) == QLatin1Char('\\') &&
           IsHex(text.at(index + 1)) && IsHex(text.at(index + 2));
}

QByteArray DecodeMixedText(const QByteArray& text)
{
    // Escapes are replaced from the left, so scanning the input once and
    // copying what is not an escape gives the same bytes.
    QByteArray out;
    // Decoding never lengthens the text.
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        if (IsMixedEscapeAt(text, i)) {
            // For \4A this is 4 * 16 + 10 = 74.
            out.append(char(HexValue(text.at(i + 1)) * 16 + HexValue(text.at(i + 2))));
            i += 3;
        } else {
            out.append(text.at(i));
            ++i;
        }
    }
    return out;
}

QList<int> MixedEscapeStarts(const QString& text)
{
    QList<int> starts;
    // Stepping by one is enough: the two characters after a found backslash are digits, so no
    // escape can start inside another.
    for (int i = 0; i + 2 < text.size(); ++i) {
        if (IsMixedEscapeAt(text, i))
            starts.append(i);
    }
    return starts;
}
