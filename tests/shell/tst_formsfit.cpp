// Every window and dialog of the program, opened as the program opens it, at
// the default font: no control's text is cut (each control is at least as
// large as its text needs), no control lies outside its window, and the
// whole window can be seen (CTest runs this on a 1280x1024 and on a 1024x768
// screen). A new form joins the table in forms_data().
#include "designer/dialogs/arvotaulu.h"
#include "designer/dialogs/ominaisuus.h"
#include "designer/board/piirtopohja.h"
#include "designer/dialogs/prj_ominaisuus.h"
#include "designer/board/status.h"
#include "designer/dialogs/suoja.h"
#include "flash/flash.h"
#include "flash/mulflash.h"
#include "serial/comm95.h"
#include "shell/about.h"
#include "shell/pohja.h"
#include "support/answerer.h"
#include "support/formfit.h"
#include "support/pty.h"
#include "support/tempprogramini.h"
#include "support/testfiles.h"
#include "terminal/Txtest.h"
#include "terminal/asetus.h"
#include "terminal/rxtxsaat.h"
#include "terminal/script.h"
#include "terminal/terminal.h"
#include "terminal/transmit.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace
{
const int kWait = 10000;

// The size a control needs to show its text whole; an empty size when it
// shows no text of its own (then only its place is checked).
QSize Needed(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty())
            return {};
        if (label->wordWrap())
            return QSize(0, label->heightForWidth(label->width()));
        return label->sizeHint();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        if (button->text().isEmpty())
            return {};
        // The style gives every push button a minimum width of its own (80 in
        // Fusion) beyond what the text needs; the text and the frame count.
        QStyleOptionButton option;
        option.initFrom(button);
        const QStyle* style = button->style();
        const int frame = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
                          2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        return QSize(text.width() + frame, button->sizeHint().height());
    }
    if (const auto* tool = qobject_cast<const QToolButton*>(w))
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return {};
    if (const auto* check = qobject_cast<const QAbstractButton*>(w))
        return check->text().isEmpty() ? QSize() : check->sizeHint();
    if (qobject_cast<const QGroupBox*>(w))
        return w->minimumSizeHint(); // its title and its layout's minimum
    if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return w->minimumSizeHint(); // the longest item or value
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QProgressBar*>(w))
        return QSize(0, w->minimumSizeHint().height());
    return {};
}

// Parts of a compound control (a spin box's edit) are the control's business.
bool PartOfCompound(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p))
            return true;
    return false;
}

bool InsideScrolledContent(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()))
            if (area->viewport() == p)
                return true;
    return false;
}

// Every cut text and every control outside its parent or its window, one
// line each.
QStringList Problems(QWidget* window)
{
    QStringList problems;
    const QString title = window->metaObject()->className();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow() || PartOfCompound(w, window))
            continue;
        const QString name = QStringLiteral("%1::%2 (%3)")
                                 .arg(title, w->objectName(), w->metaObject()->className());
        const QSize need = Needed(w);
        if (need.isValid() && (w->width() < need.width() || w->height() < need.height()))
            problems << QStringLiteral("%1 is %2x%3, its text needs %4x%5")
                            .arg(name)
                            .arg(w->width())
                            .arg(w->height())
                            .arg(need.width())
                            .arg(need.height());
        // A scroll area's content is larger than its view by design.
        if (InsideScrolledContent(w, window) || qobject_cast<QAbstractScrollArea*>(w->parentWidget()))
            continue;
        QWidget* parent = w->parentWidget();
        if (!parent->rect().contains(w->geometry()))
            problems << QStringLiteral("%1 at %2,%3 %4x%5 lies outside its parent %6 (%7x%8)")
                            .arg(name)
                            .arg(w->x())
                            .arg(w->y())
                            .arg(w->width())
                            .arg(w->height())
                            .arg(parent->objectName())
                            .arg(parent->width())
                            .arg(parent->height());
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!window->rect().contains(inWindow))
            problems << QStringLiteral("%1 lies outside the window").arg(name);
    }
    // A window the user cannot widen shows its whole caption beside the
    // frame's buttons (about 32 pixels each).
    QWidget* frame = window->parentWidget() && qobject_cast<QMdiSubWindow*>(window->parentWidget())
                         ? window->parentWidget()
                         : window;
    // A window that cannot grow offers no maximise button either.
    const bool fixedSize = frame->minimumSize() == frame->maximumSize();
    const bool fixedBySize = window->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed &&
                             window->sizePolicy().verticalPolicy() == QSizePolicy::Fixed;
    const Qt::WindowFlags flags = frame->windowFlags();
    const Qt::WindowFlags type = flags & Qt::WindowType_Mask;
    // Without a customised frame, normal and MDI windows get every button.
    const bool maximises = (flags & Qt::WindowMaximizeButtonHint) ||
                           (!(flags & Qt::CustomizeWindowHint) &&
                            (type == Qt::Window || type == Qt::SubWindow));
    if ((fixedSize || fixedBySize) && maximises)
        problems << QStringLiteral("%1 cannot grow but offers a maximise button").arg(title);
    if (frame->minimumWidth() == frame->maximumWidth()) {
        const int need = frame->fontMetrics().horizontalAdvance(window->windowTitle()) + 3 * 32;
        if (frame->width() < need)
            problems << QStringLiteral("%1: the caption \"%2\" needs %3 pixels, the window is %4")
                            .arg(title, window->windowTitle())
                            .arg(need)
                            .arg(frame->width());
    }
    return problems;
}

