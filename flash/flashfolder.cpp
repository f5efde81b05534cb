#include "flash/flashfolder.h"

#include <QDir>

QString FlashFolderFromSetting(const QString& saved)
{
    QString folder = saved;
    const int first = folder.indexOf(QLatin1Char('\\'));
    if (first >= 0 && first == folder.size() - 1)
        folder.chop(1);
    if (folder == QLatin1String("ERROR"))
        folder = QDir::homePath();
    return folder;
}
