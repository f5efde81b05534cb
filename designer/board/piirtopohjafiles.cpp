// The board's side of its file commands, which are BoardFiles': the file
// dialogs, the figures of a file's network, and the File menu's recent items.
#include "designer/board/kuvio.h"
#include "designer/board/piirtopohja.h"
#include "designer/dialogs/prj_ominaisuus.h"
#include "host/filedialog.h"
#include "ui_kuva.h"

#include <QScrollArea>

namespace
{
const char* const kRecentProperty = "recentFile";
} // namespace

QString Tpiirtopohja::RunFileDialog(bool save, const QString& filter, const QString& suffix,
                                    const QString& proposed, const QString& title)
{
    FileDialogRequest request;
    request.kind = suffix == QLatin1String("kpf")   ? QStringLiteral("Project")
                   : suffix == QLatin1String("kof") ? QStringLiteral("Single modem")
                                                    : QStringLiteral("Modem data");
    request.save = save;
    request.title = title;
    request.filter = filter;
    request.suffix = suffix;
    request.proposed = proposed;
    request.objectName = save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1");
    return ::RunFileDialog(this, request);
}

void Tpiirtopohja::DropFigures()
{
    // With the canvas hidden, figures come and go without the window system
    // looking for the widget under the mouse each time. Files are opened from
    // menu commands only, never inside a figure's own handler, so the old
    // figures go at once: a thousand deferred deletions would each search the
    // whole queue of posted events. The canvas comes back with the new ones.
    ui->canvas->hide();
    qDeleteAll(figures_);
    figures_.clear();
}

void Tpiirtopohja::ModemsReplaced()
{
    if (!SingleMode) {
        ui->MobileRoutes1->setChecked(MobileRoutes);
        ui->MobileRoutes1->setEnabled(!Project.IsVirtualRouting());
    }
    for (Modem* m = Modems; m; m = m->Next)
        ModemAdded(m);
    Types.ReadFileTypeInfo(Modems, FactoryMode());
    // Only a board on screen showed it; a hidden board keeps it as it was.
    if (isVisible())
        ui->canvas->show();
    DrawNetwork();
    emit Events().FileRead();
}

QPoint Tpiirtopohja::ViewCentre() const
{
    const QSize middle = ui->scroller->viewport()->size() / 2;
    return QPoint(middle.width(), middle.height());
}

void Tpiirtopohja::ShowNewProject()
{
    if (!prj_ominaisuus)
        return;
    prj_ominaisuus->NewProject = true;
    prj_ominaisuus->show();
}

// ------------------------------------------------------- recent-file items

void Tpiirtopohja::FileListChanged()
{
    RemoveFileListItems();
    AddFileListItems();
}

void Tpiirtopohja::AddFileListItems()
{
    for (int n = 1; n < RecentFiles::Slots; ++n) {
        const QString path = FileList().Slot(n);
        if (path.isEmpty())
            continue;
        QString caption = path;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = ui->Tiedosto1->addAction(caption);
        a->setProperty(kRecentProperty, path);
        const QString hint = QStringLiteral("File %1 %2").arg(n).arg(path);
        a->setStatusTip(hint);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, [this, a] { FileListItemClick(a); });
        recentItems_.append(a);
    }
}

void Tpiirtopohja::RemoveFileListItems()
{
    for (QAction* a : std::as_const(recentItems_)) {
        ui->Tiedosto1->removeAction(a);
        a->deleteLater();
    }
    recentItems_.clear();
}

void Tpiirtopohja::FileListItemClick(QAction* item)
{
    OpenRecent(item->property(kRecentProperty).toString());
}
