// The properties dialog's records and rows without the dialog, against the
// definition files written by tests/data/props/make_fixtures.py: visibility
// and editability by level and mode, values as the controls read them, the
// rows the property table and printouts list, and storing into a modem.
#include "designer/model/modemmodel.h"
#include "designer/model/propertysheet.h"
#include "support/testfiles.h"

#include <QtTest>

namespace
{
QStringList Folder()
{
    return {TestDataPath(QStringLiteral("props"))};
}

// Each record as its key followed by 'v' when shown and 'e' when editable
// ('-' when not), e.g. "B5Xve W0Z-e".
QString States(const PropertySheet& sheet)
{
    // Records are listed in the order of the definition file, so one string checks their order as
    // well as both flags. A failure shows all the records at once.
    QStringList out;
    for (const PropertyRecord& r : sheet.Records)
        out << QStringLiteral("%1%2%3")
                   .arg(QString::fromLatin1(r.Parameter.Key))
                   .arg(r.Visible ? QLatin1Char('v') : QLatin1Char('-'))
                   .arg(r.Enabled ? QLatin1Char('e') : QLatin1Char('-'));
    return out.join(QLatin1Char(' '));
}

QStringList RowTexts(const QList<PropertyRow>& rows)
{
    QStringList out;
    // Labels bring their own colon, which is why expected rows read "Name:=Base", while a check
    // box row such as "Use repeater=<ON>" has none.
    for (const PropertyRow& r : rows)
        out << QString::fromLatin1(r.Label + '=' + r.Value);
    return out;
}

// A px modem with a value for each of its nine parameters.
void FillPx(Modem& m)
{
    // Name and the two addresses fill the first three rows of the table. The values after them are
    // given as kind, class and value in the order of the px file, since nodes and parameters are
    // matched by position.
    m.TypeFile = "px";
    m.Name = "Base";
    m.TerminalAddress = "12";
    m.ModemAddress = 300;
    const char* values[][3] = {{"B", "5", "7"},  {"W", "0", "1000"}, {"R", "3", "2"},
                               {"S", "0", "North"}, {"M", "7", "1"},  {"B", "6", "4"},
                               {"B", "9", "99"}, {"M", "9", "0"},    {"R", "9", "0"}};
    for (auto& v : values)
        m.SetParameter(v[0][0], v[1][0], v[2], 1, true);
}
} // namespace

