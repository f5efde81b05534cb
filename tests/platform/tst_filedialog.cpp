// The flash dialogs' kept file dialog: a name typed with its completer's
// popup showing, then the dialog closed, must not leave the popup on screen
// over the dialog below, where it would take the next click.
#include "host/filedialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TstFileDialog : public QObject
{
    Q_OBJECT

    static bool PopupShown(const QFileDialog& d)
    {
        for (QCompleter* c : d.findChildren<QCompleter*>()) {
            if (c->popup() && c->popup()->isVisible())
                return true;
        }
        return false;
    }

private slots:
    void completerPopupGoesWithTheDialog()
    {
        QTemporaryDir dir;
        for (const char* name : {"alpha.a20", "alps.a20", "beta.a20"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("S0");
        }
        QWidget below;
        below.resize(400, 300);
        below.show();
        QFileDialog d(&below); // outlives its run, as the flash dialogs' does
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setFileMode(QFileDialog::ExistingFile);
        d.setDirectory(dir.path());
        bool shownWhileOpen = false;
        {
            // A dialog that does not close is failed, not waited for.
            QTimer::singleShot(15000, &d, [&d] {
                if (d.isVisible())
                    d.reject();
            });
            // The dialog lists its folder in a thread of its own: the name is
            // typed once the folder is listed, and the popup waited for, since
            // a loaded machine takes its time with both.
            QTimer::singleShot(0, &d, [&] {
                QLineEdit* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QAbstractItemView* list = d.findChild<QAbstractItemView*>(QStringLiteral("listView"));
                QTRY_VERIFY_WITH_TIMEOUT(list && list->model()->rowCount(list->rootIndex()) == 3,
                                         5000);
                name->clear();
                QTest::keyClicks(name, "alpha.a2");
                QTest::keyClicks(name, "0");
                QTRY_VERIFY_WITH_TIMEOUT(PopupShown(d), 5000);
                shownWhileOpen = true;
                QMetaObject::invokeMethod(&d, "accept");
            });
            QCOMPARE(ExecKeptFileDialog(d), int(QDialog::Accepted));
            QCOMPARE(d.selectedFiles().value(0), dir.filePath(QStringLiteral("alpha.a20")));
            QVERIFY(!PopupShown(d));
        }
        QVERIFY(shownWhileOpen); // the case that matters did happen
    }
};

QTEST_MAIN(TstFileDialog)
#include "tst_filedialog.moc"
