#include "shell/pohja.h"

#include "designer/files/kmfbuilder.h"
#include "designer/model/kmffile.h"
#include "designer/board/piirtopohja.h"
#include "host/printchoice.h"
#include "host/messagepresenter.h"
#include "flash/flash.h"
#include "flash/mulflash.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/message.h"
#include "platform/postedmessage.h"
#include "platform/settings.h"
#include "platform/terminationsignals.h"
#include "serial/comm95.h"
#include "shell/about.h"
#include "host/filedialog.h"
#include "host/mdichild.h"
#include "host/mdiwindow.h"
#include "host/menubarescape.h"
#include "shell/remotestart.h"
#include "shell/toolicons.h"
#include "terminal/rxtxsaat.h"
#include "terminal/terminal.h"
#include "terminal/transmit.h"
#include "ui_pohja.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPrinter>
#include <QPointer>
#include <QTimer>

// CreateForms assigns this when the constructor has returned, so code that runs inside the
// constructor still finds it null.
TPohjafrm* Pohjafrm = nullptr;

namespace
{

const QString kStartPosition = QStringLiteral("Start Position");

} // namespace

TPohjafrm::TPohjafrm(const QStringList& args, QWidget* parent)
    : QMainWindow(parent), ui(new Ui::TPohjafrm)
{
    ui->setupUi(this);
    // These aliases must be set before FormCreate runs, which already changes the visibility of
    // FlashmBtn, and before SwitchToolButtons is first called.
    OpenBtn = ui->OpenBtn;
    SetupBtn = ui->SetupBtn;
    ProgramBtn = ui->ProgramBtn;
    DrawingBtn = ui->DrawingBtn;
    SingleModemBtn = ui->SingleModemBtn;
    FlashBtn = ui->FlashBtn;
    FlashmBtn = ui->FlashmBtn;
    CutBtn = ui->CutBtn;
    CopyBtn = ui->CopyBtn;
    PasteBtn = ui->PasteBtn;
    PrintBtn = ui->PrintBtn;
    SpeedButton1 = ui->SpeedButton1;
    TietojaBtn = ui->TietojaBtn;
    for (QAction* button : ui->SpeedPanel->actions())
        button->setIcon(ToolButtonIcon(button->objectName()));
    // A menu title in the menu bar shows the status tip of the menu's action, not that of the
    // menu, so the text is copied across.
    for (QMenu* menu : {ui->Tiedosto1, ui->Ikkunat1, ui->Ohje1})
        menu->menuAction()->setStatusTip(menu->statusTip());
    LeaveMenuBarOnEscape(menuBar());
    // Clicks on the empty area arrive at the viewport, not at the QMdiArea itself, so the filter
    // has to sit there.
    ui->MdiArea->viewport()->installEventFilter(this);
    ui->SpeedPanel->installEventFilter(this);
    ConnectCommands();
    SetHost(this);
    FormCreate(args);
}

