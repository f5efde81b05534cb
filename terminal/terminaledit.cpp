#include "terminal/terminaledit.h"

#include "platform/codepage.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>

TerminalEdit::TerminalEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    selection_ = [] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection)
                                              : QString();
    };
}

void TerminalEdit::SetSelectionSource(std::function<QString()> source)
{
    selection_ = std::move(source);
}

void TerminalEdit::Paste(const QString& text)
{
    if (!text.isEmpty())
        emit Pasted(text);
}

void TerminalEdit::insertFromMimeData(const QMimeData* source)
{
    if (source)
        Paste(source->text());
}

void TerminalEdit::mousePressEvent(QMouseEvent* e)
{
    // The middle button pastes on its release; the view's own handling of
    // it would insert the selection where the mouse is.
    if (e->button() == Qt::MiddleButton) {
        e->accept();
        return;
    }
    QPlainTextEdit::mousePressEvent(e);
}

void TerminalEdit::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton) {
        e->accept();
        Paste(selection_());
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(e);
}

void TerminalEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton) {
        e->accept();
        return;
    }
    QPlainTextEdit::mouseDoubleClickEvent(e);
}

void TerminalEdit::dragEnterEvent(QDragEnterEvent* e)
{
    QPlainTextEdit::dragEnterEvent(e);
    // Copied, never moved: the source keeps its text (the view its own).
    if (e->isAccepted()) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    }
}

void TerminalEdit::dragMoveEvent(QDragMoveEvent* e)
{
    QPlainTextEdit::dragMoveEvent(e);
    if (e->isAccepted()) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    }
}

void TerminalEdit::dropEvent(QDropEvent* e)
{
    // The view takes away the caret it drew where the text would go.
    QDragLeaveEvent leave;
    QPlainTextEdit::dragLeaveEvent(&leave);
    e->setDropAction(Qt::CopyAction);
    e->accept();
    if (e->mimeData())
        Paste(e->mimeData()->text());
}

QByteArray PastedBytes(const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return ToCp1252(lines);
}
