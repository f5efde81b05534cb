/*
 * Runs a reusable file dialog, then hides completer popups still open and passes the result on.
 */
#include "host/filedialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>

int ExecKeptFileDialog(QFileDialog& dialog)
{
    const int result = dialog.exec();
    for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
        if (completer->popup())
            completer->popup()->hide();
    }
    return result;
}
