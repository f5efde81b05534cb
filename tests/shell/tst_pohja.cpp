// The main window's tool bar, menus, menu merging of MDI children, exit path,
// tool-button protocol and about box.
#include "designer/board/kuvacanvas.h"
#include "designer/board/kuvio.h"
#include "designer/board/piirtopohja.h"
#include "ui_kuva.h"
#include "shell/about.h"
#include "host/mdichild.h"
#include "shell/pohja.h"
#include "support/answerer.h"
#include "support/pty.h"
#include "support/tempprogramini.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace
{

// An MDI child with menus of its own and a say in the program's exit.
class TestChild : public QWidget, public MdiChild
{
public:
    // The menus get the child as their Qt parent, so destroying its MDI window takes them along
    // and nobody deletes them separately. Titles carry a running number from 0: name "A" with two
    // menus gives "A menu 0" and "A menu 1". With 0 the list stays empty, which is how a child
    // without menus of its own is played.
    TestChild(QStringList* askLog, const QString& name, bool agrees, int menus)
        : log_(askLog), name_(name), agrees_(agrees)
    {
        for (int i = 0; i < menus; ++i)
            menus_.append(new QMenu(QStringLiteral("%1 menu %2").arg(name).arg(i), this));
    }
    QList<QMenu*> MergedMenus() const override { return menus_; }
    // The name goes into the log before the answer is returned, so a refusal is recorded too and
    // the log reads as the exact order in which the children were asked.
    bool CanCloseForExit() override
    {
        log_->append(name_);
        return agrees_;
    }

private:
    // Not owned. It points at the fixture's asked_, which has to outlive the child.
    QStringList* log_;
    QString name_;
    bool agrees_;
    QList<QMenu*> menus_;
};

// Keeps the order of the list, so comparing the result checks the arrangement of the menus as well
// as their presence.
QStringList Titles(const QList<QMenu*>& menus)
{
    QStringList titles;
    for (QMenu* m : menus)
        titles.append(m->title());
    return titles;
}

// Hidden actions are skipped and a separator becomes "-", so one list comparison covers wording,
// order and grouping. Visibility is read as it stands at the moment of the call; for a menu that
// adjusts itself when opening, emit aboutToShow first.
QStringList VisibleTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        if (a->isVisible())
            texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

} // namespace

class TstPohja : public QObject
{
    Q_OBJECT
    TempProgramIni ini_;
    std::unique_ptr<TPohjafrm> w_;
    // Filled by the TestChild objects through their log pointer. It is emptied in init, so names
    // from one data row don't run into the next.
    QStringList asked_;

    // Searches the whole object tree under the window by object name, not by the text shown, and
    // yields nullptr when nothing has that name. Renaming an object in the form therefore breaks
    // the cases here even if the visible caption stays the same.
    QMenu* Menu(const char* name) { return w_->findChild<QMenu*>(name); }
    QAction* Action(const char* name) { return w_->findChild<QAction*>(name); }

private slots:
    // Qt Test calls this before each test function and again before each of its data rows, so a
    // case starts with a fresh window. The environment is set ahead of the constructor, because a
    // value set later would be missed by anything read during construction. If a check in here
    // fails, the test function itself is not run.
    void init()
    {
        qputenv("KELVAT_INSTALL", ini_.FilePath("none.ini").toLocal8Bit());
        qputenv("KELVAT_KMF_DIR", ini_.Folder().toLocal8Bit());
        w_ = std::make_unique<TPohjafrm>(QStringList{"kelvat3"});
        // The global holds a plain pointer to the window that w_ owns, and it has to be set again
        // for each new window.
        Pohjafrm = w_.get();
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
        asked_.clear();
    }
    // The about box is a child of the window, so it has to go first: destroying the window deletes
    // its children, and deleting the box after that would be a second deletion. Cases that make no
    // box pass through here as well, where deleting a null pointer does nothing.
    void cleanup()
    {
        delete aboutfrm;
        w_.reset();
    }

