/*
 * Turns received bytes into coloured runs of 8-bit text for the terminal. FormatBlock picks a
 * formatter by view, and the hexadecimal and mixed views both build their escapes through
 * AppendEscape. The formatters keep nothing between blocks, so a CR and an LF that fall into two
 * blocks are matched up by LineEndTracker, which remembers how the last data text ended.
 */
#include "terminal/displayformat.h"

#include "platform/codepage.h"

#include <QLocale>

namespace
{
const char kHexDigits[] = "0123456789ABCDEF";

void AppendEscape(QByteArray& out, unsigned char b)
{
    if (b == 13)
        out.append("\r\n"); // every CR begins a new line with its escape
    // The high four bits come first: 0x1B splits into 1 and 11, which gives \1B.
    out.append('\\');
    out.append(kHexDigits[b >> 4]);
    out.append(kHexDigits[b & 15]);
}

QByteArray FormatAscii(const QByteArray& bytes)
{
    QByteArray out;
    // A CR grows to two bytes, the largest growth in this view.
    out.reserve(bytes.size() * 2);
    bool afterCr = false;
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b == 13) {
            out.append("\r\n");
        } else if (b == 10) {
            if (!afterCr)
                out.append('\n');
        } else {
            out.append(b < 0x20 && b != 8 ? ' ' : c);
        }
        // Updated for every byte, so only an LF directly after a CR is dropped: 13 10 10 gives CR
        // LF and then one LF.
        afterCr = (b == 13);
    }
    return out;
}

QByteArray FormatHex(const QByteArray& bytes)
{
    QByteArray out;
    // Five is the worst case, a CR: two bytes of line break and three of escape.
    out.reserve(bytes.size() * 5);
    for (char c : bytes)
        AppendEscape(out, static_cast<unsigned char>(c));
    return out;
}

bool IsMixedText(unsigned char b)
{
    return b >= 0x20 && b <= 0x7F;
}

QList<DisplayRun> FormatMixed(const QByteArray& bytes)
{
    QList<DisplayRun> runs;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const bool text = IsMixedText(static_cast<unsigned char>(bytes[i]));
        QByteArray run;
        // The byte that set text passes this test again, so no run is empty and i always advances.
        while (i < bytes.size() && IsMixedText(static_cast<unsigned char>(bytes[i])) == text) {
            if (text)
                run.append(bytes[i]);
            else
                AppendEscape(run, static_cast<unsigned char>(bytes[i]));
            ++i;
        }
        runs.append({run, text ? ColourBlack : ColourBlue});
    }
    return runs;
}
} // namespace

bool HasCR(const QByteArray& bytes)
{
    return bytes.contains('\r');
}

QList<DisplayRun> FormatBlock(const QByteArray& bytes, int view)
{
    if (bytes.isEmpty())
        return {};
    switch (view) {
    case ViewHex:
        return {{FormatHex(bytes), ColourBlue}};
    case ViewMixed:
        return FormatMixed(bytes);
    default:
        return {{FormatAscii(bytes), ColourBlack}};
    }
}

QByteArray StampText(const QDateTime& when)
{
    const QLocale locale;
    // The long time format of many locales names the time zone; the stamp does not.
    QString format;
    bool quoted = false;
    for (QChar c : locale.timeFormat(QLocale::LongFormat)) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // A quoted t is literal text and stays, as do the quote marks themselves.
        if (quoted || c != QLatin1Char('t'))
            format.append(c);
    }
    // Dropping the zone can leave a blank behind: "HH:mm:ss t" becomes "HH:mm:ss".
    format = format.simplified();
    const QString text = QLatin1Char('(') + locale.toString(when.date(), QLocale::ShortFormat) +
                         QLatin1Char(' ') + locale.toString(when.time(), format) + QLatin1Char(')');
    return ToCp1252(text);
}

QByteArray LineEndTracker::Next(const QByteArray& text, bool data)
{
    if (!data)
        return text;
    QByteArray out = text;
    if (endsWithCrLf_ && out.startsWith('\n'))
        out.remove(0, 1);
    if (!out.isEmpty())
        endsWithCrLf_ = out.endsWith("\r\n");
    return out;
}
