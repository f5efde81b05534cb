#pragma once
// The byte a key press stands for in a terminal, as the keyboard of a serial
// terminal makes it: Ctrl+letter is its control code, and so are Ctrl+@
// (also Ctrl+Space and Ctrl+2: NUL), Ctrl+[ (ESC), Ctrl+\ (FS), Ctrl+] (GS),
// Ctrl+^ (RS) and Ctrl+_ (US); Return and Enter CR, Backspace BS, Esc ESC,
// Tab HT; a printable character its Windows-1252 byte.
#include <QString>
#include <Qt>

// Sets *byte and returns true when the key press makes a character to send;
// false for keys that make none (arrows, function keys, Ctrl+X/C/V, which are
// the Edit menu's, and characters without a Windows-1252 code).
bool TypedByte(int key, Qt::KeyboardModifiers modifiers, const QString& text, char* byte);
