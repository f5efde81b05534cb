/*
 * Checks the ConfigFrame code on byte arrays alone, with no port or modem. Requests and items are
 * first compared with byte strings written out by hand, which lets the later tests use Build and
 * the Item functions as a source of frames. Those frames then go through the length walk, the CRC
 * check, the Receiver that cuts frames out of a stream, and the readers that turn items back into
 * text. Many carry '$', 'L' or 0 inside their values, because a frame's end can be found only by
 * stepping from item to item. The tests share no state, so each can run alone.
 */
#include "designer/protocol/configframe.h"

#include <QtTest>

using namespace ConfigFrame;

namespace
{
QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Feeds the pieces one after the other and collects every result.
QList<QPair<Receiver::Result, QByteArray>> Feed(Receiver& r, const QList<QByteArray>& pieces)
{
    // Next is called until it answers None after each piece, because one piece may complete
    // several frames. CRC errors are collected beside good frames, in the order they came.
    QList<QPair<Receiver::Result, QByteArray>> out;
    for (const QByteArray& piece : pieces) {
        r.Append(piece);
        QByteArray frame;
        Receiver::Result res;
        while ((res = r.Next(frame)) != Receiver::Result::None)
            out.append({res, frame});
    }
    return out;
}
} // namespace

class TstConfigFrame : public QObject
{
    Q_OBJECT
private slots:
    void requests_data()
    {
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");
        // Shows the smallest frame: '$', the command 01, a 0, 'L' to end the items, and two CRC
        // bytes, six in all.
        QTest::newRow("remote state") << RemoteStateRequest() << Hex("24 01 00 4C 2C 2A");
        QTest::newRow("normal state") << NormalStateRequest() << Hex("24 00 00 4C 76 F6");
        QTest::newRow("request parameters") << RequestParametersRequest() << Hex("24 03 00 4C 99 92");
        QTest::newRow("request factory") << RequestFactoryParametersRequest()
                                         << Hex("24 12 00 4C 46 DB");
        QTest::newRow("save parameters") << SaveParametersRequest() << Hex("24 06 00 4C A0 2F");
        QTest::newRow("save routes") << SaveRoutesRequest() << Hex("24 0C 00 4C D3 55");
        QTest::newRow("remove routes") << RemoveSourceRoutesRequest() << Hex("24 0F 00 4C 3C 31");
        QTest::newRow("offset 0 length 1")
            << OffsetLengthRequest(0, 1) << Hex("24 07 00 42 30 00 00 42 30 01 00 4C C8 FC");
        // The N item's length byte 0A counts 10 bytes: four for the address 2000 (00 00 07 D0) and
        // two for each of the hops 2, 5 and 9. The closing 0 is not counted.
        QTest::newRow("first source route 2000 via 2, 5 to 9")
            << Build(FirstSourceRoute, ItemN('0', 2000, {2, 5, 9}))
            << Hex("24 0D 00 4E 30 0A 00 00 07 D0 00 02 00 05 00 09 00 4C 20 72");
        // A K item is only its type and class, two bytes with no value and no closing 0.
        QTest::newRow("three K answer") << Build(Parameters, ItemK('0') + ItemK('0') + ItemK('0'))
                                        << Hex("24 02 00 4B 30 4B 30 4B 30 4C B6 26");
        QTest::newRow("answer 4 value 1") << Build(NextSourceRoute, ItemB('0', 1))
                                          << Hex("24 04 00 42 30 01 00 4C FA 38");
    }
    void requests()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        QCOMPARE(built.toHex(' '), expected.toHex(' '));
        QVERIFY(FrameComplete(built));
        QVERIFY(CheckFrameCrc(built));
    }

    void protocolInfoLayout()
    {
        const QByteArray f = ProtocolInfoRequest(2, 1, 0x1234, "NET12345");
        // 3 bytes of header, two B items of 4, a W item of 5, an S item of 11, then 'L' and two
        // CRC bytes make 30. The W value goes high byte first, 12 before 34.
        QCOMPARE(f.size(), 30);
        QCOMPARE(f.left(21), QByteArray("$\x0b\0B0\x02\0B0\x01\0W0\x12\x34\0S0NET", 21));
        QCOMPARE(f.mid(21, 7), QByteArray("12345\0L", 7));
        QVERIFY(CheckFrameCrc(f));
    }

    // Value texts as the nodes hold them, and the items they become.
    void parameterItems_data()
    {
        QTest::addColumn<char>("kind");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("item");
        // The lengths are given by hand because the items contain 0 bytes, where a plain C string
        // would end.
        QTest::newRow("B decimal") << 'B' << QByteArray("17") << QByteArray("B5\x11\0", 4);
        // 257 is 256 + 1, so only the 1 is left in the low byte. The W row below does the same
        // with 65537, which is 65536 + 1.
        QTest::newRow("B cut to 8 bits") << 'B' << QByteArray("257") << QByteArray("B5\x01\0", 4);
        QTest::newRow("B not a number") << 'B' << QByteArray("x1") << QByteArray("B5\0\0", 4);
        QTest::newRow("R index") << 'R' << QByteArray("2") << QByteArray("R5\x02\0", 4);
        QTest::newRow("W cut to 16 bits") << 'W' << QByteArray("65537") << QByteArray("W5\0\x01\0", 5);
        // 9292 is 0x244C, the bytes '$' and 'L'. They go out as they are, with no escaping.
        QTest::newRow("W 0x244C stays") << 'W' << QByteArray("9292") << QByteArray("W5$L\0", 5);
        QTest::newRow("M one") << 'M' << QByteArray("1") << QByteArray("M51\0", 4);
        QTest::newRow("M longer text keeps one char") << 'M' << QByteArray("10")
                                                      << QByteArray("M51\0", 4);
        QTest::newRow("M empty is 0") << 'M' << QByteArray() << QByteArray("M50\0", 4);
        QTest::newRow("S text") << 'S' << QByteArray("ab$L") << QByteArray("S5ab$L\0", 7);
        QTest::newRow("S empty") << 'S' << QByteArray() << QByteArray("S5\0", 3);
        QTest::newRow("other kind adds nothing") << 'X' << QByteArray("1") << QByteArray();
    }
    void parameterItems()
    {
        QFETCH(char, kind);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, item);
        QCOMPARE(ParameterItem(kind, '5', value), item);
    }

    void routeEntryLimit()
    {
        // The length byte must hold 4 + 2 * hops. At the limit it is 254, so MaxRouteHops is 125;
        // one more hop would need 256, which does not fit in a byte, and ItemN then gives an empty
        // item.
        QList<uint16_t> hops(MaxRouteHops, 7);
        const QByteArray longest = ItemN('0', 1, hops);
        QCOMPARE(longest.size(), 4 + 4 + 2 * MaxRouteHops);
        QCOMPARE(uint8_t(longest.at(2)), uint8_t(254));
        hops.append(8);
        QVERIFY(ItemN('0', 1, hops).isEmpty());
    }

    // Frames whose value bytes hold '$', 'L' and 0 must be walked by items.
    void walkLengths_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("length");
        const QByteArray n200 = "N0" + QByteArray(1, char(200)) + QByteArray(200, 'L') + '\0';
        // The item takes type, class, length byte, 200 values and a closing 0, which is 204 bytes.
        // A search for the first 'L' would stop inside the values.
        QTest::newRow("N length 200 skipped by 204")
            << Build(NextSourceRoute, n200 + ItemB('0', 1)) << 6 + 204 + 4;
        QTest::newRow("values look like L and $")
            << Build(Parameters, ItemW('0', 0x4C24) + ItemB('0', 'L') + ItemS('0', "$L"))
            << 6 + 5 + 4 + 5;
        // An A item holds a four-byte value and takes 7 bytes, a J item holds a two-byte value and
        // takes 5. The 6 is the frame without items.
        QTest::newRow("A and J") << Build(FirstVirtualRoute, ItemA('0', 0x244C244C) + ItemJ('0', 0x4C00))
                                 << 6 + 7 + 5;
        QTest::newRow("no items") << NormalStateRequest() << 6;
    }
    void walkLengths()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, length);
        // Checks the row's hand-counted length against the built frame first, so that a wrong row
        // is not taken for a fault in the walk.
        QCOMPARE(int(frame.size()), length);
        QCOMPARE(FrameLength(frame), length);
        QVERIFY(FrameComplete(frame));
        // Every proper prefix waits for more.
        for (int i = 1; i < frame.size(); ++i)
            QVERIFY2(FrameLength(frame.left(i)) == 0, qPrintable(QString::number(i)));
    }

    void completeness()
    {
        const QByteArray a4 = Hex("24 04 00 42 30 01 00 4C FA 38");
        QVERIFY(FrameComplete(a4));
        // FrameComplete wants exactly one frame, while FrameLength still gives the length of the
        // frame in front when more bytes follow.
        QVERIFY(!FrameComplete(a4 + 'x'));
        QCOMPARE(FrameLength(a4 + 'x'), int(a4.size()));
        // Q is no known item type, so no further bytes could complete this frame. That is -1, as
        // opposed to 0 for a frame that is still arriving.
        QCOMPARE(FrameLength(QByteArray("$\x02\0Q0L\0\0", 8)), -1);
        // The command byte 84 gives 4: its top bit is not part of the command number.
        QCOMPARE(CommandOf(Hex("24 84 00 4C 00 00")), 4);
    }

    void crcCheck()
    {
        QByteArray f = Build(Parameters, ItemK('0'));
        uint16_t computed = 0, carried = 0;
        QVERIFY(CheckFrameCrc(f, &computed, &carried));
        // Flips the lowest bit of the last byte, which is the low byte of the carried CRC. The two
        // values therefore differ by exactly that bit, and both are filled in although the check
        // fails.
        f[f.size() - 1] = char(f.at(f.size() - 1) ^ 1);
        QVERIFY(!CheckFrameCrc(f, &computed, &carried));
        QCOMPARE(int(carried), int(computed ^ 1));
        QCOMPARE(CrcErrorText(65535, 1), QByteArray("CRC error in modem -> PC message65535 1"));
    }

    // An answer split anywhere, behind junk or a 0 byte, still gives the one frame.
    void splitsAtEveryPosition_data()
    {
        QTest::addColumn<QByteArray>("front");
        QTest::newRow("nothing in front") << QByteArray();
        QTest::newRow("junk in front") << QByteArray("xyL");
        QTest::newRow("0 byte in front") << QByteArray("\0\0", 2);
        QTest::newRow("stray $ in front") << QByteArray("$\x05Q");
    }
    void splitsAtEveryPosition()
    {
        QFETCH(QByteArray, front);
        // The values hold the start and end characters on purpose: 0x24 is '$', 0x4C00 begins with
        // 'L', and the text has both.
        const QByteArray answer = Build(RequestParameters, ItemB('1', 0x24) + ItemW('2', 0x4C00)
                                                               + ItemM('3', "1") + ItemS('4', "$L$")
                                                               + ItemR('5', 3) + ItemK('6'));
        const QByteArray line = front + answer;
        // Cuts at 0 and at the full size make one piece empty, so an empty Append is covered too.
        for (int cut = 0; cut <= line.size(); ++cut) {
            Receiver r;
            const auto got = Feed(r, {line.left(cut), line.mid(cut)});
            QVERIFY2(got.size() == 1, qPrintable(QString("cut %1").arg(cut)));
            QCOMPARE(got.at(0).first, Receiver::Result::Frame);
            QCOMPARE(got.at(0).second, answer);
            QVERIFY(r.Buffer().isEmpty());
        }
    }

    void receiverKeepsRestAndResynchronises()
    {
        // One receiver serves all the steps, so each step also depends on the one before having
        // left the buffer as expected.
        Receiver r;
        const QByteArray a = Build(NextSourceRoute, ItemB('0', 1));
        const QByteArray b = Build(SaveRoutes);
        auto got = Feed(r, {a + b.left(3)});
        QCOMPARE(got.size(), 1);
        QCOMPARE(r.Buffer(), b.left(3));
        got = Feed(r, {b.mid(3)});
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.at(0).second, b);

        // An unknown item type drops that '$' only.
        got = Feed(r, {QByteArray("$\x02\0Q0", 5) + b});
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.at(0).second, b);

        // A wrong CRC is reported, and what follows it is still read.
        QByteArray bad = a;
        // Changes the high CRC byte only. The items can still be walked, so the receiver knows
        // where the bad frame ends and where b begins.
        bad[bad.size() - 2] = char(bad.at(bad.size() - 2) ^ 0x40);
        got = Feed(r, {bad + b});
        QCOMPARE(got.size(), 2);
        QCOMPARE(got.at(0).first, Receiver::Result::CrcError);
        QCOMPARE(got.at(1).first, Receiver::Result::Frame);

        // Junk without '$' is not kept.
        got = Feed(r, {QByteArray("junk\0", 5)});
        QVERIFY(got.isEmpty());
        QVERIFY(r.Buffer().isEmpty());
    }

    void receiverLimit()
    {
        Receiver r(64);
        // An S item whose closing 0 has not come: 5 + 50 = 55 bytes, under the limit of 64, so
        // they are kept and waited on. The next 20 would make 75.
        r.Append(QByteArray("$\x03\0S0", 5) + QByteArray(50, 'x'));
        QByteArray frame;
        QCOMPARE(r.Next(frame), Receiver::Result::None);
        QCOMPARE(r.Buffer().size(), 55);
        r.Append(QByteArray(20, 'x')); // would pass the limit: all dropped
        QVERIFY(r.Buffer().isEmpty());
        const QByteArray b = Build(SaveRoutes);
        // After the drop the receiver takes a new frame at once, with no reset call.
        r.Append(b);
        QCOMPARE(r.Next(frame), Receiver::Result::Frame);
        QCOMPARE(frame, b);
    }

    void readItems()
    {
        const QByteArray f = Build(RequestParameters, ItemB('1', 200) + ItemW('2', 0xFFFE)
                                                          + ItemM('3', "1") + ItemS('9', "ab")
                                                          + ItemR('0', 3) + ItemK('0'));
        QList<Item> items;
        QVERIFY(ReadItems(f, items));
        QCOMPARE(items.size(), 6);
        const QByteArray types = "BWMSRK";
        // Numbers come back as unsigned decimal text, so 200 and 0xFFFE do not turn negative. K
        // has no value and gives an empty text.
        const QList<QByteArray> texts = {"200", "65534", "1", "ab", "3", ""};
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i].Type, types.at(i));
            QCOMPARE(items[i].Text, texts[i]);
        }
        QCOMPARE(items[3].Class, '9');
    }

    // Damaged answers are refused, never read as if they were whole.
    void readItemsRefusesDamage_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("no L") << QByteArray("$\x03\0B0\x01\0\0\0", 9);
        QTest::newRow("B without its 0") << Build(RequestParameters, "B0\x01x");
        // The second '1' stands where the closing 0 of a one-character M value is due.
        QTest::newRow("M with two chars") << Build(RequestParameters, "M011\0");
        QTest::newRow("unknown item") << Build(RequestParameters, "Q0\x01\0");
        QTest::newRow("too short") << QByteArray("$\x03");
    }
    void readItemsRefusesDamage()
    {
        QFETCH(QByteArray, frame);
        QList<Item> items;
        QVERIFY(!ReadItems(frame, items));
    }

    void firstValueByte_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("B 0") << Build(SaveParameters, ItemB('0', 0)) << true << 0;
        QTest::newRow("B 1") << Build(SaveParameters, ItemB('0', 1)) << true << 1;
        QTest::newRow("no item") << Build(SaveParameters) << false << 0;
        QTest::newRow("K has no value") << Build(SaveParameters, ItemK('0')) << false << 0;
        // Five bytes reach only as far as the item's class, so the value byte itself is missing.
        QTest::newRow("cut short") << Build(SaveParameters, ItemB('0', 7)).left(5) << false << 0;
    }
    void firstValueByte()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, ok);
        QFETCH(int, value);
        // Starts at a value no row expects, so a call that reported success without writing v
        // would be noticed.
        uint8_t v = 0xAA;
        QCOMPARE(FirstValueByte(frame, v), ok);
        if (ok)
            QCOMPARE(int(v), value);
    }
};

// Only a core application is created, as nothing here uses widgets; the test runs without a
// display.
QTEST_GUILESS_MAIN(TstConfigFrame)
#include "tst_configframe.moc"