// A window that reaches past what the user can see: an MDI child's frame
// beyond the main window's area, any other window beyond the screen's
// available area. Empty when the whole of it can be seen.
QString OutOfReach(QWidget* window)
{
    QRect outer = window->frameGeometry();
    QRect room = window->screen()->availableGeometry();
    QString where = QStringLiteral("the screen");
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (!sub->mdiArea())
            return {};
        outer = sub->geometry();
        room = sub->mdiArea()->viewport()->rect();
        where = QStringLiteral("the main window's area");
    }
    if (room.contains(outer))
        return {};
    return QStringLiteral("%1 at %2,%3 %4x%5 reaches past %6 (%7,%8 %9x%10)")
        .arg(QString::fromLatin1(window->metaObject()->className()))
        .arg(outer.x())
        .arg(outer.y())
        .arg(outer.width())
        .arg(outer.height())
        .arg(where)
        .arg(room.x())
        .arg(room.y())
        .arg(room.width())
        .arg(room.height());
}

// Opens a form as the program does and returns the window to walk.
using Opener = std::function<QWidget*()>;

// The settings dialog of a new terminal is walked inside its modal showing,
// then answered with OK on COM1.
QStringList settingsProblems;
void WalkSettingsThenOk()
{
    QTimer::singleShot(20, [] {
        if (!portinasetus || !portinasetus->isVisible()) {
            WalkSettingsThenOk();
            return;
        }
        settingsProblems = Problems(portinasetus);
        portinasetus->findChild<QRadioButton*>(QStringLiteral("portinnro_0"))->setChecked(true);
        portinasetus->findChild<QPushButton*>("OK")->click();
    });
}
} // namespace

Q_DECLARE_METATYPE(Opener)

class TestFormsFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void forms_data();
    void forms();
    void newTerminalOpensAtItsFormSize();
    void reachableInSmallMainWindow_data() { forms_data(); }
    void reachableInSmallMainWindow();

private:
    void CloseAll();

    TempProgramIni ini_{QStringLiteral("kelvat3.ini")};
    PtyPair pty_[1];
    std::unique_ptr<RecordingAnswerer> answers_;
};

void TestFormsFit::initTestCase()
{
    QVERIFY(ini_.IsValid());
    QVERIFY(ini_.WritePorts(pty_));
    answers_ = std::make_unique<RecordingAnswerer>();
    qputenv("KELVAT_KMF_DIR", TestDataPath(QStringLiteral("props")).toLocal8Bit());
    // As a new installation starts it: maximised on the screen.
    Pohjafrm = new TPohjafrm({"kelvat3"});
    Pohjafrm->show();
    PortSettingsDialog();
    Lahetys = new TLahetys(Pohjafrm);
}

void TestFormsFit::cleanupTestCase()
{
    delete Pohjafrm;
}

void TestFormsFit::cleanup()
{
    CloseAll();
}

void TestFormsFit::CloseAll()
{
    for (QMdiSubWindow* sub : Pohjafrm->MdiArea()->subWindowList())
        sub->close();
    QVERIFY(SpinUntil([] { return Pohjafrm->MdiArea()->subWindowList().isEmpty(); }, kWait));
    // Closed windows are gone, so the next command opens a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != Pohjafrm && w->isVisible())
            w->hide();
}

