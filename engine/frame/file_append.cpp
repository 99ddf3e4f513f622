// engine/frame/file_append.cpp: an append to a text file in one step of platform calls.
#include "engine/frame/file_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace sweep {
namespace {

#ifdef _WIN32
constexpr std::string_view kLineEnd = "\r\n";

int open_for_append(const NativePath& path) {
  return _wopen(path.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}
long long write_some(int fd, const char* data, std::size_t size) {
  constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
  unsigned int chunk = static_cast<unsigned int>(size > kLargestWrite ? kLargestWrite : size);
  return _write(fd, data, chunk);
}
int close_file(int fd) { return _close(fd); }
#else
constexpr std::string_view kLineEnd = "\n";
// The permissions of a new file before the umask, as the runtime's open() creates it.
constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

int open_for_append(const NativePath& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kNewFileMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}
long long write_some(int fd, const char* data, std::size_t size) {
  ssize_t n;
  do {
    n = ::write(fd, data, size);
  } while (n < 0 && errno == EINTR);
  return n;
}
// A close interrupted by a signal has closed the file all the same: it is not repeated.
int close_file(int fd) { return ::close(fd) < 0 && errno != EINTR ? -1 : 0; }
#endif

}  // namespace

bool has_embedded_nul(const NativePath& path) {
  return path.find(NativePath::value_type(0)) != NativePath::npos;
}

bool text_mode_translates_line_ends() { return kLineEnd != "\n"; }

std::string text_mode_bytes(std::string_view utf8) {
  std::string bytes;
  bytes.reserve(utf8.size());
  for (char c : utf8) {
    if (c == '\n') {
      bytes.append(kLineEnd);
    } else {
      bytes.push_back(c);
    }
  }
  return bytes;
}

AppendResult append_to_file(const NativePath& path, std::string_view bytes) {
  int fd = open_for_append(path);
  if (fd < 0) return {AppendResult::Failed::open, errno};
  std::size_t written = 0;
  while (written < bytes.size()) {
    long long n = write_some(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) {  // a write that takes nothing would never end
      int write_error = n < 0 ? errno : EIO;
      close_file(fd);
      return {AppendResult::Failed::write, write_error};
    }
    written += static_cast<std::size_t>(n);
  }
  if (close_file(fd) < 0) return {AppendResult::Failed::close, errno};
  return {};
}

}  // namespace sweep
