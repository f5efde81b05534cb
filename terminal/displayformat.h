#pragma once
// How a terminal turns a block of bytes into text for its display and log.
// Text stays 8-bit (Windows-1252): one received byte is one logged byte.
#include <QByteArray>
#include <QDateTime>
#include <QList>

// Views of the terminal: received bytes as text, as hexadecimal escapes, or mixed.
enum TerminalView { ViewAscii = 0, ViewHex = 1, ViewMixed = 2 };

// Colour codes of appended text: 0 black, 1 blue (0,0,255), 2 maroon (128,0,0).
enum TerminalColour { ColourBlack = 0, ColourBlue = 1, ColourMaroon = 2 };

struct DisplayRun {
    QByteArray text; // 8-bit text; line breaks are CR LF
    int colour;      // TerminalColour

    bool operator==(const DisplayRun& o) const { return text == o.text && colour == o.colour; }
};

// True when bytes hold a CR (13).
bool HasCR(const QByteArray& bytes);

// Formats one block by view (TerminalView; anything else counts as ASCII):
// ASCII is one black run (controls other than CR, LF, BS become blanks, a CR
// becomes CR LF, an LF right after a CR of the block is dropped); HEX is one
// blue run of "\XX" escapes with CR LF before each CR's escape; Mixed cuts
// the block into black runs of 0x20..0x7F and blue runs of escapes. An empty
// block gives no runs. Never fails; bytes are only read.
QList<DisplayRun> FormatBlock(const QByteArray& bytes, int view);

// The time stamp put before a batch: "(" + short date + " " + long time + ")"
// in the locale's formats, without a time-zone name.
QByteArray StampText(const QDateTime& when);

// Remembers how the text given to the display so far ended, so that a leading
// LF is dropped only where the text before it ended with a CR's line break
// (a CR at the end of one batch and an LF at the start of the next make one
// line break, while an LF-only device keeps every line break).
class LineEndTracker
{
public:
    // The part of text to append: text without its leading LF when the data
    // text appended before ended with CR LF; then notes how text ends. Texts
    // that are not data (time stamps) pass unchanged and are not noted.
    QByteArray Next(const QByteArray& text, bool data = true);
    void Reset() { endsWithCrLf_ = false; }

private:
    bool endsWithCrLf_ = false;
};