    // The row name is more than a label: toolButtons() uses it as the object name of the action to
    // look up. The states are those of a window without children, which is why the terminal's
    // Setup and Program buttons are expected disabled.
    void toolButtons_data()
    {
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("visible");
        QTest::newRow("OpenBtn") << "New Port"
                                 << "Open new terminal port." << true << true;
        QTest::newRow("SetupBtn") << "Setup"
                                  << "Change terminal window com port settings" << false << true;
        QTest::newRow("ProgramBtn")
            << "Toggle Program mode Normal mode"
            << "Toggle between Program mode setting and Normal mode settings." << false << true;
        QTest::newRow("DrawingBtn") << "Routing setup"
                                    << "Designing routes and setting up modems." << true << true;
        QTest::newRow("SingleModemBtn") << "Single modem setup"
                                        << "Setup properties for single modem." << true << true;
        QTest::newRow("FlashBtn") << "Flash update"
                                  << "Update Flash to modem." << true << true;
        // The disabled state goes with the hidden one, since Qt reports an invisible action as
        // disabled. Once toolButtonProtocol() makes this button visible, its start row expects it
        // enabled.
        QTest::newRow("FlashmBtn") << "Multi Flash"
                                   << "Flashing multiply modems." << false << false;
        QTest::newRow("CutBtn") << "Cut"
                                << "Cut selected text to clipboard." << true << true;
        QTest::newRow("CopyBtn") << "Copy"
                                 << "Copy selected text to clipboard." << true << true;
        QTest::newRow("PasteBtn") << "Paste"
                                  << "Paste contents of clipboard to current insert point." << true
                                  << true;
        QTest::newRow("PrintBtn") << "Print"
                                  << "Print contents of current window" << true << true;
        QTest::newRow("SpeedButton1") << "Printer setup"
                                      << "Change printer settings." << true << true;
        QTest::newRow("TietojaBtn") << "Information about the program."
                                    << "Information about the program." << true << true;
    }
    void toolButtons()
    {
        // An unknown name ends the case at the next check instead of dereferencing a null action.
        const QString name = QTest::currentDataTag();
        QAction* button = Action(qPrintable(name));
        QVERIFY(button);
        QTEST(button->toolTip(), "tip");
        QTEST(button->statusTip(), "status");
        QTEST(button->isEnabled(), "enabled");
        QTEST(button->isVisible(), "visible");
        QVERIFY(!button->icon().isNull());
        // A default QKeySequence is empty, so this demands that the button has no key of its own.
        QCOMPARE(button->shortcut(), QKeySequence());
    }

    void toolBarOrderAndGroups()
    {
        QCOMPARE(w_->findChild<QToolBar*>("SpeedPanel")->height(), 30);
        // The actions come in the order in which they stand on the bar, with "|" for a separator.
        // Hidden actions are listed too, so FlashmBtn appears in the expected string although the
        // user doesn't see it.
        QStringList order;
        for (QAction* a : w_->findChild<QToolBar*>("SpeedPanel")->actions())
            order.append(a->isSeparator() ? QStringLiteral("|") : a->objectName());
        QCOMPARE(order.join(' '),
                 QString("OpenBtn SetupBtn ProgramBtn | DrawingBtn SingleModemBtn | FlashBtn "
                         "FlashmBtn | CutBtn CopyBtn PasteBtn | PrintBtn SpeedButton1 | "
                         "TietojaBtn"));
    }

    void statusBarShowsTheLongHint()
    {
        // The hint is delivered as the event Qt sends when the pointer rests on an action, without
        // moving the mouse. QMainWindow answers it by showing the text in its status bar, and
        // sendEvent returns after that is done, so the message can be compared at once.
        QStatusTipEvent tip(w_->OpenBtn->statusTip());
        QCoreApplication::sendEvent(w_.get(), &tip);
        QCOMPARE(w_->statusBar()->currentMessage(), QString("Open new terminal port."));
    }

