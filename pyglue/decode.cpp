// pyglue/decode.cpp: UTF-8 decoding with errors="ignore" plus universal newlines, in one pass.
#include "pyglue/decode.h"

#include <cstdint>
#include <cstring>

namespace pyglue::decode {
namespace {

/// Length of the well-formed UTF-8 sequence at `p` (Unicode table 3-7, which CPython's strict
/// decoder follows), or 0 when none starts there.
std::size_t valid_sequence_length(const unsigned char* p, std::size_t left) {
  unsigned char b0 = p[0];
  auto in = [&](std::size_t i, unsigned char lo, unsigned char hi) {
    return i < left && p[i] >= lo && p[i] <= hi;
  };
  if (b0 >= 0xC2 && b0 <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
    unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
    return in(1, lo, hi) && in(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
    return in(1, lo, hi) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

/// Whether none of the eight bytes of `w` is above 0x7F or a carriage return.
bool plain_ascii_word(std::uint64_t w) {
  constexpr std::uint64_t kLow = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  std::uint64_t cr = w ^ (kLow * '\r');
  bool has_cr = ((cr - kLow) & ~cr & kHigh) != 0;
  return (w & kHigh) == 0 && !has_cr;
}

}  // namespace

void text_mode_utf8_ignore(std::string& bytes) {
  // Dropping one byte at a time keeps exactly what CPython keeps: the bytes of a maximal invalid
  // subpart after its lead byte are continuation bytes, which start no valid sequence either.
  auto* data = reinterpret_cast<unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t in = 0, out = 0;
  bool after_cr = false;  // the last character kept was a "\r" (already written as "\n")
  while (in < size) {
    if (!after_cr && in + 8 <= size) {
      std::uint64_t w;
      std::memcpy(&w, data + in, 8);
      if (plain_ascii_word(w)) {
        if (out != in) std::memcpy(data + out, data + in, 8);
        in += 8;
        out += 8;
        continue;
      }
    }
    unsigned char b = data[in];
    if (b < 0x80) {
      ++in;
      if (b == '\n' && after_cr) {
        after_cr = false;
        continue;
      }
      after_cr = b == '\r';
      data[out++] = after_cr ? '\n' : b;
      continue;
    }
    std::size_t n = valid_sequence_length(data + in, size - in);
    if (n == 0) {
      ++in;
      continue;
    }
    after_cr = false;
    if (out != in) std::memmove(data + out, data + in, n);
    in += n;
    out += n;
  }
  bytes.resize(out);
}

}  // namespace pyglue::decode
