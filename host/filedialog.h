#pragma once
// The program's file dialogs.
#include <QString>

class QFileDialog;
class QWidget;

// Runs dialog modally and returns its result. Qt leaves the file-name
// completer's popup on screen when the dialog closes while it shows (a name
// typed, then Enter); over the window below it would take the next click.
// The popup is hidden before this returns.
int ExecKeptFileDialog(QFileDialog& dialog);

// A file dialog for one kind of file.
struct FileDialogRequest {
    QString kind;       // the key its folder is kept under (LastFileFolder())
    bool save = false;  // a name to write (any), else an existing file to read
    QString title;
    QString filter;
    QString suffix;     // added to a typed name that has none; empty: nothing
    QString proposed;   // the name preselected; an absolute path also gives the folder
    QString objectName; // what tests find the dialog by
};

// Runs a fresh modal dialog for request, opening in proposed's folder when it
// is an absolute path, else in the folder last used for the kind (else the
// home folder). Gives the absolute path chosen and keeps its folder for the
// kind; empty (nothing kept) when cancelled.
QString RunFileDialog(QWidget* parent, const FileDialogRequest& request);
