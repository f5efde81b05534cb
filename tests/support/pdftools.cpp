/*
 * Runs poppler's tools as child processes and turns their output into Qt values. Run hands back
 * standard output, from which the callers parse fields or take the text; RenderPage instead loads
 * a PNG that the tool leaves in a temporary folder. If a tool does not start, Run warns and
 * returns no bytes, so the callers' results come out empty.
 */
#include "pdftools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
QByteArray Run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForStarted(10000)) {
        qWarning("%s did not start: install poppler-utils", qPrintable(tool));
        return {};
    }
    process.closeWriteChannel();
    process.waitForFinished(60000);
    if (process.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}
} // namespace

QMap<QString, QString> PdfInfo(const QString& pdf)
{
    QMap<QString, QString> info;
    for (const QString& line : QString::fromUtf8(Run("pdfinfo", {pdf})).split('\n')) {
        // Cutting at the first colon keeps later ones in the value: "Title: A: B" gives "A: B"
        // under "Title".
        const int colon = line.indexOf(':');
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

QString PdfText(const QString& pdf, int first, int last, bool layout)
{
    QStringList arguments{"-f", QString::number(first)};
    if (last > 0)
        arguments << "-l" << QString::number(last);
    if (layout)
        arguments << "-layout";
    // The dash as output name sends the text to standard output, where Run collects it.
    arguments << pdf << "-";
    return QString::fromUtf8(Run("pdftotext", arguments));
}

QList<PdfImage> PdfImages(const QString& pdf)
{
    QList<PdfImage> images;
    const QStringList lines = QString::fromUtf8(Run("pdfimages", {"-list", pdf})).split('\n');
    // The first two lines are the column heads and a rule.
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        if (f.size() < 5)
            continue;
        images.append({f[0].toInt(), f[2] == "smask" || f[2] == "mask", f[3].toInt(), f[4].toInt()});
    }
    return images;
}

QImage RenderPage(const QString& pdf, int page, int dpi)
{
    // The folder is deleted on return, after the image has been loaded from it.
    QTemporaryDir dir;
    const QString base = dir.filePath("page");
    Run("pdftoppm", {"-f", QString::number(page), "-l", QString::number(page), "-r",
                     QString::number(dpi), "-gray", "-aa", "no", "-aaVector", "no", "-singlefile", "-png", pdf, base});
    return QImage(base + ".png");
}
