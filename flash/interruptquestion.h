#pragma once
// The question both flash dialogs ask before a close would interrupt the
// programming under way.
#include "platform/message.h"

// Asks whether to interrupt FLASH-memory programming (Yes, No, Cancel; the
// warning icon). While the box is open, open points at its recall, so a run
// that ends meanwhile can take the question back; open is null again when the
// answer is returned. Main thread only.
MsgAnswer AskInterruptFlashing(QuestionRecall*& open);
