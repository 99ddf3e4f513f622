// pyexact/decode.cpp: UTF-8 decoding with errors="ignore" plus universal newlines, in one pass.
#include "pyexact/decode.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define PYEXACT_DECODE_SSE2 1
#endif

namespace pyexact::decode {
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

/// Length of the leading run of bytes below 0x80 other than "\r": the bytes that pass unchanged.
std::size_t plain_run(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
#ifdef PYEXACT_DECODE_SSE2
  const __m128i cr = _mm_set1_epi8('\r');
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // The top bit of each byte: set for a byte above 0x7F, and for "\r" after the compare.
    unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, cr))));
    if (mask != 0) {
      while ((mask & 1) == 0) mask >>= 1, ++i;
      return i;
    }
  }
#else
  constexpr std::uint64_t kLow = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    std::uint64_t cr = w ^ (kLow * '\r');
    if (((w | ((cr - kLow) & ~cr)) & kHigh) != 0) break;
  }
#endif
  while (i < n && p[i] < 0x80 && p[i] != '\r') ++i;
  return i;
}

}  // namespace

void text_mode_utf8_ignore(std::string& bytes) {
  bytes.resize(text_mode_utf8_ignore(bytes.data(), bytes.size()));
}

std::size_t text_mode_utf8_ignore(char* bytes, std::size_t size) {
  // Dropping one byte at a time keeps exactly what CPython keeps: the bytes of a maximal invalid
  // subpart after its lead byte are continuation bytes, which start no valid sequence either.
  auto* data = reinterpret_cast<unsigned char*>(bytes);
  std::size_t in = 0, out = 0;
  bool after_cr = false;  // the last character kept was a "\r" (already written as "\n")
  auto keep = [&](std::size_t n) {
    if (out != in) std::memmove(data + out, data + in, n);
    in += n;
    out += n;
  };
  while (in < size) {
    unsigned char b = data[in];
    if (after_cr && b == '\n') {
      ++in;
      after_cr = false;
      continue;
    }
    if (std::size_t run = plain_run(data + in, size - in)) {
      keep(run);
      after_cr = false;
    } else if (b == '\r') {
      ++in;
      data[out++] = '\n';
      after_cr = true;
    } else if (std::size_t n = valid_sequence_length(data + in, size - in)) {
      keep(n);
      after_cr = false;
    } else {
      ++in;  // dropped; a "\r" before it still pairs with a "\n" after it
    }
  }
  return out;
}

}  // namespace pyexact::decode
