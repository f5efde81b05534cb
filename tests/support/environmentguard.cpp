#include "support/environmentguard.h"

EnvironmentGuard::EnvironmentGuard(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        saved_.append({QByteArray(name), qEnvironmentVariableIsSet(name), qgetenv(name)});
}

EnvironmentGuard::~EnvironmentGuard()
{
    for (const Saved& s : saved_) {
        if (s.set)
            qputenv(s.name.constData(), s.value);
        else
            qunsetenv(s.name.constData());
    }
}
