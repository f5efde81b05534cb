// The project's shared values without a window: the project block in and out,
// the protocol rules, terminal addresses as numbers and the text limits.
#include "designer/model/modemmodel.h"
#include "designer/model/projectrecord.h"
#include "support/testfiles.h"

#include <QBuffer>
#include <QtTest>

namespace
{
// Writes the record to a buffer in memory and returns the bytes, so a test can compare the whole
// block with a fixture and not just the fields it names.
QByteArray Saved(const ProjectRecord& p)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    p.SaveToStream(out);
    return out.data();
}

// Stops the whole run when the file is absent or has no bytes. Without this, an empty array would
// reach the load tests and be refused as a damaged block, and those rows would pass without
// testing their fixture.
QByteArray Fixture(const char* name)
{
    const QByteArray bytes = ReadAll(TestDataPath(QStringLiteral("project/") + QLatin1String(name)));
    if (bytes.isEmpty())
        qFatal("fixture %s is missing", name);
    return bytes;
}
} // namespace

class TstProjectRecord : public QObject
{
    Q_OBJECT

private slots:
    // Pins the start values twice: field by field, and as the bytes a fresh record writes.
    // Changing a default therefore means changing defaults.bin as well.
    void newNetworkHoldsDialogDefaults()
    {
        ModemNetwork net;
        QCOMPARE(net.Project.Name, QByteArray("noname"));
        QCOMPARE(net.Project.NetworkId, QByteArray("netid"));
        QCOMPARE(net.Project.ProtocolIndex(), int(ProjectRecord::UserDefined));
        QCOMPARE(net.Project.Offset, 0);
        QCOMPARE(net.Project.Length, 1);
        QCOMPARE(net.Project.AddressFormat, 0);
        QVERIFY(!IsVirtualRouting(net.Project));
        QVERIFY(!net.MobileRoutes);
        QCOMPARE(net.SecurityLevel, 0);
        QCOMPARE(Saved(net.Project), Fixture("defaults.bin"));
    }

    void blockReadAndWrittenBack()
    {
        // The 11 extra bytes stand for whatever follows the block in a file. A reader that ran to
        // the end of the device would leave the position 11 too far.
        const QByteArray file = Fixture("plant.bin") + "next record";
        QBuffer in;
        in.setData(file);
        in.open(QIODevice::ReadOnly);
        ProjectRecord p;
        QVERIFY(p.LoadFromStream(in));
        QCOMPARE(in.pos(), qint64(file.size() - 11)); // stops at the block's end
        // The escape ends at the n, which is no hex digit. A letter from a to f in that place
        // would be taken into the escape and change the byte.
        QCOMPARE(p.Name, QByteArray("Pl\xe4nt"));
        QCOMPARE(p.ProtocolIndex(), int(ProjectRecord::UserDefined));
        QCOMPARE(p.Offset, 5);
        QCOMPARE(p.Length, 3);
        QVERIFY(p.IsVirtualRouting());
        QCOMPARE(p.NetworkId, QByteArray("net-8chr"));
        QVERIFY(p.HexAddresses());
        // Loading and saving must give the same bytes, so a value the record reads but doesn't
        // write back shows up here.
        QCOMPARE(Saved(p), Fixture("plant.bin"));
    }

    // The index is worked out from the protocol text, and a text that isn't in the list gives
    // NoProtocol. The text itself stays in the record, so saving an unchanged project writes the
    // unknown name back.
    void unknownProtocolSelectsNoneButIsKept()
    {
        QBuffer in;
        in.setData(Fixture("unknown_protocol.bin"));
        in.open(QIODevice::ReadOnly);
        ProjectRecord p;
        QVERIFY(p.LoadFromStream(in));
        QCOMPARE(p.ProtocolIndex(), int(ProjectRecord::NoProtocol));
        QCOMPARE(Saved(p), Fixture("unknown_protocol.bin"));
    }

    // Numbers out of range are no damage: the load succeeds and moves each one to a value its
    // control can show. Only a broken structure makes it fail, as
    // damagedBlockLeavesRecordUnchanged shows.
    void valuesOutsideTheControlsAreBroughtIn()
    {
        QBuffer in;
        in.setData(Fixture("out_of_range.bin"));
        in.open(QIODevice::ReadOnly);
        ProjectRecord p;
        QVERIFY(p.LoadFromStream(in));
        QCOMPARE(p.Offset, 16);
        QCOMPARE(p.Length, 1);
        QCOMPARE(p.RoutingType, 1);
        QCOMPARE(p.AddressFormat, 1);
    }

