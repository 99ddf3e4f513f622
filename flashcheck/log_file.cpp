// flashcheck/log_file.cpp: one read of a log file, decoded.
#include "flashcheck/log_file.h"

#include <fcntl.h>
#include <sys/types.h>

#include <cerrno>

#include "pyexact/decode.h"
#include "pyexact/errors.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace flashcheck {
namespace {

constexpr std::size_t kFirstBuffer = 64 * 1024;

#ifdef _WIN32
int open_for_reading(const NativePath& path) {
  return _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
long long read_some(int fd, char* buffer, std::size_t size) {
  unsigned int chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned int>(size);
  return _read(fd, buffer, chunk);
}
void close_file(int fd) { _close(fd); }
#else
int open_for_reading(const NativePath& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}
long long read_some(int fd, char* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}
void close_file(int fd) { ::close(fd); }
#endif

/// Closes the file on every way out.
struct FileGuard {
  int fd;
  ~FileGuard() { close_file(fd); }
};

}  // namespace

std::string_view read_log_text(const NativePath& path, const std::string& shown_name,
                               std::string& buffer) {
  int fd = open_for_reading(path);
  if (fd < 0) throw pyexact::OsError(errno, shown_name);
  FileGuard guard{fd};
  // No size is asked for: the buffer only grows, so after the first logs every read fits. A
  // folder fails its first read with EISDIR, the error that open() reports for it.
  if (buffer.size() < kFirstBuffer) buffer.resize(kFirstBuffer);
  std::size_t filled = 0;
  for (;;) {
    if (filled == buffer.size()) buffer.resize(buffer.size() * 2);
    long long n = read_some(fd, buffer.data() + filled, buffer.size() - filled);
    if (n < 0) throw pyexact::OsError(errno, shown_name);
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  return {buffer.data(), pyexact::decode::text_mode_utf8_ignore(buffer.data(), filled)};
}

}  // namespace flashcheck