TPohjafrm::~TPohjafrm()
{
    // Children go first, while the window they call on in their destructors
    // is still whole; no close handler of theirs runs.
    disconnect(ui->MdiArea, nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    // subWindowList returns a list of its own, so deleting the windows does not disturb the loop.
    for (QMdiSubWindow* sub : ui->MdiArea->subWindowList())
        delete sub;
    if (Pohjafrm == this)
        Pohjafrm = nullptr;
    // Another host may have been set since; only this window's own registration is withdrawn.
    if (Host() == this)
        SetHost(nullptr);
}

void TPohjafrm::ConnectCommands()
{
    const auto on = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, handler);
    };
    for (QAction* a : {ui->OpenBtn, ui->Uusi1, ui->NewPort1, ui->NewPort2})
        on(a, [this] { OpenNewTerminal(); });
    for (QAction* a : {ui->DrawingBtn, ui->Piirtopohja1, ui->Drawing1})
        on(a, [this] { OpenDrawingBoard(false); });
    for (QAction* a : {ui->SingleModemBtn, ui->SingleModemSetup1, ui->Singlemodem1})
        on(a, [this] { OpenDrawingBoard(true); });
    for (QAction* a : {ui->FlashBtn, ui->Flashyksi1, ui->SingleFlash1})
        on(a, [this] { OpenSingleFlash(); });
    for (QAction* a : {ui->FlashmBtn, ui->Flashmonta1, ui->MultiFlash1})
        on(a, [this] { OpenMultiFlash(); });
    for (QAction* a : {ui->TietojaBtn, ui->Tietoja1})
        on(a, [this] { ShowAbout(); });
    on(ui->Limittin1, [this] { CascadeWindows(ui->MdiArea); });
    on(ui->Jrjest1, [this] { ui->MdiArea->tileSubWindows(); });
    on(ui->Lopeta1, [this] { close(); });
    on(ui->makekmf1, [this] { MakeKmf(); });
    on(ui->CutBtn, [this] { EditCommand(0); });
    on(ui->CopyBtn, [this] { EditCommand(1); });
    on(ui->PasteBtn, [this] { EditCommand(2); });
    on(ui->SpeedButton1, [this] { RunPrinterSetup(); });
    on(ui->PrintBtn, [this] { PrintCommand(); });
    on(ui->SetupBtn, [this] {
        if (Tterminaali* terminal = ActiveTerminal())
            terminal->Asetukset1Click(ui->SetupBtn);
    });
    on(ui->ProgramBtn, [this] {
        if (Tterminaali* terminal = ActiveTerminal())
            terminal->ProgSettings1Click();
    });
    ConnectWindowHooks();
}

void TPohjafrm::ConnectWindowHooks()
{
    // FactoryMode is decided in FormCreate, after these connections are made, so it is read each
    // time the menu opens and not once here.
    connect(ui->Tiedosto1, &QMenu::aboutToShow, this, [this] {
        ui->Flashmonta1->setVisible(FactoryMode);
        ui->Flashmonta1->setEnabled(FactoryMode);
    });
    connect(ui->PopupMenu1, &QMenu::aboutToShow, this,
            [this] { ui->MultiFlash1->setVisible(FactoryMode); });
    connect(ui->MdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateMenus(); });
    // Follows the whole application gaining or losing the focus, which the MDI area's own
    // activation signal does not cover.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    AppActivate();
                else
                    AppDeactivate();
            });
}

void TPohjafrm::FormCreate(const QStringList& args)
{
    const IniFile ini(ProgramIniPath());
    const int state = ini.ReadInteger(kStartPosition, QStringLiteral("WindowState"), 2);
    if (state != 2) {
        move(ini.ReadInteger(kStartPosition, QStringLiteral("Left"), 0),
             ini.ReadInteger(kStartPosition, QStringLiteral("Top"), 0));
        resize(ini.ReadInteger(kStartPosition, QStringLiteral("Width"), 200),
               ini.ReadInteger(kStartPosition, QStringLiteral("Height"), 200));
    }
    setWindowState(state == 1   ? Qt::WindowMinimized
                   : state == 2 ? Qt::WindowMaximized
                                : Qt::WindowNoState);

    if (args.size() < 2)
        return;
    const StartWord word = ReadStartWord(args);
    FactoryMode = word == StartWord::Factory;
    FlashmBtn->setVisible(FactoryMode);
    ui->makekmf1->setVisible(FactoryMode);
    if (word == StartWord::Remote)
        BeginUnattended(args.mid(2));
}

void TPohjafrm::BeginUnattended(const QStringList& after)
{
    remoteArgs_ = after;
    // From here on nobody may be watching: also a box raised while the other
    // windows are still being made closes itself, and a signal that comes
    // before the run ends the program in order.
    unattendedBoxes_ = std::make_unique<SelfClosingBoxes>(TCMultiFlashDlg::UnattendedBoxSeconds());
    auto* stop = new TerminationSignals(this);
    connect(stop, &TerminationSignals::Received, this, &TPohjafrm::StopUnattended);
    PostMessage(this, WM_POHJA_REMOTESTART, 0, 0);
}