    // A menu closed with Escape leaves no title shown as chosen, so neither
    // its hint nor the keys: they go back to where the user was typing.
    void menuClosedWithEscapeLeavesNoHint()
    {
        QMenuBar* bar = w_->menuBar();
        QMenu* function = Menu("Tiedosto1");
        // The line edit stands for the place where the user was typing. It must really have the
        // focus before the menu opens, otherwise the last check would prove nothing about the
        // focus coming back.
        auto* typing = new QLineEdit;
        w_->findChild<QMdiArea*>()->addSubWindow(typing)->show();
        typing->setFocus();
        QTRY_VERIFY(typing->hasFocus());
        QTest::mouseMove(bar, bar->actionGeometry(function->menuAction()).center());
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(function->menuAction()).center());
        QTRY_VERIFY(function->isVisible());
        QTRY_COMPARE(w_->statusBar()->currentMessage(), QString("Select function."));
        // The pointer is taken off the menu bar before Escape is pressed. Left on the title, it
        // could highlight it again and bring the hint back for a reason that has nothing to do
        // with closing the menu.
        QWidget* area = w_->findChild<QMdiArea*>()->viewport();
        QTest::mouseMove(area, area->rect().center());
        QTest::keyClick(function, Qt::Key_Escape);
        QTRY_VERIFY(!function->isVisible());
        // The message goes away through events that may arrive after the menu has closed, so this
        // retries for a while instead of comparing once.
        QTRY_COMPARE(w_->statusBar()->currentMessage(), QString());
        QVERIFY(!bar->activeAction());
        QVERIFY(typing->hasFocus()); // typed keys go where they went before
    }

    void mainMenu()
    {
        QCOMPARE(Titles(w_->ShownMenus()), QStringList({"&Function", "&Window", "&Help"}));
        QMenu* function = Menu("Tiedosto1");
        // Emitting the signal by hand runs whatever is connected to the opening of the menu,
        // without a popup that would have to be closed again. It has to come before VisibleTexts,
        // which reads the visibility those slots leave behind.
        emit function->aboutToShow();
        QCOMPARE(VisibleTexts(function),
                 QStringList({"&Open terminal", "&Routing setup", "&Single modem setup",
                              "&Flash update", "-", "E&xit"}));
        // The trailing "-" has nothing after it as long as no terminal is open; the terminals'
        // entries are placed behind it.
        QCOMPARE(VisibleTexts(Menu("Ikkunat1")), QStringList({"&Cascade", "&Tile", "-"}));
        QCOMPARE(VisibleTexts(Menu("Ohje1")), QStringList({"&About.."}));
        QCOMPARE(Action("SingleModemSetup1")->toolTip(), QString("Single Setup"));
        QCOMPARE(Action("SingleModemSetup1")->statusTip(),
                 QString("Setup properties for single modem."));
        QCOMPARE(function->menuAction()->statusTip(), QString("Select function."));
        emit Menu("PopupMenu1")->aboutToShow();
        QCOMPARE(VisibleTexts(Menu("PopupMenu1")),
                 QStringList(
                     {"&Open terminal", "&Routing setup", "&Single modem setup", "&Flash update"}));
        QCOMPARE(VisibleTexts(Menu("PopupMenu2")), QStringList({"&Open terminal"}));
    }

    void factoryMenus()
    {
        // Setting the flag alone changes no menu. The items follow it at the next aboutToShow, so
        // the signal is emitted again after each change, also after switching back.
        w_->FactoryMode = true; // as the factory word would have set it
        emit Menu("Tiedosto1")->aboutToShow();
        QVERIFY(Action("Flashmonta1")->isVisible());
        QVERIFY(Action("Flashmonta1")->isEnabled());
        emit Menu("PopupMenu1")->aboutToShow();
        QVERIFY(Action("MultiFlash1")->isVisible());
        w_->FactoryMode = false;
        emit Menu("Tiedosto1")->aboutToShow();
        QVERIFY(!Action("Flashmonta1")->isVisible());
    }

    // "make kmf": the chosen export becomes <type>.kmf in the folder of the
    // definition files, which the program says; a faulty one is reported and
    // leaves the old file.
    void makeKmf()
    {
        // Replaces the folder set in init for this case, so the written definition file lands in a
        // directory of its own that is removed at the end of the function.
        QTemporaryDir kmf;
        qputenv("KELVAT_KMF_DIR", kmf.path().toLocal8Bit());
        // The variable must name the directory above builder/, which holds both the input text and
        // the expected result.
        const QString data = qEnvironmentVariable("KELVAT_TEST_DATA") + "/builder/";
        // The dialog opens where the last input was chosen, at first at home.
        QString startsIn = QDir::homePath();
        QStringList titles;
        // Has to be called before the action is triggered. The trigger does not return until the
        // dialog is closed, and the zero timer fires inside the dialog's own event loop. The
        // expected folder moves along: the first dialog must open at home, then startsIn becomes
        // the builder folder, which the second dialog must show. The captured references stay
        // valid because both calls finish within this function.
        const auto choose = [this, &startsIn, &titles](const QString& path) {
            QTimer::singleShot(0, w_.get(), [this, path, &startsIn, &titles] {
                auto* d = w_->findChild<QFileDialog*>(QStringLiteral("OpenDialog1"));
                QVERIFY(d);
                titles << d->windowTitle();
                QCOMPARE(d->directory().absolutePath(), QDir(startsIn).absolutePath());
                startsIn = QFileInfo(path).absolutePath();
                d->selectFile(path);
                // QFileDialog::accept is protected, so it is called by name through the
                // meta-object. In the same thread that is a direct call.
                QMetaObject::invokeMethod(d, "accept");
            });
        };
        RecordingAnswerer answers;
        choose(data + "rm300.txt");
        Action("makekmf1")->trigger();
        // The dialog says what it opens, not only the program's name.
        QCOMPARE(titles, QStringList{QStringLiteral("Open tab-separated text to make kmf")});
        QCOMPARE(answers.Texts(), QStringList({"Definition file written: " + kmf.filePath("RM300.kmf")}));
        answers.Clear();
        // A byte-for-byte comparison with the stored result. The output is named RM300.kmf after
        // the modem type, not after the input rm300.txt. It is closed afterwards so that it can be
        // opened and read anew once the faulty input has been tried.
        QFile built(kmf.filePath("RM300.kmf"));
        QFile expected(data + "rm300.kmf");
        QVERIFY(built.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
        QCOMPARE(built.readAll(), expected.readAll());
        built.close();
        // This input names the same type, RM300, so writing it out would hit the file just built.
        // The inner block closes and flushes it before the dialog picks it.
        const QString bad = kmf.filePath("bad.txt");
        {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("RM300\t\r\nKelvat ini\t1\t\r\n");
        }
        choose(bad);
        Action("makekmf1")->trigger();
        // The answers were cleared after the first run, so this one message belongs to the faulty
        // input and no "written" message came with it.
        QCOMPARE(answers.Texts().size(), 1);
        QVERIFY(answers.Texts()[0].contains(QStringLiteral(">>>>>>>>")));
        QCOMPARE(answers.Icons(), QList<MsgIcon>{MsgIcon::Warning});
        QVERIFY(built.open(QIODevice::ReadOnly));
        // The expected file is still open and stands at its end after the first readAll. Without
        // going back to 0 the second read would return nothing.
        expected.seek(0);
        QCOMPARE(built.readAll(), expected.readAll());
        qunsetenv("KELVAT_KMF_DIR");
    }

    void cascadeKeepsEveryTitleBarInView_data()
    {
        // An index into the three windows in the order they are added. The middle and first
        // windows matter because cascading in creation order alone would leave the last one on
        // top.
        QTest::addColumn<int>("active");
        QTest::newRow("first window active") << 0;
        QTest::newRow("middle window active") << 1;
        QTest::newRow("last window active") << 2;
    }

    // Window > Cascade: no window lies over the title bar of a window behind
    // it, and the active window is in front, still active.
    void cascadeKeepsEveryTitleBarInView()
    {
        QFETCH(int, active);
        // A maximized window would not keep the requested size, so it is made normal first. 900 by
        // 700 leaves room for three windows of at least 400 by 250 to be shifted against each
        // other.
        w_->showNormal();
        w_->resize(900, 700);
        QList<QMdiSubWindow*> subs;
        for (int i = 0; i < 3; ++i) {
            auto* child = new TestChild(&asked_, QString::number(i), true, 0);
            child->setWindowTitle(QStringLiteral("Window %1").arg(i));
            child->setMinimumSize(400, 250);
            subs << w_->AddChild(child);
        }
        // The choice is made before Cascade runs, as the command takes the active window as it
        // finds it.
        w_->MdiArea()->setActiveSubWindow(subs[active]);
        Action("Limittin1")->trigger();
        QMdiSubWindow* front = subs[active];
        QCOMPARE(w_->MdiArea()->activeSubWindow(), front);
        // The stacking as the window system shows it: the last child on top.
        QList<QMdiSubWindow*> stacked;
        // Raising a widget moves it to the end of its parent's child list, so this list runs from
        // the rearmost window to the front one. The cast filters out other objects that may live
        // in the viewport.
        for (QObject* o : w_->MdiArea()->viewport()->children())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(o))
                stacked << sub;
        QCOMPARE(stacked.last(), front);
        for (int i = 0; i < stacked.size(); ++i) {
            // The title bar is worked out from the style: full width of the window, starting at
            // its top left corner, as high as the style says for this window. The geometry is
            // relative to the viewport, so the rectangles of different windows can be compared
            // directly.
            QStyleOptionTitleBar option;
            option.initFrom(stacked[i]);
            const int height =
                stacked[i]->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, stacked[i]);
            const QRect title(stacked[i]->geometry().topLeft(),
                              QSize(stacked[i]->width(), height));
            QVERIFY(w_->MdiArea()->viewport()->rect().contains(title));
            // Only windows further up the stack can cover this one, hence j starts at i + 1. With
            // three windows the pairs are 0-1, 0-2 and 1-2, and the front window has nothing to be
            // compared with.
            for (int j = i + 1; j < stacked.size(); ++j)
                QVERIFY2(!stacked[j]->geometry().intersects(title),
                         qPrintable(stacked[j]->windowTitle() + " covers the title bar of " +
                                    stacked[i]->windowTitle()));
        }
    }

    void childMenusStandInForFunction()
    {
        // A brings two menus and B none. With A active they take the place of Function while
        // Window and Help stay; activating B must bring Function back rather than leave A's menus
        // or a gap.
        auto* a = new TestChild(&asked_, "A", true, 2);
        auto* b = new TestChild(&asked_, "B", true, 0);
        QMdiSubWindow* subA = w_->AddChild(a);
        w_->MdiArea()->setActiveSubWindow(subA);
        QCOMPARE(Titles(w_->ShownMenus()),
                 QStringList({"A menu 0", "A menu 1", "&Window", "&Help"}));
        QMdiSubWindow* subB = w_->AddChild(b);
        w_->MdiArea()->setActiveSubWindow(subB);
        QCOMPARE(Titles(w_->ShownMenus()), QStringList({"&Function", "&Window", "&Help"}));
        w_->MdiArea()->setActiveSubWindow(subA);
        QCOMPARE(Titles(w_->ShownMenus()).first(), QString("A menu 0"));
        // This destroys the child and the menus it owns while they are shown in the bar. The
        // window has to drop them and fall back to Function, which may take a turn of the event
        // loop, so the next line retries.
        delete subA;
        QTRY_COMPARE(Titles(w_->ShownMenus()).first(), QString("&Function"));
        QCOMPARE(w_->ShownMenus().size(), 3);
    }

    // The first refusal ends the questioning. If B, the active one, says no, A isn't asked and the
    // log holds just "B". If A refuses, both names are in it, and the program stays open all the
    // same.
    void exitAsksChildrenActiveFirst_data()
    {
        QTest::addColumn<bool>("aAgrees");
        QTest::addColumn<bool>("bAgrees");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("ends");
        QTest::newRow("both agree") << true << true << QStringList{"B", "A"} << true;
        QTest::newRow("active refuses") << true << false << QStringList{"B"} << false;
        QTest::newRow("other refuses") << false << true << QStringList{"B", "A"} << false;
    }
    void exitAsksChildrenActiveFirst()
    {
        QFETCH(bool, aAgrees);
        QFETCH(bool, bAgrees);
        w_->AddChild(new TestChild(&asked_, "A", aAgrees, 0));
        // B is activated explicitly, so "B" before "A" in the log shows the active child going
        // first.
        QMdiSubWindow* b = w_->AddChild(new TestChild(&asked_, "B", bAgrees, 0));
        w_->MdiArea()->setActiveSubWindow(b);
        // The spy has to exist before the action is triggered, since it counts only signals
        // emitted after its construction.
        QSignalSpy ended(w_.get(), &TPohjafrm::Ended);
        Action("Lopeta1")->trigger();
        QTEST(asked_, "asked");
        QFETCH(bool, ends);
        QCOMPARE(ended.count(), ends ? 1 : 0);
        // Ending hides the main window but does not destroy it or its children. The object is
        // still there for these checks, and cleanup deletes it later.
        QCOMPARE(w_->isVisible(), !ends);
        QCOMPARE(w_->MdiChildren().size(), 2); // nothing was closed on the way
    }

    void toolButtonProtocol_data()
    {
        using E = TPohjafrm::ToolEvent;
        QTest::addColumn<QList<E>>("events");
        // Open Setup Program Drawing SingleModem Flash Flashm, 1 enabled
        QTest::addColumn<QString>("expected");
        // The digits follow the order given above: "1001111" is Open on, Setup and Program off,
        // and the remaining four on.
        QTest::newRow("start") << QList<E>{} << "1001111";
        QTest::newRow("board") << QList<E>{E::BoardCreated} << "0000000";
        QTest::newRow("board closed") << QList<E>{E::BoardCreated, E::BoardClosed} << "1001111";
        QTest::newRow("single flash") << QList<E>{E::SingleFlashCreated} << "0000000";
        QTest::newRow("single flash closed")
            << QList<E>{E::SingleFlashCreated, E::SingleFlashClosed} << "1001111";
        QTest::newRow("multi flash") << QList<E>{E::MultiFlashCreated} << "1000000";
        QTest::newRow("multi flash closed")
            << QList<E>{E::MultiFlashCreated, E::MultiFlashClosed} << "1001111";
        QTest::newRow("terminal") << QList<E>{E::TerminalActivated} << "1110001";
        QTest::newRow("terminal closed")
            << QList<E>{E::TerminalActivated, E::TerminalClosed} << "1001111";
        // Compare with "terminal closed" from the start state, which gives 1001111. Here the first
        // digit stays 0: the terminal's closing brings back the four on the right, but Open,
        // switched off for the board, is not returned.
        QTest::newRow("terminal closed while board open")
            << QList<E>{E::BoardCreated, E::TerminalActivated, E::TerminalClosed} << "0001111";
        QTest::newRow("terminal closed while multi flash open")
            << QList<E>{E::MultiFlashCreated, E::TerminalActivated, E::TerminalClosed} << "1001111";
        // Both windows have switched everything off, and the board's closing alone yields the
        // start pattern although the single flash window was not reported closed. An event sets
        // states and no tally of open windows is kept.
        QTest::newRow("last switch wins, nothing counted")
            << QList<E>{E::BoardCreated, E::SingleFlashCreated, E::BoardClosed} << "1001111";
    }
    void toolButtonProtocol()
    {
        QFETCH(QList<TPohjafrm::ToolEvent>, events);
        QFETCH(QString, expected);
        w_->FlashmBtn->setVisible(true); // as in factory mode: a hidden action reads disabled
        for (TPohjafrm::ToolEvent e : events)
            w_->SwitchToolButtons(e);
        // One character per button in the order of the data table, so a failed comparison shows
        // the whole pattern at once.
        QString state;
        for (QAction* b : {w_->OpenBtn, w_->SetupBtn, w_->ProgramBtn, w_->DrawingBtn,
                           w_->SingleModemBtn, w_->FlashBtn, w_->FlashmBtn})
            state += b->isEnabled() ? '1' : '0';
        QCOMPARE(state, expected);
        // Menu items are never switched.
        QVERIFY(Action("Uusi1")->isEnabled());
        QVERIFY(Action("Piirtopohja1")->isEnabled());
        // The buttons that no window switches stay as they were.
        for (QAction* b : {w_->CutBtn, w_->CopyBtn, w_->PasteBtn, w_->PrintBtn, w_->SpeedButton1,
                           w_->TietojaBtn})
            QVERIFY(b->isEnabled());
    }

    void oneDrawingBoardAndItsEditModes()
    {
        // Answers Yes in place of a user, so a question would not leave a modal box waiting.
        RecordingAnswerer answers(MsgAnswer::Yes);
        w_->DrawingBtn->trigger();
        QVERIFY(piirtopohja);
        Tpiirtopohja* board = piirtopohja.data();
        QCOMPARE(w_->MdiChildren(), QList<QWidget*>({board}));
        QVERIFY(!board->SingleMode);
        QVERIFY(!w_->OpenBtn->isEnabled());
        // The menu item is never disabled; it brings the open board forward.
        Action("SingleModemSetup1")->trigger();
        // The same single board is expected as before the click: the item for a single modem does
        // not add a second board.
        QCOMPARE(w_->MdiChildren(), QList<QWidget*>({board}));

        // Paste and Copy both lead to the copy mode, and entering one mode has to leave the other.
        // Cut is pressed again before Copy so that there is a delete mode to replace. The board is
        // empty here: unlike the shortcuts, the buttons set the mode without a modem.
        w_->CutBtn->trigger();
        QVERIFY(board->DeleteMode);
        w_->PasteBtn->trigger();
        QVERIFY(board->CopyMode);
        QVERIFY(!board->DeleteMode);
        w_->CutBtn->trigger();
        w_->CopyBtn->trigger();
        QVERIFY(board->CopyMode);
        QVERIFY(!board->DeleteMode);
        // With OpenBtn enabled (a terminal took the buttons) the board is left alone.
        w_->OpenBtn->setEnabled(true);
        w_->CutBtn->trigger();
        QVERIFY(!board->DeleteMode);
    }

    // Shortcuts of a child's menus follow the state without the menu being
    // opened again: the Modem menu opened on the empty board (to place a
    // modem) left Connect disabled.
    void boardShortcutsWithoutOpeningTheMenu()
    {
        w_->DrawingBtn->trigger();
        Tpiirtopohja* board = piirtopohja.data();
        QVERIFY(board);
        w_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
        // Plays the menu being opened on the empty board, which disables Connect. The signal is
        // not emitted again below, so the shortcut has to work on the state of the board and not
        // on the one left by this opening.
        emit board->Form()->Modeemi1->aboutToShow();
        QVERIFY(!board->Form()->Yhdist1->isEnabled());
        Modem* first = nullptr;
        for (int x : {100, 300}) {
            Modem* m = board->MakeModem(x, 100);
            m->TypeFile = "rm100";
            board->Append(m);
            m->ModemAddress = board->NextAddress();
            // Keeps the first modem of the loop; the second pass leaves the pointer as it is.
            first = first ? first : m;
        }
        board->ActiveModem = first;
        board->DrawNetwork();
        QTest::keyClick(board->Canvas(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(board->ConnectMode);
    }

    // After a delete no modem is active. The shortcuts of the Modem menu's
    // modes still work, since a mode waits for a press on a modem, and the
    // copy mode's press makes a copy; the menu opened without an active
    // modem still shows Copy disabled.
    void boardModeShortcutsAfterADelete_data()
    {
        // The key is carried as an int and turned back into Qt::Key where it is pressed.
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+C copy") << int(Qt::Key_C);
        QTest::newRow("Ctrl+X delete") << int(Qt::Key_X);
        QTest::newRow("Ctrl+O connect") << int(Qt::Key_O);
    }
    void boardModeShortcutsAfterADelete()
    {
        QFETCH(int, key);
        RecordingAnswerer answers(MsgAnswer::Yes);
        w_->DrawingBtn->trigger();
        Tpiirtopohja* board = piirtopohja.data();
        QVERIFY(board);
        w_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
        QList<Modem*> modems;
        for (int x : {100, 300}) {
            Modem* m = board->MakeModem(x, 100);
            m->TypeFile = "rm100";
            board->Append(m);
            m->ModemAddress = board->NextAddress();
            modems << m;
        }
        board->DrawNetwork();
        // The click makes the second modem the active one, which is what the Delete key below acts
        // on.
        QTest::mouseClick(board->FigureOf(modems[1]), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(board->ActiveModem, modems[1]);
        emit board->Form()->Modeemi1->aboutToShow();
        QTest::keyClick(board->Canvas(), Qt::Key_Delete);
        // The first modem is left and nothing is active. modems[1] is off the board from here on
        // and must not be used again.
        QCOMPARE(board->ModemList(), QList<Modem*>{modems[0]});
        QCOMPARE(board->ActiveModem, nullptr);
        QTest::keyClick(board->Canvas(), Qt::Key(key), Qt::ControlModifier);
        // The three checks together demand that the pressed shortcut's mode is on and the other
        // two are off.
        QCOMPARE(board->CopyMode, key == Qt::Key_C);
        QCOMPARE(board->DeleteMode, key == Qt::Key_X);
        QCOMPARE(board->ConnectMode, key == Qt::Key_O);
        // Pressing on the remaining modem raises the count from 1 to 2. The current modem is then
        // the copy, and it is still being dragged although the mouse button has been released.
        if (key == Qt::Key_C) {
            QTest::mouseClick(board->FigureOf(modems[0]), Qt::LeftButton, {}, QPoint(10, 10));
            QCOMPARE(board->Count(), 2);
            QVERIFY(board->CurrentModem != modems[0] && board->CurrentModem->Dragging);
        }
        // Escape leaves the mode. The active modem is then cleared by hand, because the steps
        // above may have set one and the menu is to be opened without any.
        QTest::keyClick(board->Canvas(), Qt::Key_Escape);
        board->ActiveModem = nullptr;
        emit board->Form()->Modeemi1->aboutToShow();
        QVERIFY(!board->Form()->Copy2->isEnabled());
        QVERIFY(board->Form()->Poista2->isEnabled());
        // One question in the whole case, for the Delete key. Entering a mode, delete mode
        // included, must not ask anything.
        QCOMPARE(answers.Texts(), QStringList{"Do you want to delete this modem ?"});
        // The answerer is a local and is gone by the time cleanup destroys the window. With
        // nothing marked as changed there is no reason to ask about saving then.
        board->Modified = false;
    }

    // No mode is offered where it has nothing to act on: on an empty board,
    // and Connect and Copy on a single-modem board.
    void boardModeShortcutsNeedAModem_data()
    {
        // Chooses which button opens the board. Delete mode has no row for the single-modem board,
        // since the rule there covers Copy and Connect.
        QTest::addColumn<bool>("single");
        QTest::addColumn<int>("key");
        QTest::newRow("empty board, Ctrl+C") << false << int(Qt::Key_C);
        QTest::newRow("empty board, Ctrl+X") << false << int(Qt::Key_X);
        QTest::newRow("empty board, Ctrl+O") << false << int(Qt::Key_O);
        QTest::newRow("single modem, Ctrl+C") << true << int(Qt::Key_C);
        QTest::newRow("single modem, Ctrl+O") << true << int(Qt::Key_O);
    }
    void boardModeShortcutsNeedAModem()
    {
        QFETCH(bool, single);
        QFETCH(int, key);
        (single ? w_->SingleModemBtn : w_->DrawingBtn)->trigger();
        Tpiirtopohja* board = piirtopohja.data();
        QVERIFY(board);
        w_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
        // The single-modem board gets a modem, so that a refused mode is due to the kind of board
        // and not to its being empty.
        if (single) {
            Modem* m = board->MakeModem(100, 100);
            m->TypeFile = "rm100";
            board->Append(m);
            board->DrawNetwork();
        }
        QTest::keyClick(board->Canvas(), Qt::Key(key), Qt::ControlModifier);
        QVERIFY(!board->CopyMode && !board->DeleteMode && !board->ConnectMode);
    }

    void aboutBox_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("OK button") << false;
        QTest::newRow("Enter") << true;
    }
    void aboutBox()
    {
        QFETCH(bool, byEnter);
        aboutfrm = new Taboutfrm(w_.get());
        bool shown = false;
        // Queued before the button is triggered, because the box is modal and the trigger doesn't
        // return until it closes. The timer fires inside the box's event loop, notes that it is up
        // and closes it in the way the row asks for. Capturing locals by reference works since
        // they live until the trigger has returned.
        QTimer::singleShot(0, aboutfrm, [&] {
            shown = aboutfrm->isVisible();
            if (byEnter)
                QTest::keyClick(aboutfrm, Qt::Key_Return);
            else
                aboutfrm->findChild<QPushButton*>("Button1")->click();
        });
        QTimer guard; // never leave a modal box up if the click went nowhere
        // Rejecting gives a result other than Accepted, so after 20 seconds the case fails at the
        // result check instead of hanging.
        connect(&guard, &QTimer::timeout, aboutfrm, &QDialog::reject);
        guard.start(20000);
        w_->TietojaBtn->trigger();
        QVERIFY(shown);
        QCOMPARE(aboutfrm->result(), int(QDialog::Accepted));
        QCOMPARE(aboutfrm->windowTitle(), QString("About"));
        QCOMPARE(aboutfrm->size(), QSize(275, 126));
        // The middle of the main window in screen coordinates. The box is measured with its frame,
        // and the 4 pixels leave room for rounding and for the frames.
        const QPoint centre = w_->mapToGlobal(QPoint(w_->width() / 2, w_->height() / 2));
        QVERIFY(qAbs(aboutfrm->frameGeometry().center().x() - centre.x()) <= 4);
        QVERIFY(qAbs(aboutfrm->frameGeometry().center().y() - centre.y()) <= 4);
    }
};

QTEST_MAIN(TstPohja)
#include "tst_pohja.moc"
