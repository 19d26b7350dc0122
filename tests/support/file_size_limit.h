#pragma once

// A full disk, as a writer sees it, made by the test: while a FileSizeLimit lives, this process cannot write
// any file beyond the given size (the write fails with EFBIG; SIGXFSZ, which would end the process, is
// ignored). The limit holds for every file the process writes, so only a test program whose database lives in
// another process (a server on loopback) or that has none may use it. Header only.

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        sinal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &anterior_);
        rlimit limite = anterior_;
        limite.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limite) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &anterior_);
        std::signal(SIGXFSZ, sinal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the system refused the limit (the test should fail, not pass without it).
    bool Active() const { return ok_; }

private:
    rlimit anterior_{};
    void (*sinal_)(int) = nullptr;
    bool ok_ = false;
};

} // namespace testsupport