    // A block that ends early, or whose text has a length byte of 128 or
    // more (negative: no text is that long), is damage and changes nothing.
    // Each negative fixture would read whole if its length were unsigned.
    void damagedBlockLeavesRecordUnchanged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("inside a text") << Fixture("cut_in_text.bin");
        QTest::newRow("inside a head") << Fixture("cut_in_head.bin");
        QTest::newRow("empty") << QByteArray();
        for (const char* field : {"name", "protocol", "netid"})
            for (int length : {128, 255}) {
                // Gives names such as negative_name_128.bin. As a signed byte 128 reads as -128
                // and 255 as -1, the two ends of the negative range.
                const QByteArray name =
                    QByteArray("negative_") + field + '_' + QByteArray::number(length) + ".bin";
                QTest::addRow("%s length byte %d", field, length) << Fixture(name.constData());
            }
    }

    void damagedBlockLeavesRecordUnchanged()
    {
        QFETCH(QByteArray, bytes);
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        ProjectRecord p;
        // Two fields get values that differ from the defaults and NetworkId keeps its default, so
        // the checks after the load notice both an overwritten field and a reset record. Loading
        // has to read the whole block before it changes a field.
        p.Name = "kept";
        p.Offset = 7;
        QVERIFY(!p.LoadFromStream(in));
        QCOMPARE(p.Name, QByteArray("kept"));
        QCOMPARE(p.Offset, 7);
        QCOMPARE(p.NetworkId, QByteArray("netid"));
    }

    void longTextsAreCutToWhatTheLengthByteHolds()
    {
        ProjectRecord p;
        p.Name = QByteArray(200, 'n');
        const QByteArray bytes = Saved(p);
        // The block starts with the letter S and then the length byte of the name. 200 bytes are
        // cut to 127 (0x7f), the largest length that isn't negative as a signed byte. An uncut
        // length of 200 would be refused on loading.
        QCOMPARE(bytes.left(2), QByteArray("S\x7f"));
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        ProjectRecord back;
        QVERIFY(back.LoadFromStream(in));
        QCOMPARE(back.Name, QByteArray(127, 'n'));
    }

    void protocolRules_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<bool>("offset");
        QTest::addColumn<bool>("length");
        QTest::addColumn<int>("maximum");
        QTest::newRow("User Defined") << 0 << true << true << 4;
        QTest::newRow("IEC60870-5-101") << 1 << false << true << 2;
        QTest::newRow("RP570 / 571") << 2 << false << false << 0;
        QTest::newRow("none") << -1 << false << false << 0;
        // An index beyond the list gets the same rule as no protocol, with both fields off and a
        // maximum of 0, so callers may pass an index without checking it first.
        QTest::newRow("past the list") << 3 << false << false << 0;
    }

    void protocolRules()
    {
        QFETCH(int, protocol);
        QFETCH(bool, offset);
        QFETCH(bool, length);
        QFETCH(int, maximum);
        const ProtocolRule r = ProjectRecord::RuleFor(protocol);
        QCOMPARE(r.OffsetEnabled, offset);
        QCOMPARE(r.LengthEnabled, length);
        QCOMPARE(r.LengthMaximum, maximum);
    }

    void changingProtocolResetsOffsetAndLength()
    {
        // The old length 3 would be above the maximum of 2 that protocolRules lists for
        // IEC60870-5-101, and its offset is disabled there, so neither value may survive the
        // change.
        ProjectRecord p;
        p.Offset = 5;
        p.Length = 3;
        p.ChangeProtocol(ProjectRecord::Iec60870);
        QCOMPARE(p.ProtocolText, QByteArray("IEC60870-5-101"));
        QCOMPARE(p.Offset, 0);
        QCOMPARE(p.Length, 1);
    }

    void addressToInt_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("hex");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        // Outer blanks are ignored: 1F is 1 * 16 + 15 = 31. Blanks between digits make the text
        // invalid, as the last row shows.
        QTest::newRow("hex with blanks") << QByteArray(" 1F ") << true << true << qint64(31);
        QTest::newRow("decimal") << QByteArray("12") << false << true << qint64(12);
        QTest::newRow("decimal with letter") << QByteArray("12a") << false << false << qint64(0);
        QTest::newRow("hex that has 0x") << QByteArray("0x1f") << true << true << qint64(31);
        // The prefix wins over the project's format: 0x makes the digits hexadecimal even where
        // decimal is set.
        QTest::newRow("0x in decimal format") << QByteArray("0x1F") << false << true << qint64(31);
        QTest::newRow("upper-case 0X is no prefix") << QByteArray("0X1F") << true << false << qint64(0);
        QTest::newRow("0x not in front") << QByteArray("10x1") << true << false << qint64(0);
        QTest::newRow("negative decimal") << QByteArray("-5") << false << true << qint64(-5);
        QTest::newRow("largest") << QByteArray("2147483647") << false << true << qint64(2147483647);
        // The accepted range runs from -2147483648 to 4294967295, the signed and unsigned 32-bit
        // ranges together. The rows on both sides of each end pin it.
        QTest::newRow("32 bits, decimal") << QByteArray("4294967295") << false << true << qint64(4294967295);
        QTest::newRow("above 32 bits") << QByteArray("4294967296") << false << false << qint64(0);
        // With the top bit set the result stays positive, 2147483648, which is why the value is
        // held in 64 bits.
        QTest::newRow("top bit set, hex") << QByteArray("80000000") << true << true << qint64(0x80000000);
        QTest::newRow("32 bits, hex") << QByteArray("FFFFFFFF") << true << true << qint64(0xFFFFFFFF);
        QTest::newRow("above 32 bits, hex") << QByteArray("100000000") << true << false << qint64(0);
        QTest::newRow("least signed") << QByteArray("-2147483648") << false << true << qint64(-2147483648LL);
        QTest::newRow("below it") << QByteArray("-2147483649") << false << false << qint64(0);
        // 40 digits don't fit in 64 bits either, so the conversion must notice the overflow and
        // not return a wrapped number.
        QTest::newRow("very long") << QByteArray(40, '9') << false << false << qint64(0);
        QTest::newRow("empty") << QByteArray("") << false << false << qint64(0);
        QTest::newRow("only blanks, hex") << QByteArray("  ") << true << false << qint64(0);
        // A sign is accepted before decimal digits, as in -5, but not between the prefix and the
        // digits.
        QTest::newRow("sign after 0x") << QByteArray("0x-1") << false << false << qint64(0);
        QTest::newRow("inner blank") << QByteArray("1 2") << false << false << qint64(0);
    }

    void addressToInt()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, hex);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const QByteArray before = text;
        const AddressValue v = AddressToInt(text, hex);
        QCOMPARE(v.Valid, valid);
        // Invalid text gives the value 0, which is also a proper address. Callers have to look at
        // Valid before they use Value.
        QCOMPARE(v.Value, value);
        // Dropping the blanks must not touch the caller's text.
        QCOMPARE(text, before);
    }

    void addressFormatOfTheProject()
    {
        ProjectRecord p;
        // This overload takes the format from the project: 0 reads decimal, where the F is no
        // digit, and 1 reads hexadecimal.
        QVERIFY(!AddressToInt("1F", p).Valid);
        p.AddressFormat = 1;
        QCOMPARE(AddressToInt("1F", p).Value, 31);
    }

    void textLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("fits");
        QTest::newRow("eight bytes") << QStringLiteral("abcdefgh") << 8 << true;
        QTest::newRow("nine bytes") << QStringLiteral("abcdefghi") << 8 << false;
        // The limit counts bytes in the code page, not in UTF-8. These three letters take one byte
        // each there and just fit in 3, while UTF-8 would need 7.
        QTest::newRow("code page letters") << QStringLiteral(u"\u00e4\u20ac\u0160") << 3 << true;
        // Two characters are far below the limit of 8, so this row fails only because the Greek
        // letter has no place in the code page.
        QTest::newRow("outside the code page") << QStringLiteral(u"a\u0394") << 8 << false;
        QTest::newRow("outside the plane") << QStringLiteral(u"\U0001F600") << 8 << false;
        QTest::newRow("79 bytes") << QString(79, QLatin1Char('x')) << 79 << true;
        QTest::newRow("80 bytes") << QString(80, QLatin1Char('x')) << 79 << false;
    }

    void textLimits()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(bool, fits);
        // The function returns the text of the problem, and an empty one means that the input
        // fits.
        QCOMPARE(Cp1252TextProblem(text, limit).isEmpty(), fits);
    }
};

QTEST_GUILESS_MAIN(TstProjectRecord)
#include "tst_projectrecord.moc"