void TPohjafrm::FormClose()
{
    const bool maximised = isMaximized();
    QList<QPair<QByteArray, QByteArray>> values;
    if (!maximised) {
        // Frame position and client size, as they are read back at start;
        // a minimised window still has the bounds it had before.
        const QRect r(pos(), size());
        values = {{"Left", QByteArray::number(r.x())},
                  {"Top", QByteArray::number(r.y())},
                  {"Width", QByteArray::number(r.width())},
                  {"Height", QByteArray::number(r.height())}};
    }
    values.append({"WindowState", QByteArray::number(maximised ? 2 : isMinimized() ? 1 : 0)});
    // One write of the file, and none when nothing moved: every write waits
    // for the disk, which on a busy one kept the program alive for a second
    // after its window had closed.
    IniFile(ProgramIniPath()).WriteStrings(ToCp1252(kStartPosition), values);
}

void TPohjafrm::RemoteStart()
{
    const RemoteStartArgs args = ParseRemoteStart(remoteArgs_);
    if (!args.error.isEmpty()) {
        // A bad index is never passed on to the flash dialog.
        TCMultiFlashDlg::ReportUnattended(args.error, MsgIcon::Error);
        EndUnattended();
        return;
    }
    StartMultiFlashAuto(args);
}

// The four-port dialog's automatic start (it takes the missing-file path for
// an empty file name itself).
void TPohjafrm::StartMultiFlashAuto(const RemoteStartArgs& args)
{
    OpenMultiFlash();
    TCMultiFlashDlg* dialog = CMultiFlashDlg;
    // The dialog ends the unattended run; the program then closes, telling a
    // calling script by its exit status whether every position succeeded.
    connect(
        dialog, &TCMultiFlashDlg::AutomaticRunEnded, this,
        [this](bool failed) {
            if (failed)
                EndUnattended();
            else
                close();
        },
        Qt::QueuedConnection);
    dialog->StartAuto(args.basePort, args.portMask, args.update ? 1 : 0, args.fileName);
}

void TPohjafrm::StopUnattended()
{
    // Stopped by a signal, the run ends as an interrupt does, with the status
    // of a failed run, instead of dying in the middle of a write; no box,
    // open or to come, holds it.
    exitCode_ = 1;
    if (stopping_)
        return;
    stopping_ = true;
    AnswerBoxesAtOnce(QStringLiteral("the run was stopped"));
    // Before any box lets its job go on: a job that sees the stop raises no
    // box and opens no port.
    if (CMultiFlashDlg)
        CMultiFlashDlg->CancelJobs();
    DismissMessageBoxes();
    QTimer::singleShot(0, this, [this] {
        if (CMultiFlashDlg && CMultiFlashDlg->Running()) {
            CMultiFlashDlg->Interrupt(true); // ends the run as failed, and the program
            return;
        }
        exitCode_ = 1;
        emit Ended();
    });
}

void TPohjafrm::EndUnattended()
{
    // Set before close(), which runs closeEvent at once: a child that refuses there resets the
    // status to 0, and setting it afterwards would undo that.
    exitCode_ = 1;
    close();
}

bool TPohjafrm::event(QEvent* e)
{
    if (const PostedMessage* m = AsPostedMessage(e)) {
        if (m->message == WM_POHJA_REMOTESTART) {
            RemoteStart();
            return true;
        }
    }
    return QMainWindow::event(e);
}

void TPohjafrm::closeEvent(QCloseEvent* e)
{
    // Each child is asked before anything is saved, and the first refusal ends the closing.
    // Windows that are not an MdiChild are not asked.
    for (QWidget* child : MdiChildren()) {
        MdiChild* asked = dynamic_cast<MdiChild*>(child);
        if (asked && !asked->CanCloseForExit()) {
            e->ignore();
            // The user stays in the program after a refusal, so a status of 1 from an unattended
            // run must not be reported when the window is closed later.
            exitCode_ = 0;
            return;
        }
    }
    FormClose();
    e->accept();
    // main has this signal on a queued connection and reads the exit status there, so the status
    // must be final by now. Closing the last window does not end the program by itself.
    emit Ended();
}

