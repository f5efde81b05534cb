#include "shell/remotestart.h"

#include "platform/settings.h"

namespace
{

// Installation settings ([Access]) that hold the salted hashes of the words.
const QString kFactoryWordKey = QStringLiteral("FactoryWord");
const QString kRemoteStartWordKey = QStringLiteral("RemoteWord");

// The code of the first character minus that of '0'; -1 for an empty text.
int DigitValue(const QString& text)
{
    return text.isEmpty() ? -1 : text.at(0).unicode() - '0';
}

} // namespace

StartWord ReadStartWord(const QStringList& args)
{
    if (args.size() < 2)
        return StartWord::None;
    if (MatchesAccessWord(kFactoryWordKey, args.at(1)))
        return StartWord::Factory;
    return MatchesAccessWord(kRemoteStartWordKey, args.at(1)) ? StartWord::Remote : StartWord::None;
}

RemoteStartArgs ParseRemoteStart(const QStringList& after)
{
    RemoteStartArgs args;
    if (after.size() < 4)
        return args;
    args.fileName = after.at(3);
    args.basePort = DigitValue(after.at(0));
    args.portMask = DigitValue(after.at(1));
    // Only a text starting with "0" leaves the update off: an empty one gives -1, which counts as
    // on.
    args.update = DigitValue(after.at(2)) != 0;
    if (args.basePort < 1 || args.basePort > 8)
        args.error = QStringLiteral("The base port of a remote start must be 1 to 8, not \"%1\".")
                         .arg(after.at(0));
    else if (args.portMask < 1 || args.portMask > 15)
        args.error = QStringLiteral("The port mask of a remote start must be \"1\" to \"?\" "
                                    "(1 to 15), not \"%1\".")
                         .arg(after.at(1));
    return args;
}
