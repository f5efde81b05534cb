#pragma once
// Environment variables that a test changes, given back their values (or
// unset again) when the guard goes, so the next test starts as before.
#include <QByteArray>
#include <QList>
#include <initializer_list>
#include <utility>

class EnvironmentGuard
{
public:
    explicit EnvironmentGuard(std::initializer_list<const char*> names);
    ~EnvironmentGuard();
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    struct Saved {
        QByteArray name;
        bool set;
        QByteArray value;
    };
    QList<Saved> saved_;
};
