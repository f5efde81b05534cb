// Project files: write and read a project of 1,000 modems with 50
// parameters each, in the codec alone and on an offscreen drawing board, and
// the ini class reading a definition file of 4,000 parameters. Prints the
// median and the worst of repeated runs.
#include "designer/model/kmffile.h"
#include "designer/model/modemmodel.h"
#include "designer/board/piirtopohja.h"
#include "designer/files/projectfile.h"
#include "platform/ini.h"
#include "support/answerer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{
constexpr int Modems = 1000;
constexpr int Parameters = 50;
// Odd, so that the sorted list in Time has a true middle: index 21 / 2 = 10, with ten runs on each
// side.
constexpr int Runs = 21;

void BuildProject(ModemNetwork& net)
{
    Modem* previous = nullptr;
    for (int i = 0; i < Modems; ++i) {
        auto* m = new Modem;
        // A grid 40 wide: modem 41 lands at x 40, y 90, and the 1,000 modems fill 25 rows.
        m->SetX(40 * (i % 40));
        m->SetY(90 * (i / 40));
        m->Name = "Modem " + QByteArray::number(i);
        m->TerminalAddress = QByteArray::number(1000 + i);
        m->ModemAddress = uint16_t(i + 1);
        m->TypeFile = "RM100";
        for (int p = 0; p < Parameters; ++p)
            m->SetParameter("BWMRS"[p % 5], char('0' + p % 9), QByteArray::number(p * 7 + i), 1, true);
        // The condition groups as (previous && i % 10), so the routes are chains of ten: modems 11
        // to 19 each hang on the one before, while modem 10, like modem 20, takes net.Modems as
        // its parent.
        m->RouteParent = previous && i % 10 ? previous : net.Modems;
        // Modems 49, 99 and so on up to 999, 20 in all.
        m->IsMobile = i % 50 == 49;
        net.Append(m);
        previous = m;
    }
    // Done after the loop, which gives each modem a RouteParent; clearing it earlier would be
    // undone there.
    net.Master = net.Modems;
    net.Master->RouteParent = nullptr;
}

struct Figures {
    double median, worst;
};

// Calls run synchronously, so lambdas may capture the caller's locals by reference. No warm-up run
// is dropped: a slow first call counts and can become the worst figure.
Figures Time(const std::function<void()>& run)
{
    QList<double> ms;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[Runs / 2], ms.back()};
}

void Print(const char* what, Figures f)
{
    // Nine columns and " ms" make 12, the width of the headings printed in main.
    std::printf("  %-44s %9.2f ms %9.2f ms\n", what, f.median, f.worst);
}
} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RecordingAnswerer answers(MsgAnswer::No);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.kpf"));
    qputenv("KELVAT_KMF_DIR", dir.path().toLocal8Bit());
    qputenv("KELVAT_INI", dir.filePath(QStringLiteral("prog.ini")).toLocal8Bit());

    ModemNetwork net;
    BuildProject(net);
    QByteArray bytes;
    ProjectFile::Encode(net, false, "Kelvat 3.1.8", bytes, nullptr);
    std::printf("project of %d modems, %d parameters each: %lld bytes; %d runs\n", Modems,
                Parameters, static_cast<long long>(bytes.size()), Runs);
    std::printf("  %-44s %12s %12s\n", "", "median", "worst");
    // Must precede the runs below: the file left at path is what they open.
    Print("save: encode and write (temp file + rename)", Time([&] {
              QByteArray out;
              ProjectFile::Encode(net, false, "Kelvat 3.1.8", out, nullptr);
              ProjectFile::WriteFile(path, out, nullptr);
          }));
    // The network is local to the lambda, so the figure includes destroying it.
    Print("open: read and decode into a new network", Time([&] {
              ModemNetwork read;
              ProjectFile::ReadFile(path, false, read, nullptr);
          }));

    auto* board = new Tpiirtopohja(false);
    board->resize(1000, 700);
    board->show();
    QCoreApplication::processEvents();
    Print("board: open (figures made, types read)", Time([&] {
              board->Modified = false;
              board->LoadFromFile(path, true);
          }));
    Print("board: save", Time([&] { board->SaveToFile(path); }));
    board->Modified = false;
    // Widgets have to be gone before the QApplication, which is destroyed when main returns.
    delete board;

    IniFile kmf;
    kmf.WriteString("Version", "Kelvat ini", "1");
    // Three entries per parameter: p = 7 gives B57 and B57_v in one section and B57_h in the
    // other.
    for (int p = 0; p < 4000; ++p) {
        const QByteArray k = "B5" + QByteArray::number(p);
        kmf.WriteString(QByteArray("Properties"), k, "Parameter " + QByteArray::number(p));
        kmf.WriteString(QByteArray("Properties"), k + "_v", QByteArray("3"));
        kmf.WriteString(QByteArray("help text"), k + "_h", "Help of parameter " + QByteArray::number(p));
    }
    const QString kmfPath = dir.filePath(QStringLiteral("big.kmf"));
    ProjectFile::WriteFile(kmfPath, kmf.Bytes(), nullptr);
    std::printf("definition file of 4000 parameters: %lld bytes\n",
                static_cast<long long>(kmf.Bytes().size()));
    // The IniFile is built anew inside the lambda, so each run parses the file again.
    Print("read it and walk [Properties]", Time([&] { ReadKmfParameters(IniFile(kmfPath)); }));
    Print("checksum test", Time([&] { CheckKmfChecksum(kmfPath, "big.kmf"); }));
    return 0;
}
