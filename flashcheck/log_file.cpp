// flashcheck/log_file.cpp: one read of a log file, decoded.
#include "flashcheck/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

#include "pyglue/decode.h"
#include "pyglue/errors.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace flashcheck {
namespace {

#ifdef _WIN32
int open_for_reading(const NativePath& path) {
  return _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
long long file_size(int fd, bool& is_folder) {
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0) return -1;
  is_folder = (st.st_mode & _S_IFMT) == _S_IFDIR;
  return st.st_size;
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
long long file_size(int fd, bool& is_folder) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  is_folder = S_ISDIR(st.st_mode);
  return S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : 0;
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

std::string read_log_text(const NativePath& path, const std::string& shown_name) {
  int fd = open_for_reading(path);
  if (fd < 0) throw pyglue::OsError(errno, shown_name);
  FileGuard guard{fd};
  bool is_folder = false;
  long long size = file_size(fd, is_folder);
  if (size < 0) throw pyglue::OsError(errno, shown_name);
  // open() itself refuses a folder, before any read.
  if (is_folder) throw pyglue::OsError(EISDIR, shown_name);
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(size) + 1);  // one more byte shows the end at once
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2 + 4096);
    long long n = read_some(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0) throw pyglue::OsError(errno, shown_name);
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  pyglue::decode::text_mode_utf8_ignore(bytes);
  return bytes;
}

}  // namespace flashcheck