void TestFormsFit::forms_data()
{
    QTest::addColumn<Opener>("open");
    QTest::newRow("main window") << Opener([] { return static_cast<QWidget*>(Pohjafrm); });
    QTest::newRow("terminal") << Opener([] {
        WalkSettingsThenOk();
        Pohjafrm->OpenNewTerminal();
        SpinUntil([] { return terminaali && terminaali->CommPort1->IsOpen(); }, kWait);
        return static_cast<QWidget*>(terminaali);
    });
    QTest::newRow("buffer sizes") << Opener([] {
        static QPointer<Tpuskuriensaato> dialog;
        if (!dialog)
            dialog = new Tpuskuriensaato(Pohjafrm);
        dialog->show();
        return static_cast<QWidget*>(dialog);
    });
    QTest::newRow("about") << Opener([] {
        static QPointer<Taboutfrm> about;
        if (!about)
            about = new Taboutfrm(Pohjafrm);
        about->show();
        return static_cast<QWidget*>(about);
    });
    QTest::newRow("transmit") << Opener([] {
        Lahetys->show();
        return static_cast<QWidget*>(Lahetys);
    });
    QTest::newRow("scripts") << Opener([] {
        static QPointer<TScriptSetup> scripts;
        if (!scripts)
            scripts = new TScriptSetup(Pohjafrm);
        scripts->show();
        return static_cast<QWidget*>(scripts);
    });
    QTest::newRow("radio test") << Opener([] { return static_cast<QWidget*>(new Ttxtestfrm); });
    QTest::newRow("flash") << Opener([] {
        Pohjafrm->OpenSingleFlash();
        return static_cast<QWidget*>(CSingleFlashDlg);
    });
    QTest::newRow("four-port flash") << Opener([] {
        Pohjafrm->OpenMultiFlash();
        return static_cast<QWidget*>(CMultiFlashDlg);
    });
    QTest::newRow("drawing board") << Opener([] {
        Pohjafrm->OpenDrawingBoard(true);
        return static_cast<QWidget*>(piirtopohja.data());
    });
    QTest::newRow("project properties") << Opener([] {
        Pohjafrm->OpenDrawingBoard(false);
        auto* d = new Tprj_ominaisuus(piirtopohja.data(), piirtopohja.data(), Pohjafrm);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->show();
        return static_cast<QWidget*>(d);
    });
    QTest::newRow("security level") << Opener([] {
        Pohjafrm->OpenDrawingBoard(true);
        auto* d = new Tsuoja(piirtopohja.data(), piirtopohja.data(), Pohjafrm);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->show();
        return static_cast<QWidget*>(d);
    });
    QTest::newRow("status") << Opener([] {
        auto* d = new Tinfo(Pohjafrm);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->show();
        return static_cast<QWidget*>(d);
    });
    QTest::newRow("property table") << Opener([] {
        Pohjafrm->OpenDrawingBoard(false);
        // Two types, so two tabs, and a modem whose column is wide.
        for (const char* type : {"px", "tri", "px"}) {
            Modem* m = piirtopohja->MakeModem(100, 100);
            m->TypeFile = type;
            m->Name = "Modem with a long name";
            piirtopohja->Append(m);
        }
        piirtopohja->Arvotaulu1Click();
        return static_cast<QWidget*>(arvotaulu.data());
    });
    QTest::newRow("modem properties") << Opener([] {
        Pohjafrm->OpenDrawingBoard(true);
        auto* d = new Tominaisuus(piirtopohja.data(), &piirtopohja->Types, piirtopohja.data(),
                                 Pohjafrm);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->show();
        return static_cast<QWidget*>(d);
    });
}

void TestFormsFit::forms()
{
    QFETCH(Opener, open);
    settingsProblems.clear();
    QPointer<QWidget> window = open();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window->window()));
    SpinEvents(50); // layouts settle
    QStringList problems = settingsProblems + Problems(window);
    const QString reach = OutOfReach(window);
    if (!reach.isEmpty())
        problems << reach;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        if (sub->widget() == window && window->size().boundedTo(window->minimumSizeHint()) !=
                                           window->minimumSizeHint())
            problems << QStringLiteral("the window is %1x%2, its layout needs %3x%4")
                            .arg(window->width())
                            .arg(window->height())
                            .arg(window->minimumSizeHint().width())
                            .arg(window->minimumSizeHint().height());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    if (window && window != Pohjafrm && window->isWindow())
        window->close();
}

void TestFormsFit::newTerminalOpensAtItsFormSize()
{
    WalkSettingsThenOk();
    Pohjafrm->OpenNewTerminal();
    QVERIFY(SpinUntil([] { return terminaali && terminaali->CommPort1->IsOpen(); }, kWait));
    // The window keeps the size of its form, the frame around it.
    QCOMPARE(terminaali->size(), QSize(550, 306));
}

// In a main window restored to 700x520, and in a smaller one, every window
// opens within reach: an MDI child within the main window's area, each of its
// controls in view or brought into view by scrolling what holds it.
void TestFormsFit::reachableInSmallMainWindow()
{
    QFETCH(Opener, open);
    for (const QSize main : {QSize(700, 520), QSize(400, 300)}) {
        Pohjafrm->showNormal();
        Pohjafrm->resize(main);
        QVERIFY(SpinUntil([main] { return Pohjafrm->size() == main; }, kWait));
        QPointer<QWidget> window = open();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window->window()));
        SpinEvents(50); // layouts settle
        QStringList problems;
        const QString reach = OutOfReach(window);
        if (!reach.isEmpty())
            problems << reach;
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        QWidget* room = sub && sub->mdiArea() ? sub->mdiArea()->viewport() : window.data();
        problems << UnreachableControls(window, room);
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1x%2: ")
                                                     .arg(main.width())
                                                     .arg(main.height()) +
                                                 problems.join(QLatin1Char('\n'))));
        if (window && window != Pohjafrm && window->isWindow())
            window->close();
        CloseAll();
    }
}

QTEST_MAIN(TestFormsFit)
#include "tst_formsfit.moc"
