#include "terminal/typedkey.h"

#include "platform/codepage.h"

bool TypedByte(int key, Qt::KeyboardModifiers modifiers, const QString& text, char* byte)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    if (ctrl && !alt && key >= Qt::Key_A && key <= Qt::Key_Z) {
        if (key == Qt::Key_X || key == Qt::Key_C || key == Qt::Key_V)
            return false;
        *byte = char(key - Qt::Key_A + 1);
        return true;
    }
    if (ctrl && !alt) {
        // The rest of the C0 codes, where an ASCII keyboard has them:
        // Ctrl+@ (and Ctrl+Space, Ctrl+2) NUL, Ctrl+[ ESC, Ctrl+\ FS,
        // Ctrl+] GS, Ctrl+^ RS, Ctrl+_ US.
        switch (key) {
        case Qt::Key_At:
        case Qt::Key_Space:
        case Qt::Key_2:
            *byte = '\0';
            return true;
        case Qt::Key_BracketLeft:
        case Qt::Key_Backslash:
        case Qt::Key_BracketRight:
        case Qt::Key_AsciiCircum:
        case Qt::Key_Underscore:
            *byte = char(key - Qt::Key_At);
            return true;
        default:
            break;
        }
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        *byte = '\r';
        return true;
    case Qt::Key_Backspace:
        *byte = '\b';
        return true;
    case Qt::Key_Escape:
        *byte = '\x1b';
        return true;
    case Qt::Key_Tab:
        *byte = '\t';
        return true;
    default:
        break;
    }
    // AltGr arrives as Ctrl+Alt and makes ordinary characters.
    if ((ctrl && !alt) || text.size() != 1 || !text[0].isPrint())
        return false;
    const QByteArray b = ToCp1252(text);
    if (b.size() != 1 || (b[0] == '?' && text[0] != QLatin1Char('?')))
        return false;
    *byte = b[0];
    return true;
}
