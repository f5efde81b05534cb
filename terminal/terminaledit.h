#pragma once
// The terminal's text view as the user's gestures reach it. Whatever would
// paste text into the view (Shift+Insert, the middle button, a drop, the
// view's own paste) is handed on as text to send, as "&Paste" sends the
// clipboard: the view shows only what the terminal puts there, reception and
// the echo of what it sent.
#include <QByteArray>
#include <QPlainTextEdit>
#include <QString>

#include <functional>

class TerminalEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TerminalEdit(QWidget* parent = nullptr);

    // Where a middle click takes the text it pastes: by default the primary
    // selection, where the system has one (nothing elsewhere).
    void SetSelectionSource(std::function<QString()> source);

signals:
    // A gesture pasted text (never empty); nothing was inserted.
    void Pasted(const QString& text);

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void Paste(const QString& text);

    std::function<QString()> selection_;
};

// The bytes pasted text goes out as: each line end (LF or CR LF) as CR LF,
// the characters in Windows-1252.
QByteArray PastedBytes(const QString& text);
