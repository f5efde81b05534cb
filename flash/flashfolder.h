#pragma once
// The folder that a flash dialog's open-file dialog starts in, from the
// "Directory" text saved in the program ini file.
#include <QString>

// A text whose first backslash is its last character (a drive root as the
// settings file holds it, "C:\") loses that backslash; "ERROR", the text that
// stands for no folder, gives the home folder (the program's own is seldom
// the user's to write); anything else is returned as it is.
QString FlashFolderFromSetting(const QString& saved);
