#pragma once
// The multi-line editor of the script and transmit windows: plain 8-bit text
// whose escapes of mixed text can be shown in blue, with notices after each
// typed character and each paste so the window can mark the escapes anew.
#include <QByteArray>
#include <QTextEdit>

class MixedTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit MixedTextEdit(QWidget* parent = nullptr);

    // The text as bytes to send: Windows-1252, line breaks as CR LF, every
    // character kept (no-break spaces included).
    QByteArray Bytes() const;
    // Shows bytes (Windows-1252, CR LF or LF line breaks) as the text.
    void SetBytes(const QByteArray& bytes);

    // Marks every valid escape in blue (red 0, green 0, blue 255) and the rest
    // in black when mixed is set, or everything in black when not. The caret is
    // put back at the start of the selection, with an empty selection; the
    // document and its undo history are not changed.
    void MarkEscapes(bool mixed);
    // The character ranges (start, length) that are shown in blue; escapes
    // side by side are one range.
    QList<QPair<int, int>> BlueRanges() const;

signals:
    // A character (not Escape, not Delete, not a Ctrl command) was typed and
    // has been put in the text.
    void CharacterTyped();
    // Escape was pressed in the editor.
    void EscapePressed();
    // Text was pasted or dropped into the editor.
    void Pasted();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
};
