// Display benchmark: the terminal's display engine and text view alone, fed
// as 256,000 bit/s in HEX view feeds them (512 random bytes a 20 ms tick, a
// refresh every fifth tick), with no port, log or timers, so that the same
// run does the same work every time: run it under
// `valgrind --tool=callgrind` for instruction counts that compare changes
// on a busy machine. Prints the CPU time per simulated second.
//
//   build/bench/bench_display [simulated s, default 20] [width height, default 550 306]
#include "terminal/terminaldisplay.h"
#include "terminal/terminaltextview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstdio>
#include <ctime>

namespace
{
class Forwarder : public DisplayView
{
public:
    explicit Forwarder(TerminalTextView& view) : view_(view) {}
    void BeginCut() override { view_.BeginCut(); }
    void EndCut(int lines, bool wholeLines) override { view_.EndCut(lines, wholeLines); }
    void Refreshed(bool scrollToEnd) override { view_.Refreshed(scrollToEnd); }
    void Given(const QByteArray&) override {}

private:
    TerminalTextView& view_;
};

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}
} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? atoi(argv[1]) : 20;
    const int width = argc > 3 ? atoi(argv[2]) : 550;
    const int height = argc > 3 ? atoi(argv[3]) : 306;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:size=1600x1000");
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QPlainTextEdit;
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setUndoRedoEnabled(false);
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(13);
    font.setStyleStrategy(QFont::PreferNoShaping);
    edit->setFont(font);
    layout->addWidget(edit);
    auto* view = new TerminalTextView(edit);
    Forwarder forward(*view);
    TerminalDisplay display(edit->document(), forward);
    display.SetFont(font);
    window.resize(width, height);
    window.show();
    QCoreApplication::processEvents();
    display.SetViewSize(edit->width(), edit->height(), 16);

    QRandomGenerator rng(1234);
    QByteArray bytes(512, 0);
    const double cpu0 = CpuSeconds();
    for (int tick = 0; tick < seconds * 50; ++tick) {
        for (char& c : bytes)
            c = char(rng.bounded(256));
        display.ShowBlock(bytes, ViewHex, true);
        if (tick % 5 == 4) {
            display.Flush();
            forward.Refreshed(true);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    const double cpu = CpuSeconds() - cpu0;
    std::printf(
        "display %dx%d: %d s of 256000 bit/s in HEX view, cpu %.3f s = %.2f%% of one core\n", width,
        height, seconds, cpu, 100 * cpu / seconds);
    std::printf("document %d characters, scroll bar %d of %d\n", edit->document()->characterCount(),
                edit->verticalScrollBar()->value(), edit->verticalScrollBar()->maximum());
    return 0;
}
