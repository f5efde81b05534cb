/*
 * Builds project and single-modem files in memory and reads them back into a network. Both
 * directions keep one order: header, project block (projects only), modem records. Parents are
 * pointers in memory but numbers in the file, so Number makes the numbers before the records are
 * written, and Relink turns them into pointers once all records are in. Decode fills the given
 * network as it goes and can leave it partly filled on failure, so callers need a separate, empty
 * one.
 */
#include "designer/files/projectfile.h"

#include "designer/model/modemmodel.h"
#include "designer/files/modemrecord.h"
#include "platform/codepage.h"
#include "platform/wholefile.h"

#include <QBuffer>
#include <QFile>
#include <QHash>

namespace
{
// Two bits of FileNumber carry flags and the rest the number: modem 3 as a mobile master is
// 0x80008003, and NumberMask gives 3 again.
constexpr uint32_t MasterBit = 0x80000000u;
constexpr uint32_t MobileBit = 0x00008000u;
constexpr uint32_t NumberMask = 0x7FFF7FFFu;

QString ProjectTextProblem(const ProjectRecord& p)
{
    if (p.Name.size() > ProjectRecord::NameLimit)
        return QStringLiteral("The name of the network is longer than %1 characters")
            .arg(ProjectRecord::NameLimit);
    if (p.NetworkId.size() > ProjectRecord::NetworkIdLimit)
        return QStringLiteral("The network ID is longer than %1 characters")
            .arg(ProjectRecord::NetworkIdLimit);
    if (p.ProtocolText.size() > 127)
        return QStringLiteral("The protocol text is longer than 127 characters");
    return QString();
}

// Needs two passes, because a parent may stand later in the list than its child. Counting starts
// at 1, which leaves 0 to mean no parent; a parent that is not in the list also becomes 0.
void Number(ModemNetwork& network)
{
    QHash<const Modem*, uint32_t> numbers;
    uint32_t n = 0;
    for (Modem* m = network.Modems; m; m = m->Next) {
        m->FileNumber = ++n;
        m->RouteParentNumber = m->MobileParentNumber = 0;
        numbers.insert(m, n);
    }
    for (Modem* m = network.Modems; m; m = m->Next) {
        m->RouteParentNumber = numbers.value(m->RouteParent, 0) & NumberMask;
        m->MobileParentNumber = numbers.value(m->MobileParent, 0) & NumberMask;
        if (m == network.Master)
            m->FileNumber |= MasterBit;
        if (m->IsMobile)
            m->FileNumber |= MobileBit;
    }
}

// Follows the links of one kind from every modem and cuts the link that
// closes a loop, so that every walk towards the master ends.
void BreakCycles(ModemNetwork& network, Modem* Modem::*link)
{
    // With A to B to C and back to A, the walk from A meets A again in state 1, and C, the last
    // one walked, loses its link. Meeting state 2 means joining a walk already known to end, so
    // nothing is cut and each modem is walked once.
    QHash<const Modem*, int> state; // 1 on the present walk, 2 done
    for (Modem* start = network.Modems; start; start = start->Next) {
        QList<Modem*> walk;
        Modem* p = start;
        while (p && state.value(p, 0) == 0) {
            state.insert(p, 1);
            walk.append(p);
            p = p->*link;
        }
        if (p && state.value(p) == 1)
            walk.back()->*link = nullptr;
        for (Modem* w : walk)
            state.insert(w, 2);
    }
}

void Relink(ModemNetwork& network)
{
    QHash<uint32_t, Modem*> byNumber;
    for (Modem* m = network.Modems; m; m = m->Next) {
        const uint32_t n = m->FileNumber & NumberMask;
        // When two modems carry the same number, the first in the list keeps it and children link
        // to that one.
        if (n != 0 && !byNumber.contains(n))
            byNumber.insert(n, m);
    }
    for (Modem* m = network.Modems; m; m = m->Next) {
        // A number that no modem has gives a null parent, not a failure.
        Modem* route = m->RouteParentNumber ? byNumber.value(m->RouteParentNumber) : nullptr;
        Modem* mobile = m->MobileParentNumber ? byNumber.value(m->MobileParentNumber) : nullptr;
        m->RouteParent = route == m ? nullptr : route;
        m->MobileParent = mobile == m ? nullptr : mobile;
        // If several records carry the master bit, the first in the list becomes the master.
        if ((m->FileNumber & MasterBit) && !network.Master)
            network.Master = m;
        if (m->FileNumber & MobileBit)
            m->IsMobile = true;
    }
    // Done before the loops are broken: a loop through the master then opens at the master, and
    // the links of its other modems stay.
    if (network.Master) {
        network.Master->RouteParent = nullptr;
        network.Master->NoAddress = false;
    }
    BreakCycles(network, &Modem::RouteParent);
    BreakCycles(network, &Modem::MobileParent);
}
} // namespace

// A damaged file is never taken in part, so the message says so rather than
// asking the user to check what was read.
QString ProjectFile::CorruptionMessage()
{
    return QStringLiteral("Input file has been corrupted. Nothing was loaded; the board is unchanged.");
}

