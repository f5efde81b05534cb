#include "host/filedialog.h"

#include "platform/settings.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>

int ExecKeptFileDialog(QFileDialog& dialog)
{
    const int result = dialog.exec();
    for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
        if (completer->popup())
            completer->popup()->hide();
    }
    return result;
}

QString RunFileDialog(QWidget* parent, const FileDialogRequest& request)
{
    // A fresh dialog each time: an old one keeps its last selection.
    QFileDialog d(parent);
    d.setObjectName(request.objectName);
    d.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setWindowTitle(request.title);
    d.setNameFilter(request.filter);
    // Qt adds it only to a name without a suffix, and asks about replacing
    // a file under the name with it.
    d.setDefaultSuffix(request.suffix);
    const QFileInfo proposed(request.proposed);
    d.setDirectory(!request.proposed.isEmpty() && proposed.isAbsolute()
                       ? proposed.absolutePath()
                       : LastFileFolder(request.kind));
    if (!request.proposed.isEmpty())
        d.selectFile(proposed.fileName());
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return QString();
    const QString chosen = QFileInfo(d.selectedFiles().first()).absoluteFilePath();
    KeepFileFolder(request.kind, chosen);
    return chosen;
}
