// The board's side of the editing, which is BoardEditor's: the figures,
// cursors, scrolling, popup and properties dialog that the editor asks for,
// and the handlers that pass menu items, mouse and keys through to it.
#include "designer/board/kuvacanvas.h"
#include "designer/board/kuvio.h"
#include "designer/board/piirtopohja.h"
#include "designer/dialogs/ominaisuus.h"
#include "ui_kuva.h"

#include <QScrollArea>
#include <QScrollBar>

namespace
{
QCursor EditingCursor(EditCursor cursor)
{
    if (cursor == EditCursor::Default || cursor == EditCursor::Move)
        return cursor == EditCursor::Move ? Qt::SizeAllCursor : Qt::ArrowCursor;
    InitDesignerResources();
    const char* name = cursor == EditCursor::Connect  ? "YHDISTA"
                       : cursor == EditCursor::Delete ? "POISTA"
                                                      : "KOPIOI";
    return QCursor(QPixmap(QStringLiteral(":/designer/") + QString::fromLatin1(name)), 0, 0);
}
} // namespace

// ------------------------------------------------------- commands and input

void Tpiirtopohja::NewModemMenuClick(QAction* typeItem)
{
    MouseX = 30;
    MouseY = 50;
    NewModemItemClick(typeItem);
}

void Tpiirtopohja::NewModemItemClick(QAction* typeItem)
{
    if (!typeItem)
        return;
    LastTypeItem = typeItem;
    NewModem(typeItem->property("modemType").toByteArray(), typeItem->data().toInt() == 1);
}

void Tpiirtopohja::KuvioMouseDown(TKuvio* figure, Qt::MouseButton button, QPoint pos)
{
    PressOnModem(figure->Model(), button, pos);
}

void Tpiirtopohja::KuvioMouseMove(TKuvio* figure, QPoint pos)
{
    figure->setCursor(ui->canvas->cursor());
    MoveOverModem(figure->Model(), pos);
}

void Tpiirtopohja::KuvioMouseUp(TKuvio* figure, Qt::MouseButton, QPoint)
{
    ReleaseOnModem(figure->Model());
}

bool Tpiirtopohja::FormKeyDown(int key)
{
    if (key != Qt::Key_Insert)
        return KeyDown(key);
    if (LastTypeItem && MayInsert())
        NewModemItemClick(LastTypeItem);
    return true;
}

// ------------------------------------------------------- the editor's view

void Tpiirtopohja::ModemAdded(Modem* modem)
{
    auto* figure = new TKuvio(modem, ui->canvas);
    figures_.insert(modem, figure);
    AttachFigure(figure);
    if (modem->IsMobile)
        figure->ShowAsMobile();
    if (modem == Master)
        figure->ShowAsMaster();
}

void Tpiirtopohja::ModemRemoving(Modem* modem)
{
    if (ominaisuus)
        ominaisuus->ModemDeleted(modem);
    DiscardFigure(figures_.take(modem));
    TestsForget(modem);
}

void Tpiirtopohja::SetLook(Modem* modem, ModemLook look)
{
    if (look == ModemLook::Master)
        FigureOf(modem)->ShowAsMaster();
    else
        FigureOf(modem)->ShowAsModem();
}

void Tpiirtopohja::ModemMoved(Modem* modem)
{
    FigureOf(modem)->SyncToModel();
    UpdateCanvasSize();
    ui->canvas->update();
}

void Tpiirtopohja::RaiseModem(Modem* modem)
{
    FigureOf(modem)->BringFigureToFront();
}

void Tpiirtopohja::PrepareNewModem(Modem* modem)
{
    ReadModemTypeInfo(modem);
    ReadTypeDefaults(modem);
}

void Tpiirtopohja::OpenProperties(Modem* modem)
{
    if (!ominaisuus)
        return;
    ominaisuus->ShowModem(modem);
    // Opened by a command (a modem put down, Enter, a menu): typing goes to
    // its name at once. A click that only makes the open window follow the
    // selection leaves the keyboard on the board.
    ominaisuus->activateWindow();
}

void Tpiirtopohja::FollowSelection(Modem* modem)
{
    if (ominaisuus && ominaisuus->isVisible())
        ominaisuus->ShowModem(modem);
}

void Tpiirtopohja::ShowModemPopup(Modem* modem, QPoint pos)
{
    ui->PopupMenu2->popup(FigureOf(modem)->mapToGlobal(pos));
}

void Tpiirtopohja::SetBoardCursor(EditCursor cursor)
{
    ui->canvas->setCursor(EditingCursor(cursor));
}

void Tpiirtopohja::SetModemCursors(const QCursor& cursor)
{
    for (TKuvio* figure : std::as_const(figures_))
        figure->setCursor(cursor);
}

void Tpiirtopohja::ResetCursors()
{
    SetBoardCursor(EditCursor::Default);
    SetModemCursors(Qt::ArrowCursor);
}

ScrollView Tpiirtopohja::Scrolling() const
{
    const QScrollBar* h = ui->scroller->horizontalScrollBar();
    const QScrollBar* v = ui->scroller->verticalScrollBar();
    return {h->value(), v->value(),  h->maximum(),
            v->maximum(), ui->scroller->viewport()->size(), ui->scroller->size()};
}

void Tpiirtopohja::ScrollBy(int dx, int dy)
{
    QScrollBar* h = ui->scroller->horizontalScrollBar();
    QScrollBar* v = ui->scroller->verticalScrollBar();
    if (dx)
        h->setValue(h->value() + dx);
    if (dy)
        v->setValue(v->value() + dy);
}

void Tpiirtopohja::Repaint()
{
    ui->canvas->update();
}
