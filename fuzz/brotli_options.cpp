// brotli's option values and comment decoding: the whole option scan on the
// input's zero-separated words, the number reader and the base64 comment
// decoder (checked against an encoding of the bytes it returns).  The first
// byte picks the part.
#include <cstring>
#include <string>

#include "cmdline.h"
#include "common.h"

using namespace brotli_tool;

namespace {

std::string base64(const uint8_t *bytes, size_t n) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < n; i += 3) {
    uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
    if (i + 1 < n) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < n) v |= bytes[i + 2];
    out += digits[v >> 18];
    out += digits[(v >> 12) & 63];
    out += i + 1 < n ? digits[(v >> 6) & 63] : '=';
    out += i + 2 < n ? digits[v & 63] : '=';
  }
  return out;
}

void checkComment(const std::string &text) {
  uint8_t out[kMaxComment];
  size_t length = 0;
  if (!decode_comment(text.c_str(), out, sizeof out, &length)) return;
  if (length > sizeof out) abort();
  // the plain encoding of what came out decodes to the same bytes
  std::string again = base64(out, length);
  uint8_t back[kMaxComment];
  size_t backLength = 0;
  if (!decode_comment(again.c_str(), back, sizeof back, &backLength)) abort();
  if (backLength != length || memcmp(back, out, length) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const uint8_t which = data[0] % 3;
  data++;
  size--;
  if (which == 0) {
    fuzz::Words words(data, size, data[0] & 1 ? "unbrotli" : "brotli");
    ToolSettings s;
    set_defaults(&s, words.argc(), words.argv());
    s.err = fuzz::nullStream();
    parse_command_line(&s);
    if (s.comment_size > kMaxComment || s.positions_used > kMaxPositions) abort();
    program_name(words.argv()[words.argc() - 1]);
  } else if (which == 1) {
    int low = data[0] % 30, high = low + data[0] / 8, value = -1;
    std::string text = fuzz::text(data + 1, size - 1);
    if (parse_number(text.c_str(), low, high, &value) && (value < low || value > high)) abort();
  } else {
    checkComment(fuzz::text(data, size));
  }
  return 0;
}
