#pragma once
// The factory-mode builder of definition files: turns the tab-separated
// export of a modem type's spreadsheet into its definition file, stamped with
// the checksum the drawing board tests. No window is needed.
//
// Input: lines ended by CR LF, at most 79 characters each, fields separated
// by tabs. Line 1: the type's base name and a tab. Then [Version] key and
// value lines up to a line holding ">>>>>>>>", a heading line, and parameter
// lines up to the next such line: an item line (kind letter, tab, class
// character, ..., label, help text), its visibility line (tab, tab, mask)
// and, for kind R, one line per list item (tab, tab, item text).
#include <QByteArray>
#include <QString>

class KmfBuilder
{
public:
    static constexpr int LineLimit = 79;

    // Checks the whole input and builds the file. True with the base name and
    // the file's bytes; false with why (naming the line) and nothing built.
    static bool Build(const QByteArray& input, QByteArray& baseName, QByteArray& kmf, QString* why);

    // Reads inputPath, builds, and writes folder/<base name>.kmf through a
    // temporary file and a rename, so an old file stays whole until the new
    // one is complete. A file of the same name in another letter case is
    // then removed: the new one replaces it. False with why; outPath gets
    // the file written.
    static bool Make(const QString& inputPath, const QString& folder, QString* outPath, QString* why);
};
