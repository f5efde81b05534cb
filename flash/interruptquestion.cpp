#include "flash/interruptquestion.h"

MsgAnswer AskInterruptFlashing(QuestionRecall*& open)
{
    QuestionRecall question;
    open = &question;
    const MsgAnswer answer = RecallableMessageBox(
        question, QStringLiteral("Do you really want to interrupt FLASH-memory programming ??"),
        QString(), MsgButtons::YesNoCancel, MsgIcon::Warning);
    open = nullptr;
    return answer;
}
