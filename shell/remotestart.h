#pragma once
// The arguments that follow the remote-start word on the command line.
#include <QString>
#include <QStringList>

// What the command line's first argument (args[1]; args[0] is the program)
// is: the factory-mode word, the remote-start word or neither, each compared
// without regard to case with the installation's entry; the factory-mode word
// is looked at first. Needs no application object.
enum class StartWord { None, Factory, Remote };
StartWord ReadStartWord(const QStringList& args);

struct RemoteStartArgs {
    int basePort = 0; // 1 for COM1 ... 8 for COM8
    int portMask = 0; // bit 0 the base port, bits 1 to 3 the three above it
    bool update = false;
    QString fileName; // empty when fewer than four arguments follow
    QString error;    // empty when the numbers can be used
};

// Reads base port, port mask, update flag and file name from after (the
// arguments behind the remote-start word; more than four are ignored). Each
// number is the code of its argument's first character minus that of '0'.
// With fewer than four arguments only fileName is left empty and the numbers
// are not looked at; otherwise a base port outside 1..8 or a mask outside
// 1..15 gives a readable error.
RemoteStartArgs ParseRemoteStart(const QStringList& after);
