#pragma once
// A file dialog that a window keeps and shows again and again.
class QFileDialog;

// Runs dialog modally and returns its result. Qt leaves the file-name
// completer's popup on screen when the dialog closes while it shows (a name
// typed, then Enter); over the window below it would take the next click.
// The popup is hidden before this returns.
int ExecKeptFileDialog(QFileDialog& dialog);
