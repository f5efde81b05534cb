#pragma once
// A modem's parameter nodes as one text, "B5=1;S0=text;", kind and class
// before each value, for comparing the values of two modems or a file's.
#include <QByteArray>

class Modem;

QByteArray ParameterValues(const Modem& modem);
