#pragma once
// Files that cannot grow, as on a full disk. While a guard lives, no file of
// this process grows past its limit: a write beyond it fails with EFBIG (the
// signal the system would raise for it is ignored meanwhile). The limit is
// the whole process's, so keep the guard's life short.
#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit(); // the old limit and signal handling again

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};