bool TPohjafrm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && watched == ui->MdiArea->viewport()) {
        const auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::RightButton)
            FormMouseUp(me->globalPosition().toPoint());
    } else if (e->type() == QEvent::MouseButtonPress && watched == ui->SpeedPanel) {
        const auto* me = static_cast<QMouseEvent*>(e);
        const Qt::KeyboardModifiers both = Qt::ShiftModifier | Qt::ControlModifier;
        if (me->button() == Qt::RightButton && (me->modifiers() & both) == both)
            SpeedPanelMouseDown();
    }
    // The clicks are only observed: the event goes on to its widget after either menu or window
    // has been opened.
    return QMainWindow::eventFilter(watched, e);
}

void TPohjafrm::SwitchToolButtons(ToolEvent event)
{
    // The two lists differ only in OpenBtn. It stays enabled beside the multi flash dialog, so
    // terminals can still be opened there, while a board or single flash dialog disables it.
    // EditCommand reads that state to choose its target.
    const QList<QAction*> boardAndFlash = {OpenBtn, DrawingBtn, SingleModemBtn, FlashBtn,
                                           FlashmBtn};
    const QList<QAction*> multiFlash = {DrawingBtn, SingleModemBtn, FlashBtn, FlashmBtn};
    const auto set = [](const QList<QAction*>& buttons, bool enabled) {
        for (QAction* b : buttons)
            b->setEnabled(enabled);
    };
    switch (event) {
    case ToolEvent::BoardCreated:
    case ToolEvent::SingleFlashCreated:
        set(boardAndFlash, false);
        break;
    case ToolEvent::BoardClosed:
    case ToolEvent::SingleFlashClosed:
        set(boardAndFlash, true);
        break;
    case ToolEvent::MultiFlashCreated:
        set(multiFlash, false);
        break;
    case ToolEvent::MultiFlashClosed:
        set(multiFlash, true);
        break;
    // FlashmBtn is left out on purpose of this list: multi flash stays available beside a
    // terminal, whose port can be handed over by ReleasePorts and RestorePorts.
    case ToolEvent::TerminalActivated:
        set({DrawingBtn, SingleModemBtn, FlashBtn}, false);
        set({SetupBtn, ProgramBtn}, true);
        break;
    case ToolEvent::TerminalClosed:
        set({SetupBtn, ProgramBtn}, false);
        set(multiFlash, true);
        break;
    }
}

void TPohjafrm::CloseMainWindow()
{
    close();
}