class TstPropertySheet : public QObject
{
    Q_OBJECT

private slots:
    void visibilityAndEditing_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("single");
        QTest::addColumn<bool>("factory");
        QTest::addColumn<QString>("states");
        // The two flags are worked out separately: W0Z is hidden in a project and still editable.
        // At level 0 only the class 0 parameters can be edited.
        QTest::newRow("level 0, project") << 0 << false << false
            << "B5Xv- W0Z-e R3Cv- S0Nve M7Rv- B6Lv- B9Y-- M9F-- R9E--";
        // Level 5 opens B5X and R3C for editing, while classes 6 and 7 stay visible but locked.
        // Class 9 is neither shown nor editable.
        QTest::newRow("level 5, project") << 5 << false << false
            << "B5Xve W0Z-e R3Cve S0Nve M7Rv- B6Lv- B9Y-- M9F-- R9E--";
        QTest::newRow("level 9, project") << 9 << false << false
            << "B5Xve W0Z-e R3Cve S0Nve M7Rve B6Lve B9Yve M9Fve R9Eve";
        // Compared with the project row, W0Z appears and B5X and M7R disappear, while the R3C, S0N
        // and B6L records show in both modes.
        QTest::newRow("level 0, single") << 0 << true << false
            << "B5X-- W0Zve R3Cv- S0Nve M7R-- B6Lv- B9Y-- M9F-- R9E--";
        // Factory mode shows every mask, but class 9 still only at level 9.
        QTest::newRow("level 5, factory") << 5 << false << true
            << "B5Xve W0Zve R3Cve S0Nve M7Rv- B6Lv- B9Y-- M9F-- R9E--";
    }

    void visibilityAndEditing()
    {
        QFETCH(int, level);
        QFETCH(bool, single);
        QFETCH(bool, factory);
        QFETCH(QString, states);
        Modem m;
        m.TypeFile = "px";
        PropertySheet sheet;
        // Prepare returns true when it built the records anew, which a fresh sheet always has to
        // do.
        QVERIFY(sheet.Prepare(m, Folder(), level, single, factory));
        QCOMPARE(States(sheet), states);
        // The level is kept as a digit character, so the comparison holds for levels 0 to 9 only.
        QCOMPARE(sheet.BuiltLevel, char('0' + level));
        QCOMPARE(sheet.BuiltFor, QByteArray("px.kmf"));
    }

    // Labels, hints and lists come from the file; a missing hint is "ERROR".
    void recordTexts()
    {
        Modem m;
        m.TypeFile = "px";
        PropertySheet sheet;
        // The modem has no nodes, so the values checked below are those of fresh controls.
        sheet.Prepare(m, Folder(), 9, false, false);
        QCOMPARE(sheet.Records.size(), 9);
        QCOMPARE(sheet.Records[0].Parameter.Hint, QByteArray("Power hint|Transmit power of the radio"));
        QCOMPARE(sheet.Records[2].Parameter.Items, QList<QByteArray>({"Single", "Dual", "Triple"}));
        QCOMPARE(sheet.Records[5].Parameter.Hint, QByteArray("ERROR"));
        QCOMPARE(sheet.Records[8].Parameter.Items, QList<QByteArray>());
        // A list without items has no first entry to select, so its start value is -1. The filled
        // list at index 2 starts at 0.
        QCOMPARE(sheet.Records[8].Value, QByteArray("-1"));
        QCOMPARE(sheet.Records[2].Value, QByteArray("0"));
    }

    void valuesAsControlsRead_data()
    {
        QTest::addColumn<int>("record"); // of px
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("B in range") << 0 << QByteArray("200") << QByteArray("200") << QByteArray("200");
        // Numbers are moved to the nearest end of the kind's range, 0 to 255 for B and 0 to 65535
        // for W.
        QTest::newRow("B above") << 0 << QByteArray("300") << QByteArray("255") << QByteArray("255");
        QTest::newRow("B negative") << 0 << QByteArray("-4") << QByteArray("0") << QByteArray("0");
        // Text that isn't wholly a number counts as 0. The leading 12 is not used.
        QTest::newRow("B no number") << 0 << QByteArray("12a") << QByteArray("0") << QByteArray("0");
        QTest::newRow("W above") << 1 << QByteArray("70000") << QByteArray("65535") << QByteArray("65535");
        // The number doesn't even fit in 32 bits and still has to end at the upper limit.
        QTest::newRow("W huge") << 1 << QByteArray("99999999999") << QByteArray("65535")
                                << QByteArray("65535");
        QTest::newRow("R second") << 2 << QByteArray("1") << QByteArray("1") << QByteArray("Dual");
        // The stored value is an index into three items, so 7 becomes the last index, 2, and the
        // table shows that item's text. A negative index becomes 0.
        QTest::newRow("R beyond") << 2 << QByteArray("7") << QByteArray("2") << QByteArray("Triple");
        QTest::newRow("R negative") << 2 << QByteArray("-2") << QByteArray("0") << QByteArray("Single");
        QTest::newRow("R empty list") << 8 << QByteArray("0") << QByteArray("-1") << QByteArray();
        // Text is taken as it is: the outer blanks and the byte above 127 both survive.
        QTest::newRow("S text") << 3 << QByteArray(" a\xE4 ") << QByteArray(" a\xE4 ")
                                << QByteArray(" a\xE4 ");
        QTest::newRow("M one") << 4 << QByteArray("1") << QByteArray("1") << QByteArray("<ON>");
        // Only 1 was stored for ON in the row above. The 2 here reads as OFF, so the value isn't
        // simply tested for being nonzero.
        QTest::newRow("M other") << 4 << QByteArray("2") << QByteArray("0") << QByteArray("<OFF>");
    }

    void valuesAsControlsRead()
    {
        QFETCH(int, record);
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, shown);
        Modem m;
        FillPx(m);
        // A copy and not a reference, because the list is changed before the node's kind is
        // compared at the end.
        const ParameterNode node = m.Parameters()[size_t(record)];
        m.ClearParameters(false);
        // Goes through the nodes in list order up to the tested one and puts the stored text into
        // that one alone. The order matters because records find their nodes by position.
        for (int i = 0; i <= record; ++i) {
            const ParameterNode& n = m.Parameters()[size_t(i)];
            m.SetParameter(n.Kind, n.Class, i == record ? stored : n.Value, 1, true);
        }
        PropertySheet sheet;
        sheet.Prepare(m, Folder(), 9, false, false);
        QCOMPARE(sheet.Records[record].Value, value);
        QCOMPARE(PropertySheet::DisplayValue(sheet.Records[record]), shown);
        // Guards the test data: if the px file and FillPx disagreed on the order, the row would be
        // testing a parameter of another kind.
        QCOMPARE(node.Kind, sheet.Records[record].Parameter.Kind);
    }

    void rowsAtLevels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("rows");
        // Three address rows and the six parameters below class 9. Timeout is listed although
        // States reports W0Z as hidden in a project.
        const QStringList common = {"Name:=Base",         "Terminal address:=12",
                                    "Modem address:=300", "Power:=7",
                                    "Timeout:=1000",      "Channel:=Triple",
                                    "Station:=North",     "Use repeater=<ON>",
                                    "Missing hint:=4"};
        QTest::newRow("level 0") << 0 << common;
        QTest::newRow("level 5") << 5 << common;
        // Level 9 adds a heading and the three class 9 parameters, which makes 13 rows in all.
        QTest::newRow("level 9") << 9
                                 << common + QStringList{"FACTORY SETTINGS=******", "Factory trim:=99",
                                                         "Factory flag=<OFF>", "Empty list:="};
    }

    // Hidden parameters are rows too; only the factory ones depend on the level.
    void rowsAtLevels()
    {
        QFETCH(int, level);
        QFETCH(QStringList, rows);
        Modem m;
        FillPx(m);
        QCOMPARE(RowTexts(ModemPropertyRows(m, Folder(), level)), rows);

        PropertySheet sheet;
        sheet.Prepare(m, Folder(), level, false, false);
        // The row is filled beforehand so that the check can tell whether a refused call wrote to
        // it. The index used is one past the last row, for example 9 at level 0.
        PropertyRow row{'X', "keep", "keep"};
        QVERIFY(!sheet.GetRow(int(rows.size()), row));
        QCOMPARE(row.Label, QByteArray("keep"));
        // Rows 0 to 2 are the name and the addresses and row 3 is Power, so row 4 is Timeout, of
        // kind W.
        QVERIFY(sheet.GetRow(4, row));
        QCOMPARE(row.Kind, 'W');
        QVERIFY(sheet.GetRow(0, row));
        QCOMPARE(row.Kind, 'S');
    }

    // Calls Build with a single parameter and no definition file. The heading must come before the
    // first class 9 parameter even when no ordinary one precedes it, and at level 5 the heading
    // goes away together with the parameter.
    void factoryRowFirst()
    {
        PropertySheet sheet;
        KmfParameter p;
        p.Kind = 'M';
        p.Class = '9';
        p.Label = "Only";
        sheet.Build({p}, 9, false, false);
        QCOMPARE(RowTexts(sheet.Rows()).mid(3), QStringList({"FACTORY SETTINGS=******", "Only=<OFF>"}));
        sheet.Build({p}, 5, false, false);
        QCOMPARE(sheet.Rows().size(), 3);
    }

    // The type's file is missing or has no parameters: the address rows only.
    void noParameters_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("missing file") << QByteArray("absent");
        QTest::newRow("empty section") << QByteArray("empty");
        // Joined to the folder, this name would lead to the existing px file. It must still give
        // no parameters, so a type name can't carry a path.
        QTest::newRow("unsafe name") << QByteArray("../props/px");
    }

    void noParameters()
    {
        QFETCH(QByteArray, type);
        Modem m;
        m.TypeFile = type;
        // The modem has a node, yet no row comes from it: rows are made from the definition, and
        // nodes only supply values.
        m.SetParameter('B', '0', "5", 1, true);
        QCOMPARE(RowTexts(ModemPropertyRows(m, Folder(), 9)),
                 QStringList({"Name:=Noname", "Terminal address:=", "Modem address:=0"}));
    }

    // Fewer nodes than parameters: the rest read as fresh controls, whatever
    // modem the sheet held before.
    void shortListShowsDefaults()
    {
        Modem full;
        FillPx(full);
        Modem part;
        part.TypeFile = "px";
        part.SetParameter('B', '5', "9", 1, true);
        PropertySheet sheet;
        sheet.Prepare(full, Folder(), 0, false, false);
        // Same type and level, so the records of the full modem are used again. Loading has to
        // reset those without a node, or Timeout would still show the 1000 of the other modem.
        QVERIFY(!sheet.Prepare(part, Folder(), 0, false, false));
        QVERIFY(!sheet.TypeChanged);
        QCOMPARE(RowTexts(sheet.Rows()).mid(3),
                 QStringList({"Power:=9", "Timeout:=0", "Channel:=Single", "Station:=",
                              "Use repeater=<OFF>", "Missing hint:=0"}));
    }

    void mismatchQuestion()
    {
        Modem m;
        m.TypeFile = "px";
        m.SetParameter('B', '5', "3", 1, true);
        m.SetParameter('S', '0', "77", 1, true); // W0Z's node holds an S
        m.SetParameter('R', '3', "1", 1, true);
        PropertySheet sheet;
        int asked = 0;
        // The lambda counts the call and then gives its answer, here no. Loading stops at the
        // first node of the wrong kind: Power was already read and stays 3, while Timeout and also
        // the matching Channel get their defaults.
        sheet.Prepare(m, Folder(), 0, false, false, [&] { return ++asked, false; });
        QCOMPARE(asked, 1);
        QCOMPARE(RowTexts(sheet.Rows()).mid(3, 3),
                 QStringList({"Power:=3", "Timeout:=0", "Channel:=Single"}));
        // Load works on the records already built. With the answer yes it goes on through the
        // mismatch: the text 77 is read as a number for Timeout, and the 1 selects Dual.
        sheet.Load(m, [&] { return ++asked, true; });
        QCOMPARE(asked, 2);
        QCOMPARE(RowTexts(sheet.Rows()).mid(3, 3),
                 QStringList({"Power:=3", "Timeout:=77", "Channel:=Dual"}));
    }

    void rebuildOnTypeOrLevel()
    {
        Modem a, b;
        a.TypeFile = "px";
        b.TypeFile = "other";
        PropertySheet sheet;
        // The return value and TypeChanged tell different things. Any rebuild returns true, but
        // TypeChanged is set only when the type differs from the one before, so going from level 0
        // to 5 rebuilds without setting it.
        QVERIFY(sheet.Prepare(a, Folder(), 0, false, false));
        QVERIFY(sheet.TypeChanged);
        QVERIFY(!sheet.Prepare(a, Folder(), 0, false, false));
        QVERIFY(!sheet.TypeChanged);
        QVERIFY(sheet.Prepare(a, Folder(), 5, false, false));
        QVERIFY(!sheet.TypeChanged);
        QVERIFY(sheet.Prepare(b, Folder(), 5, false, false));
        QVERIFY(sheet.TypeChanged);
        // The records of the new type replace the nine of px and are not added to them.
        QCOMPARE(sheet.Records.size(), 2);
    }

    void storeParameters()
    {
        Modem m;
        m.TypeFile = "tri";
        for (int i = 0; i < 5; ++i)
            m.SetParameter('S', '0', "old" + QByteArray::number(i), 1, true);
        PropertySheet sheet;
        // The tri file has three parameters and the modem five text nodes. The kinds don't match,
        // so the answer has to be yes for loading to go on.
        sheet.Prepare(m, Folder(), 5, false, false, [] { return true; });
        sheet.Records[0].Value = "17";

        // The copy is made before anything is stored, so both calls of StoreParameters start from
        // the same five nodes.
        Modem kept;
        kept.CopyParametersFrom(m);
        // With false the nodes beyond the sheet's three records stay: the first takes the edited
        // 17 and the fourth keeps old3.
        sheet.StoreParameters(kept, false);
        QCOMPARE(kept.Parameters().size(), size_t(5));
        QCOMPARE(kept.Parameters()[0].Value, QByteArray("17"));
        QCOMPARE(kept.Parameters()[3].Value, QByteArray("old3"));

        // With true the list ends up with just the sheet's records, so the two surplus nodes go.
        // Kind and class now come from the definition and no longer from the old S nodes.
        sheet.StoreParameters(m, true);
        QCOMPARE(m.Parameters().size(), size_t(3));
        const char kinds[] = "BWB", classes[] = "509";
        const uint8_t flags[] = {1, 0, 0};
        // The bound is written out because both string arrays hold a closing null as a fourth
        // element, which would be compared too if their size were used.
        for (size_t i = 0; i < 3; ++i) {
            QCOMPARE(m.Parameters()[i].Kind, kinds[i]);
            QCOMPARE(m.Parameters()[i].Class, classes[i]);
            QCOMPARE(m.Parameters()[i].Flag, flags[i]);
        }
    }
};

QTEST_GUILESS_MAIN(TstPropertySheet)
#include "tst_propertysheet.moc"
