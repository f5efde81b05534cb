// The recent-file lists: their order, what reaches the program ini file, and
// names that a caption would garble.
#include "designer/files/recentfiles.h"
#include "platform/ini.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <QtTest>

class TstRecentFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString P(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    QStringList Slots(const RecentFiles& r) const
    {
        QStringList out;
        for (int i = 0; i < RecentFiles::Slots; ++i)
            out.append(r.Slot(i).isEmpty() ? QString() : QFileInfo(r.Slot(i)).fileName());
        return out;
    }
    // A list A, B, C, D, E, F (slot 0 first), built by opening F first.
    RecentFiles Full() const
    {
        RecentFiles r("File List");
        for (const char* n : {"F", "E", "D", "C", "B", "A"})
            r.Update(P(n));
        return r;
    }

private slots:
    void order_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("new file drops the oldest")
            << "G" << QStringList{"G", "A", "B", "C", "D", "E"};
        QTest::newRow("listed file moves up") << "D" << QStringList{"D", "A", "B", "C", "E", "F"};
        QTest::newRow("last slot moves up") << "F" << QStringList{"F", "A", "B", "C", "D", "E"};
    }
    void order()
    {
        QFETCH(QString, opened);
        QFETCH(QStringList, after);
        RecentFiles r = Full();
        QVERIFY(r.Update(P(opened.toUtf8().constData())));
        QCOMPARE(Slots(r), after);
    }

    void latestAgainChangesNothing()
    {
        RecentFiles r = Full();
        QVERIFY(!r.Update(P("A")));
        QCOMPARE(Slots(r), (QStringList{"A", "B", "C", "D", "E", "F"}));
    }

    // The ini file holds Latest and File1..File5; a restart reads the same
    // list; relative names are stored absolute; a fresh file gives no slots.
    void storedAndReadBack()
    {
        const QString ini = dir_.filePath(QStringLiteral("prog.ini"));
        {
            IniFile fresh(ini);
            RecentFiles r("One Modem File List");
            r.Read(fresh);
            for (int i = 0; i < RecentFiles::Slots; ++i)
                QVERIFY(r.Slot(i).isEmpty());
        }
        RecentFiles r = Full();
        QVERIFY(r.Update(P("G")));
        const QString odd = P("R&D ä.kpf"); // "&" is a mnemonic in a caption
        QVERIFY(r.Update(odd));
        IniFile file(ini);
        QVERIFY(r.Write(file));
        const QByteArray bytes = ReadAll(ini);
        QVERIFY(bytes.startsWith("[File List]\r\nLatest=" + QFile::encodeName(odd) + "\r\nFile1="
                                 + QFile::encodeName(P("G")) + "\r\nFile2="));
        RecentFiles back("File List");
        back.Read(IniFile(ini));
        QCOMPARE(back.Slot(0), odd);
        QCOMPARE(Slots(back), Slots(r));
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        QVERIFY(back.Update(QStringLiteral("rel.kpf")));
        QDir::setCurrent(cwd);
        QCOMPARE(back.Slot(0), P("rel.kpf"));
    }

    // A path the ini file cannot hold (a line break in a name) refuses the
    // whole list: the file keeps the list as it was, not one half moved down.
    void refusedPathLeavesTheStoredListWhole()
    {
        const QString ini = dir_.filePath(QStringLiteral("whole.ini"));
        RecentFiles r = Full();
        {
            IniFile file(ini);
            QVERIFY(r.Write(file));
        }
        const QByteArray before = ReadAll(ini);
        QVERIFY(r.Update(P("line\nbreak.kpf")));
        IniFile file(ini);
        QVERIFY(!r.Write(file));
        QCOMPARE(ReadAll(ini), before);
        RecentFiles back("File List");
        back.Read(IniFile(ini));
        QCOMPARE(Slots(back), (QStringList{"A", "B", "C", "D", "E", "F"}));
    }
};

QTEST_GUILESS_MAIN(TstRecentFiles)
#include "tst_recentfiles.moc"
