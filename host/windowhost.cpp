/*
 * Keeps the current host in one global pointer that owns nothing.
 */
#include "host/windowhost.h"

namespace {
WindowHost* installed = nullptr;
}

WindowHost* Host()
{
    return installed;
}

WindowHost* SetHost(WindowHost* host)
{
    WindowHost* old = installed;
    installed = host;
    return old;
}
