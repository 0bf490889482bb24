#include "recognition/table_text.h"

#include <array>
#include <cstdint>

#include <zlib.h>

#include "core/error.h"

namespace varn {
namespace {

// A document is under 5,000 bytes; anything that inflates past this is not one of our tables.
constexpr std::size_t kMaxDocument = 1 << 16;

constexpr std::array<std::int8_t, 256> make_alphabet() {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i)
    values[static_cast<unsigned char>(letters[i])] = static_cast<std::int8_t>(i);
  return values;
}

constexpr std::array<std::int8_t, 256> kAlphabet = make_alphabet();

}  // namespace

// Written by hand rather than taken from a library: the common decoders (OpenSSL's among them)
// skip white space, accept missing padding or ignore set padding bits, and a table text must
// decode only when it is exactly the canonical encoding of its bytes.
std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    int padding = 0;
    if (last && text[at + 3] == '=') padding = text[at + 2] == '=' ? 2 : 1;
    std::uint32_t group = 0;
    for (int i = 0; i < 4 - padding; ++i) {
      const std::int8_t v = kAlphabet[static_cast<unsigned char>(text[at + i])];
      if (v < 0) return std::nullopt;  // "=" inside the text lands here too
      group = group << 6 | static_cast<std::uint32_t>(v);
    }
    group <<= 6 * padding;
    // Padded groups carry 8 or 16 bits; the 4 or 2 bits beyond them must be zero.
    if (padding == 1 && (group & 0xFF) != 0) return std::nullopt;
    if (padding == 2 && (group & 0xFFFF) != 0) return std::nullopt;
    out.push_back(static_cast<char>(group >> 16 & 0xFF));
    if (padding < 2) out.push_back(static_cast<char>(group >> 8 & 0xFF));
    if (padding < 1) out.push_back(static_cast<char>(group & 0xFF));
  }
  return out;
}

std::string inflate_zlib(std::string_view stream, std::size_t max_size) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw ValueError("zlib cannot start inflating.");
  std::string out(max_size + 1, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  const std::string message = z.msg ? z.msg : "";
  const std::size_t produced = out.size() - z.avail_out;
  const std::size_t left_over = z.avail_in;
  inflateEnd(&z);
  if (rc == Z_STREAM_END) {
    if (left_over != 0) throw ValueError("data follows the end of the zlib stream");
    if (produced > max_size) throw ValueError("the inflated document is too large");
    out.resize(produced);
    return out;
  }
  if (!message.empty()) throw ValueError(message);
  if (rc == Z_BUF_ERROR && produced > max_size)
    throw ValueError("the inflated document is too large");
  throw ValueError("the zlib stream is incomplete");
}

Json decode_table_text(std::string_view table_name, std::string_view text) {
  const std::string prefix = "The recognition table " + std::string(table_name) + " is damaged: ";
  const std::optional<std::string> stream = decode_base64(text);
  if (!stream) throw ValueError(prefix + "its text is not valid Base64.");
  std::string document;
  try {
    document = inflate_zlib(*stream, kMaxDocument);
  } catch (const ValueError& e) {
    throw ValueError(prefix + "its zlib stream does not inflate (" + e.what() + ").");
  }
  std::optional<Json> doc = parse_json_text(document);
  if (!doc) throw ValueError(prefix + "its document is not valid JSON.");
  return std::move(*doc);
}

}  // namespace varn