QString ProjectFile::ModemDataCorruptionMessage()
{
    return QStringLiteral(
        "Input file has been corrupted. Nothing was loaded; the modem's values are unchanged.");
}

QString ProjectFile::TooManyModemsMessage()
{
    return QStringLiteral("A project holds at most %1 modems").arg(MaxModems);
}

bool ProjectFile::Encode(ModemNetwork& network, bool single, const QByteArray& header,
                         QByteArray& out, QString* why)
{
    QString problem;
    // All checks come before Number and out.clear(), so a refusal leaves both the modems' numbers
    // and out as they were.
    if (network.Count() > MaxModems)
        problem = TooManyModemsMessage();
    if (problem.isEmpty() && !single)
        problem = ProjectTextProblem(network.Project);
    for (const Modem* m = network.Modems; m && problem.isEmpty(); m = m->Next)
        problem = ModemRecord::TextProblem(*m, single);
    if (!problem.isEmpty()) {
        if (why)
            *why = problem;
        return false;
    }
    Number(network);
    const QByteArray text = header.left(ModemRecord::TextLimit);
    out.clear();
    out.append('V');
    out.append(char(text.size()));
    out.append(text);
    if (!single) {
        // The buffer appends behind the header, and its scope ends before the records are appended
        // to out directly.
        QBuffer block(&out);
        block.open(QIODevice::WriteOnly | QIODevice::Append);
        network.Project.SaveToStream(block);
    }
    // single selects the parameters-only form, so a single-modem file holds no position, name,
    // addresses or parent numbers. Decode therefore skips Relink for it.
    for (const Modem* m = network.Modems; m; m = m->Next)
        ModemRecord::Save(out, *m, single);
    return true;
}

ProjectFile::Status ProjectFile::Decode(const QByteArray& data, bool single, ModemNetwork& network)
{
    if (data.isEmpty())
        return Status::Damaged; // every file written holds at least a header
    ByteReader in(data);
    // The header is optional: without a leading V, pos stays 0 and the project block or first
    // record is read from there.
    if (data[0] == 'V') {
        // The length byte is signed, as every length byte of these files.
        uint8_t head = 0, length = 0;
        QByteArray text;
        if (!in.Byte(head) || !in.Byte(length) || int8_t(length) < 0 || !in.Bytes(length, text))
            return Status::Damaged;
    }
    qsizetype pos = in.Pos();
    if (!single) {
        QByteArray copy = data; // shares the bytes; QBuffer wants a non-const array
        QBuffer block(&copy);
        block.open(QIODevice::ReadOnly);
        if (!block.seek(pos) || !network.Project.LoadFromStream(block))
            return Status::Damaged;
        // The records begin where the project block stopped reading, so LoadFromStream must
        // consume exactly what SaveToStream wrote.
        pos = block.pos();
    }
    ByteReader records(data, pos);
    Modem* tail = nullptr;
    int count = 0;
    for (;;) {
        // Until it is linked into the list, the modem belongs to this loop, and each way out
        // before that deletes it.
        auto* m = new Modem;
        const ModemRecord::Result r = ModemRecord::Load(records, *m, single);
        if (r != ModemRecord::Result::Read) {
            delete m;
            if (r == ModemRecord::Result::End)
                break;
            return Status::Damaged;
        }
        if (++count > MaxModems) {
            delete m;
            return Status::TooManyModems;
        }
        // Appended at the tail directly: walking the list per modem would
        // make reading quadratic.
        (tail ? tail->Next : network.Modems) = m;
        tail = m;
        // Ends at the highest address read, unless the counter was already above it: 1 with
        // addresses 3, 9 and 5 gives 9.
        network.ModemCounter = qMax(network.ModemCounter, int(m->ModemAddress));
    }
    if (!single)
        Relink(network);
    network.ActiveModem = network.Master ? network.Master : network.Modems;
    return Status::Ok;
}

bool ProjectFile::ReadAll(const QString& path, QByteArray& out, QString* why)
{
    const QString problem = ReadProblem(path);
    if (!problem.isEmpty()) {
        if (why)
            *why = problem;
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("Cannot open file \"%1\": %2").arg(path, f.errorString());
        return false;
    }
    if (f.size() > MaxFileSize) {
        if (why)
            *why = QStringLiteral("The file \"%1\" is too large").arg(path);
        return false;
    }
    // Asks for one byte more than allowed, so a file that grew after size() was asked is still
    // refused.
    out = f.read(MaxFileSize + 1);
    if (f.error() != QFileDevice::NoError || out.size() > MaxFileSize) {
        if (why)
            *why = QStringLiteral("Cannot read file \"%1\": %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

ProjectFile::Status ProjectFile::ReadFile(const QString& path, bool single, ModemNetwork& network,
                                          QString* why)
{
    QByteArray data;
    // Only Unreadable comes with a text in why; for Decode's results the caller has to choose the
    // message.
    if (!ReadAll(path, data, why))
        return Status::Unreadable;
    return Decode(data, single, network);
}

bool ProjectFile::WriteFile(const QString& path, const QByteArray& bytes, QString* why)
{
    return WriteWholeFile(path, bytes, why);
}
