/*
 * Runs one test at a time: a click sends a routed message, disables the test menu and starts a
 * timer; an accepted answer or the time-out ends the wait and enables the menu again. The running
 * timer is what marks a test as waiting, so a frame that comes while it is stopped only shows a
 * status line. Ping All is a chain in which each answer sends the next message. For an additional
 * test, the expected answers come from the definition file of the modem's type and are compared
 * with the 16-bit value in the answer.
 */
#include "designer/protocol/nettest.h"

#include "designer/model/kmffile.h"
#include "designer/model/modemmodel.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/message.h"
#include "serial/crc16.h"

#include <limits>

namespace
{
// Stands in for the number of a menu line that has none or an unreadable one, so the line keeps
// its place in the list.
constexpr int kNoNumber = std::numeric_limits<int>::max();
const QString kLineBreak = QStringLiteral("\n\r");
} // namespace

CNetTest::CNetTest(ModemNetwork& network, NetTestHost& host, const QStringList& folders)
    : network_(network), host_(host), folders_(folders)
{
    // The timer is not single-shot: it would fire again after each interval, so every path that
    // ends a wait has to stop it.
    testivastetmr.setInterval(TimeoutMs);
    QObject::connect(&testivastetmr, &QTimer::timeout, [this] { testivastetmrTimer(); });
}