void TPohjafrm::CloseMainWindowSoon()
{
    // Queued, so the caller's own handler has returned before closeEvent runs and child windows
    // are asked to close.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TPohjafrm::StopContinuousSend()
{
    // Lahetys is null until CreateForms has reached it. A hidden window, or one whose
    // LahetaEnabled() is true, is left alone.
    if (Lahetys && Lahetys->isVisible() && !Lahetys->LahetaEnabled())
        Lahetys->PeruutaClick(nullptr);
}

QMdiArea* TPohjafrm::MdiArea() const
{
    return ui->MdiArea;
}

QMdiSubWindow* TPohjafrm::AddChild(QWidget* child)
{
    QMdiSubWindow* sub = ui->MdiArea->addSubWindow(child);
    sub->show();
    FitInArea(sub);
    // The area may activate the window before the child has seen its first
    // showing; activating it once more lets the child see its activation.
    if (ui->MdiArea->activeSubWindow() == sub) {
        ui->MdiArea->setActiveSubWindow(nullptr);
        ui->MdiArea->setActiveSubWindow(sub);
    }
    return sub;
}

QList<QWidget*> TPohjafrm::MdiChildren() const
{
    // The history has the most recently activated window last, so it is walked backwards and the
    // result starts with the current one. With A, then B, then C activated, the list is C, B, A.
    QList<QMdiSubWindow*> order = ui->MdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    QList<QWidget*> children;
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if ((*it)->widget())
            children.append((*it)->widget());
    return children;
}

QWidget* TPohjafrm::ActiveChild() const
{
    // The current window stays current while another application is active.
    QMdiSubWindow* sub = ui->MdiArea->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

QList<QMenu*> TPohjafrm::ShownMenus() const
{
    QList<QMenu*> menus;
    for (QAction* a : menuBar()->actions())
        if (a->menu())
            menus.append(a->menu());
    return menus;
}

void TPohjafrm::UpdateMenus()
{
    QList<QMenu*> merged;
    // A child may bring its own menus, which replace the file menu; the window and help menus
    // follow in either case.
    if (const MdiChild* child = dynamic_cast<const MdiChild*>(ActiveChild()))
        merged = child->MergedMenus();
    if (merged.isEmpty())
        merged = {ui->Tiedosto1};
    merged << ui->Ikkunat1 << ui->Ohje1;
    // Activation signals come often, and rebuilding an unchanged menu bar would be needless work.
    // Clearing it below removes the entries but does not delete the menus, which can be added
    // again.
    if (ShownMenus() == merged)
        return;
    menuBar()->clear();
    for (QMenu* menu : merged)
        menuBar()->addMenu(menu);
}

void TPohjafrm::AddTerminalWindow(Tterminaali* terminal, const QString& caption)
{
    auto* item = new QAction(caption, this);
    item->setStatusTip(QStringLiteral("Open window ") + caption);
    item->setToolTip(item->statusTip());
    // The item is the context of the connection below, so deleting it in RemoveTerminalWindow also
    // drops that connection, and a later destruction of the terminal cannot reach a dead item.
    connect(item, &QAction::triggered, this, [this, item] { WindowItemClick(item); });
    // A terminal that goes without saying so leaves no item behind either.
    connect(terminal, &QObject::destroyed, item, [this, item] { DropTerminalItem(item); });
    ui->Ikkunat1->addAction(item);
    terminalItems_.append({item, terminal});
    // The terminal takes the first free slot. When all are taken it still has its menu item, but
    // MirrorKey and MirrorBlock do not reach it.
    for (QPointer<Tterminaali>& slot : slots_) {
        if (!slot) {
            slot = terminal;
            break;
        }
    }
}

void TPohjafrm::RemoveTerminalWindow(Tterminaali* terminal, const QString& caption)
{
    Q_UNUSED(caption) // the terminal itself says which item is its own
    for (int i = terminalItems_.size() - 1; i >= 0; --i) {
        // The loop runs from the end, so removing an entry does not shift the ones still to be
        // visited.
        if (terminalItems_[i].terminal == terminal) {
            delete terminalItems_[i].action;
            terminalItems_.removeAt(i);
        }
    }
    for (QPointer<Tterminaali>& slot : slots_)
        if (slot == terminal)
            slot = nullptr;
}

void TPohjafrm::DropTerminalItem(QAction* item)
{
    for (int i = 0; i < terminalItems_.size(); ++i) {
        if (terminalItems_[i].action == item) {
            terminalItems_.removeAt(i);
            delete item;
            return;
        }
    }
}

void TPohjafrm::RenameTerminalWindow(Tterminaali* terminal, const QString& oldCaption,
                                     const QString& newCaption)
{
    Q_UNUSED(oldCaption) // two terminals may bear one caption: rename by identity
    for (const TerminalItem& item : terminalItems_) {
        if (item.terminal == terminal) {
            item.action->setText(newCaption);
            return;
        }
    }
}

QList<QAction*> TPohjafrm::TerminalItems() const
{
    QList<QAction*> items;
    for (const TerminalItem& item : terminalItems_)
        items.append(item.action);
    return items;
}

Tterminaali* TPohjafrm::TerminalSlot(int index) const
{
    // An index out of range and an empty slot both give null.
    return index >= 0 && index < int(slots_.size()) ? slots_[size_t(index)].data() : nullptr;
}

void TPohjafrm::WindowItemClick(QAction* item)
{
    for (const TerminalItem& entry : terminalItems_) {
        if (entry.action == item && entry.terminal) {
            BringToFront(entry.terminal);
            return;
        }
    }
}

void TPohjafrm::MirrorKey(Tterminaali* source, char ch)
{
    // The source is passed over, as its own key would otherwise come back to it. The target is
    // also the context of the queued call, so a terminal destroyed in the meantime simply does not
    // get the key.
    for (const QPointer<Tterminaali>& slot : slots_) {
        Tterminaali* target = slot.data();
        if (!target || target == source || !target->MirrorOption())
            continue;
        // Posted: the target types it after the source's key handling ended.
        QMetaObject::invokeMethod(
            target, [target, ch] { target->MirroredKey(ch); }, Qt::QueuedConnection);
    }
}

void TPohjafrm::MirrorBlock(Tterminaali* source, const QByteArray& bytes)
{
    // Collected first: a target's sending may change the slots.
    QList<QPointer<Tterminaali>> targets;
    for (const QPointer<Tterminaali>& slot : slots_)
        if (slot && slot != source && slot->MirrorOption())
            targets.append(slot);
    // Each pointer is tested again, since sending to one target may have destroyed a later one.
    // Every target gets its own deep copy of the bytes, independent of the caller's buffer.
    for (const QPointer<Tterminaali>& target : targets)
        if (target)
            target->SendBlock(QByteArray(bytes.constData(), bytes.size()), true);
}

void TPohjafrm::ShowAbout()
{
    if (!aboutfrm)
        return;
    // Centres the box on the main window. With the window's inside at (100, 50) and 1000 by 700 in
    // size, the centre is (600, 400), and a box of 300 by 200 goes to (450, 300).
    const QPoint centre = mapToGlobal(QPoint(width() / 2, height() / 2));
    aboutfrm->move(centre.x() - aboutfrm->width() / 2, centre.y() - aboutfrm->height() / 2);
    aboutfrm->exec();
}

QPrinter* TPohjafrm::Printer()
{
    // Made at first use and then kept, so the choice from the printer setup still holds at the
    // next print. The window keeps ownership of the returned pointer.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    return printer_.get();
}

void TPohjafrm::RunPrinterSetup()
{
    SetUpPrinter(Printer(), this);
}

// Boards and flash dialogs: one of each kind at a time.
void TPohjafrm::OpenDrawingBoard(bool singleMode)
{
    // One board at a time: a second command brings the open one forward.
    if (BringToFront(piirtopohja.data()))
        return;
    QMdiSubWindow* sub = AddChild(new Tpiirtopohja(singleMode));
    if (!singleMode)
        sub->showMaximized();
}

void TPohjafrm::OpenSingleFlash()
{
    if (BringToFront(CSingleFlashDlg))
        return;
    // The global is set before AddChild shows the dialog, so code that runs during the showing
    // already finds it.
    CSingleFlashDlg = new TCSingleFlashDlg;
    PlaceFlashDialog(AddChild(CSingleFlashDlg), frameGeometry().height());
}

QWidget* TPohjafrm::OpenMultiFlash()
{
    if (BringToFront(CMultiFlashDlg))
        return nullptr;
    CMultiFlashDlg = new TCMultiFlashDlg;
    PlaceFlashDialog(AddChild(CMultiFlashDlg), height());
    return CMultiFlashDlg;
}

void TPohjafrm::PlaceFlashDialog(QMdiSubWindow* sub, int fromHeight)
{
    // A fixed dialog frame: no resizing, no maximising.
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    sub->adjustSize();
    sub->setMaximumSize(sub->size()); // the whole form, which scrolls when smaller
    int top = fromHeight / 2 - sub->height() / 2;
    if (top > ui->SpeedPanel->height())
        top -= ui->SpeedPanel->height();
    // In a main window smaller than the dialog, centring would push its left
    // and top edges, and the controls there, out of reach.
    sub->move(qMax(0, frameGeometry().width() / 2 - sub->width() / 2), qMax(0, top));
    FitInArea(sub);
}

void TPohjafrm::MakeKmf()
{
    FileDialogRequest request;
    request.kind = QStringLiteral("Definition input");
    request.title = QStringLiteral("Open tab-separated text to make kmf");
    request.filter = QStringLiteral("text file (*.txt)");
    request.suffix = QStringLiteral("txt");
    request.objectName = QStringLiteral("OpenDialog1");
    const QString input = RunFileDialog(this, request);
    if (input.isEmpty())
        return;
    const QStringList folders = DefinitionFolders();
    const QString folder = DefinitionWriteFolder(folders);
    if (folder.isEmpty()) {
        ShowError(QStringLiteral("No folder for definition files can be written: %1")
                      .arg(folders.join(QStringLiteral(", "))));
        return;
    }
    QString written, why;
    if (!KmfBuilder::Make(input, folder, &written, &why)) {
        ShowWarning(why);
        return;
    }
    ShowMessage(QStringLiteral("Definition file written: %1").arg(written));
}

void TPohjafrm::OpenNewTerminal()
{
    // The terminal asks for its settings and registers itself when first shown.
    terminaali = new Tterminaali;
    AddChild(terminaali);
}

Tterminaali* TPohjafrm::ActiveTerminal() const
{
    // Null when there is no current window or it is a board or flash dialog, so callers also use
    // this as their test for the kind of window.
    return dynamic_cast<Tterminaali*>(ActiveChild());
}

void TPohjafrm::AppActivate()
{
    if (Tterminaali* terminal = ActiveTerminal())
        terminal->Active = true;
    else if (auto* board = dynamic_cast<Tpiirtopohja*>(ActiveChild()))
        board->Redraw();
}

void TPohjafrm::AppDeactivate()
{
    // ActiveChild uses the current window, which is kept while another application has the focus,
    // so the terminal marked here is still found.
    if (Tterminaali* terminal = ActiveTerminal())
        terminal->Active = false;
}

void TPohjafrm::FormMouseUp(const QPoint& globalPos)
{
    // An empty area offers the opening commands and a current terminal gets its own menu; with a
    // board or flash dialog in front no menu appears.
    if (MdiChildren().isEmpty())
        ui->PopupMenu1->popup(globalPos);
    else if (ActiveTerminal())
        ui->PopupMenu2->popup(globalPos);
}

void TPohjafrm::SpeedPanelMouseDown()
{
    Tterminaali* terminal = ActiveTerminal();
    if (terminal && puskuriensaato)
        puskuriensaato->Open(terminal);
}

void TPohjafrm::EditCommand(int which)
{
    QWidget* child = ActiveChild();
    if (!child)
        return;
    Tterminaali* terminal = ActiveTerminal();
    // OpenBtn serves as the mode: enabled, the command goes to the current terminal; disabled, a
    // board or single flash dialog is open and BoardEditCommand takes only the board.
    if (OpenBtn->isEnabled() && terminal) {
        if (which == 0)
            terminal->Leikkaa1Click();
        else if (which == 1)
            terminal->Kopioi1Click();
        else
            terminal->Liit1Click();
    } else if (!OpenBtn->isEnabled()) {
        BoardEditCommand(child, which);
    }
}

// Cut puts the drawing board into delete mode, copy and paste into copy mode.
void TPohjafrm::BoardEditCommand(QWidget* child, int which)
{
    auto* board = dynamic_cast<Tpiirtopohja*>(child);
    if (!board)
        return;
    if (which == 0)
        board->Poista2Click();
    else
        board->Copy2Click();
}

void TPohjafrm::PrintCommand()
{
    if (Tterminaali* terminal = ActiveTerminal())
        terminal->Print1Click();
    else if (auto* board = dynamic_cast<Tpiirtopohja*>(ActiveChild()))
        board->Drawing1Click();
}

void TPohjafrm::ReleasePorts(int mask)
{
    HandOverPorts(mask, false);
}

void TPohjafrm::RestorePorts(int mask)
{
    HandOverPorts(mask, true);
}

void TPohjafrm::HandOverPorts(int mask, bool restore)
{
    // Works on a list taken beforehand. With fewer than two MDI windows nothing is done, even if
    // the single one is a terminal.
    const QList<QWidget*> children = MdiChildren();
    if (children.size() < 2)
        return;
    for (QWidget* child : children) {
        auto* terminal = dynamic_cast<Tterminaali*>(child);
        if (!terminal || !terminal->CommPort1)
            continue;
        // Bit n of the mask stands for port number n: mask 6 is binary 110, so terminals on ports
        // 1 and 2 are handled and one on port 3 is passed over.
        if (!(mask & (1 << int(terminal->CommPort1->Portin_nro()))))
            continue;
        if (restore)
            terminal->RestorePort();
        else
            terminal->ReleasePort();
    }
}
