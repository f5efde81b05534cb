#include <QtTest>
class TestMassFlash : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestMassFlash)
#include "tst_massflash.moc"