// Accepts signed 32-bit values only: "$1F" gives 31 and "-5" gives -5. After a failure value must
// not be used, as a bad hexadecimal text may have overwritten it.
bool CNetTest::ParseInteger(const QByteArray& text, int64_t& value)
{
    const QByteArray t = text.trimmed();
    bool ok = false;
    if (t.startsWith('$') || t.startsWith("0x") || t.startsWith("0X")) {
        const QByteArray digits = t.mid(t.startsWith('$') ? 1 : 2);
        // One to eight digits must follow the prefix and a sign there is refused, so "$-1" fails
        // although "-1" is a number. "$FFFFFFFF" comes out as -1.
        if (digits.isEmpty() || digits.size() > 8 || digits.startsWith('+') ||
            digits.startsWith('-'))
            return false;
        // Eight hexadecimal digits fill the 32 bits, as a signed number.
        value = int32_t(digits.toUInt(&ok, 16));
        return ok;
    }
    // Read as 64 bits so that the range check can see a number that does not fit: 2147483648 is
    // refused, not wrapped.
    const qlonglong n = t.toLongLong(&ok, 10);
    if (!ok || n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        return false;
    value = n;
    return true;
}

QList<TestMenuItem> CNetTest::ReadTestMenu(const QString& path)
{
    QList<TestMenuItem> items;
    if (path.isEmpty())
        return items;
    const IniFile ini(path);
    for (const auto& pair : ini.ReadSectionValues("test menu")) {
        const QByteArray& v = pair.second;
        const qsizetype bar = v.indexOf('|');
        TestMenuItem item;
        // "12|Line" gives number 12 and caption "Line"; a line without a bar becomes the caption
        // as a whole.
        item.Caption = bar < 0 ? v : v.mid(bar + 1);
        int64_t n = 0;
        item.Number = bar >= 0 && ParseInteger(v.left(bar), n) ? int(n) : kNoNumber;
        items.append(item);
    }
    return items;
}

// Keeps the order of the file, because EvaluateTestAnswer lets the first entry that applies
// decide.
QList<TestAnswerEntry> CNetTest::ReadTestAnswers(const QString& path, int test)
{
    QList<TestAnswerEntry> entries;
    if (path.isEmpty())
        return entries;
    const IniFile ini(path);
    for (const auto& pair : ini.ReadSectionValues("testivaste " + QByteArray::number(test))) {
        const QByteArray& v = pair.second;
        TestAnswerEntry e;
        const qsizetype bar = v.indexOf('|');
        e.Raw = bar < 0 ? v : v.left(bar);
        e.Text = bar < 0 ? QByteArray() : v.mid(bar + 1);
        // A line without a bar stays invalid. It is kept in the list all the same, so that the
        // evaluation can report it.
        if (bar >= 0) {
            // "10..20|ok" gives Low 10 and High 20; "5|ok" is the range 5 to 5.
            const qsizetype range = e.Raw.indexOf("..");
            if (range >= 0)
                e.Valid = ParseInteger(e.Raw.left(range), e.Low) &&
                          ParseInteger(e.Raw.mid(range + 2), e.High);
            else
                e.Valid = ParseInteger(e.Raw, e.Low) && ((e.High = e.Low), true);
        }
        entries.append(e);
    }
    return entries;
}

QString CNetTest::DefinitionPath(const Modem* modem) const
{
    // The type name becomes part of a file name, so a refused one never gets to the folder search.
    // The empty path makes both readers return empty lists.
    if (!IsSafeTypeName(modem->TypeFile))
        return QString();
    return FindDefinitionFile(folders_, modem->DefinitionFileName());
}

void CNetTest::SetMenuEnabled(bool enabled)
{
    // Set before the call, so the host finds the new state when it is told of the change.
    TestMenuEnabled = enabled;
    host_.TestMenuChanged();
}

bool CNetTest::Testnet1Click()
{
    Modem* active = network_.ActiveModem;
    ItemsEnabled = active != nullptr;
    if (!active)
        return false;
    // The test messages take their path from the modem's route text, which must be current before
    // a test can be chosen.
    host_.UpdateRoutes();
    const QByteArray type = active->DefinitionFileName();
    // The menu is read again only when the type changes. The type is noted even if its file gives
    // no items, so an empty menu is kept too.
    if (type != TestMenuType) {
        TestMenuType = type;
        TestMenu = ReadTestMenu(DefinitionPath(active));
    }
    return true;
}

// With master address 1 and route text "2000 2 5 9" the path is 1, 2, 5, 9. After a failure path
// is empty, and error stays empty too when the master or the modem is missing.
bool CNetTest::GetRoutePath(const Modem* modem, QList<uint16_t>& path, QString& error) const
{
    path.clear();
    error.clear();
    if (!network_.Master || !modem)
        return false;
    path.append(network_.Master->ModemAddress);
    // Words as the route sender takes them, its first the terminal address,
    // so a route that goes out in a transfer makes the same hops here; a
    // terminal address after a blank is no hop. A text without any blank
    // ("toistin", "tyhja") names no terminal address and fails as a number.
    const QByteArray& text = modem->RouteText;
    QList<QByteArray> words = BlankSeparatedWords(text);
    if (FirstBlank(text) >= 0 && !words.isEmpty())
        words.removeFirst();
    for (const QByteArray& word : words) {
        int64_t value = 0;
        if (!ParseInteger(word, value)) {
            error = QStringLiteral("'") + FromCp1252(word) +
                    QStringLiteral("' is not a valid integer value");
            path.clear();
            return false;
        }
        path.append(uint16_t(value & 0xFFFF));
    }
    // 17 addresses are the master, 15 repeaters and the tested modem.
    if (path.size() > MaxPath) {
        // The routing header counts at most 15 repeaters.
        error = QStringLiteral("Route to ") + FromCp1252(modem->Name) +
                QStringLiteral(" is too long for a test message");
        path.clear();
        return false;
    }
    return true;
}

QByteArray CNetTest::BuildTestMessage(const QList<uint16_t>& path, int test)
{
    const int n = int(path.size());
    QByteArray m;
    m.reserve(13 + 2 * n);
    // The high four bits count the addresses between the first and the last: a path of 4 gives (4
    // - 2) * 16 = 0x20, and one of 17 gives 0xF0.
    m.append(char(((n - 2) * 16) & 0xFF));
    for (uint16_t a : path)
        m.append(char(a >> 8)).append(char(a & 0xFF));
    // This check byte covers just the header and the path, so it has to be computed before the
    // frame is appended.
    m.append(char(Crc16(0xFFFF, m) & 0xFF));
    // The zero byte is appended as a character, since a zero inside a plain string would end it.
    m.append("$\x09", 2).append('\0').append("W0");
    m.append(char((test >> 8) & 0xFF)).append(char(test & 0xFF));
    m.append('\0').append('L');
    // Runs over everything so far, the path's check byte included, and goes out high byte first. A
    // path of 2 makes 17 bytes in all.
    const uint16_t crc = Crc16(0xFFFF, m);
    m.append(char(crc >> 8)).append(char(crc & 0xFF));
    return m;
}

bool CNetTest::SendTestMessage(Modem* modem, int test)
{
    QList<uint16_t> path;
    QString error;
    if (!GetRoutePath(modem, path, error)) {
        if (!error.isEmpty())
            ShowWarning(error);
        return false;
    }
    host_.Write(BuildTestMessage(path, test));
    host_.ShowStatus(QStringLiteral("Send test message"), 0);
    network_.TransferPhase = 9;
    return true;
}

void CNetTest::Ping1Click()
{
    Modem* active = network_.ActiveModem;
    if (!active)
        return;
    TestKind = Kind::Ping;
    TestedModem = active;
    TestAnswers.clear();
    // When nothing was sent there is nothing to wait for, so the menu stays enabled and the timer
    // is not started.
    if (!SendTestMessage(active, 1))
        return;
    SetMenuEnabled(false);
    testivastetmr.start();
}

void CNetTest::AdditionalTestClick(int test)
{
    Modem* active = network_.ActiveModem;
    if (!active)
        return;
    ShowMessage(QStringLiteral("Additional test ") + QString::number(test));
    TestKind = Kind::Additional;
    TestNumber = test;
    TestedModem = active;
    TestAnswers.clear();
    if (!SendTestMessage(active, test))
        return;
    SetMenuEnabled(false);
    // Filled before the timer starts: TestAnswer evaluates nothing until then, so it cannot meet a
    // half-prepared test. An empty list accepts any value.
    TestAnswers = ReadTestAnswers(DefinitionPath(active), test);
    testivastetmr.start();
}

void CNetTest::PingAll1Click()
{
    TestKind = Kind::PingAll;
    TestAnswers.clear();
    PingNext();
}

void CNetTest::PingNext()
{
    // Every modem but the master, from the first of the list; a run that
    // stopped on a silent modem goes on after it.
    Modem* next = PingAllCursor ? PingAllCursor->Next : network_.Modems;
    while (next && next == network_.Master)
        next = next->Next;
    // Stored before sending, so a modem that stays silent or has no usable path is passed over by
    // the next click. At the end of the list it becomes null, and the next run starts from the
    // first modem.
    PingAllCursor = next;
    if (!next) {
        Finish(QStringLiteral("All modems alive"));
        return;
    }
    TestedModem = next;
    if (!SendTestMessage(next, 2)) {
        // The previous step of the chain left the menu disabled, so a failed send in mid-run has
        // to enable it here.
        SetMenuEnabled(true);
        return;
    }
    SetMenuEnabled(false);
    testivastetmr.start();
}

void CNetTest::Finish(const QString& message)
{
    // The wait is ended before the message appears; a timer still running behind an open message
    // box could report a time-out for a test already answered.
    testivastetmr.stop();
    SetMenuEnabled(true);
    ShowMessage(message);
}

QByteArray CNetTest::CaptionOf(int test) const
{
    for (const TestMenuItem& item : TestMenu)
        if (item.Number == test)
            return item.Caption;
    return QByteArray();
}

void CNetTest::TestAnswer(const QByteArray& frame)
{
    host_.ShowStatus(QStringLiteral("Test message response"), 0);
    // Only a test that still waits takes an answer: late ones are dropped.
    if (!testivastetmr.isActive() || !TestedModem)
        return;
    switch (TestKind) {
    case Kind::Ping:
        Finish(FromCp1252(TestedModem->Name) + kLineBreak + QStringLiteral("Modem is alive"));
        break;
    case Kind::PingAll:
        // PingNext starts the timer again only if another message goes out.
        testivastetmr.stop();
        PingNext();
        break;
    case Kind::Additional:
        EvaluateTestAnswer(frame);
        break;
    case Kind::None:
        break;
    }
}

void CNetTest::EvaluateTestAnswer(const QByteArray& frame)
{
    // The value is the first item's, a 'W': an answer without one is not
    // read as any value, and the test goes on waiting.
    if (frame.size() < 9 || frame[3] != 'W')
        return;
    testivastetmr.stop();
    // High byte first: 0x01 0x2C is 300. The casts keep a byte of 0x80 or more from turning
    // negative.
    const int value = int(uint8_t(frame[5])) << 8 | int(uint8_t(frame[6]));
    QByteArray verdict;
    bool matched = TestAnswers.isEmpty();
    for (const TestAnswerEntry& e : std::as_const(TestAnswers)) {
        // An unreadable entry ends the search, but only when no entry before it matched: with
        // "1..9|ok" ahead of it, the value 5 still gives "ok".
        if (!e.Valid) {
            verdict = "invalid expected answer " + e.Raw;
            matched = true;
            break;
        }
        if (value >= e.Low && value <= e.High) {
            verdict = e.Text;
            matched = true;
            break;
        }
    }
    if (!matched)
        verdict = "unknown answer " + QByteArray::number(value);
    TestAnswers.clear();
    Finish(FromCp1252(TestedModem->Name) + kLineBreak + FromCp1252(CaptionOf(TestNumber)) +
           QStringLiteral("  ") + FromCp1252(verdict));
}

void CNetTest::testivastetmrTimer()
{
    testivastetmr.stop();
    SetMenuEnabled(true);
    // The name is taken before the pointer is cleared, as the warning needs it.
    const QString name = TestedModem ? FromCp1252(TestedModem->Name) : QString();
    TestedModem = nullptr;
    // A test numbered below 10 times out as a ping does.
    if (TestKind == Kind::Additional && TestNumber >= 10) {
        const QByteArray caption = CaptionOf(TestNumber);
        TestAnswers.clear();
        ShowWarning(name + kLineBreak + FromCp1252(caption) +
                    QStringLiteral(" test does not respond"));
    } else {
        ShowWarning(name + kLineBreak + QStringLiteral("PING test does not respond"));
    }
}

void CNetTest::ModemDeleted(const Modem* modem)
{
    // Pointers are only compared here, never followed. Clearing the cursor matters because
    // PingNext would read Next from it.
    if (!modem || modem == TestedModem) {
        TestedModem = nullptr;
        TestAnswers.clear();
        if (testivastetmr.isActive()) {
            testivastetmr.stop();
            SetMenuEnabled(true);
        }
    }
    if (!modem || modem == PingAllCursor)
        PingAllCursor = nullptr;
}
