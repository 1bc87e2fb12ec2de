#include "tests/host/terminal/kitty_decoder.h"

#include <zlib.h>

namespace terminaltest {
namespace {

std::map<char, std::string> Keys(std::string_view control) {
  std::map<char, std::string> keys;
  size_t at = 0;
  while (at < control.size()) {
    size_t end = control.find(',', at);
    if (end == std::string_view::npos) end = control.size();
    const std::string_view pair = control.substr(at, end - at);
    if (pair.size() >= 2 && pair[1] == '=') keys[pair[0]] = std::string(pair.substr(2));
    at = end + 1;
  }
  return keys;
}

std::vector<uint8_t> Base64(std::string_view text, bool& ok) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  ok = text.size() % 4 == 0;
  for (const char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else if (c == '=')
      break;
    else {
      ok = false;
      return out;
    }
    bits = bits << 6 | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return out;
}

}  // namespace

int KittyCommand::Int(char key, int fallback) const {
  const auto it = keys.find(key);
  return it == keys.end() ? fallback : std::stoi(it->second);
}

std::optional<KittyCommand> KittyReader::Feed(std::string_view body) {
  const size_t semicolon = body.find(';');
  const std::string_view control = body.substr(0, semicolon);
  const std::string_view payload =
      semicolon == std::string_view::npos ? std::string_view() : body.substr(semicolon + 1);
  auto keys = Keys(control);
  const bool more = keys.count('m') && keys['m'] == "1";
  if (!pending_) {
    pending_.emplace();
    pending_->keys = keys;
  } else if (keys.size() > 2 || (keys.size() == 2 && !keys.count('q'))) {
    pending_->error = "a later chunk carries keys other than m and q";
  }
  if (payload.size() > 4096) pending_->error = "a chunk of more than 4096 characters";
  if (more && payload.size() % 4 != 0) pending_->error = "a chunk not a multiple of 4 long";
  pending_->payload += payload;
  ++pending_->chunks;
  if (more) return std::nullopt;
  std::optional<KittyCommand> done = std::move(pending_);
  pending_.reset();
  return done;
}

KittyImage DecodeKittyImage(const KittyCommand& command) {
  KittyImage image;
  image.width = command.Int('s');
  image.height = command.Int('v');
  const int format = command.Int('f', 32);
  const size_t depth = format == 24 ? 3 : 4;
  bool ok = false;
  std::vector<uint8_t> data = Base64(command.payload, ok);
  if (!ok) {
    image.error = "bad base64";
    return image;
  }
  const size_t size = static_cast<size_t>(image.width) * image.height * depth;
  if (command.keys.count('o') && command.keys.at('o') == "z") {
    std::vector<uint8_t> raw(size + 1);
    uLongf length = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &length, data.data(), static_cast<uLong>(data.size())) != Z_OK) {
      image.error = "the data does not inflate";
      return image;
    }
    raw.resize(length);
    data = std::move(raw);
  }
  if (data.size() != size) {
    image.error =
        "the data has " + std::to_string(data.size()) + " bytes, not " + std::to_string(size);
    return image;
  }
  image.rgb.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t p = 0; p < image.rgb.size(); ++p)
    image.rgb[p] = data[p * depth] << 16 | data[p * depth + 1] << 8 | data[p * depth + 2];
  return image;
}

}  // namespace terminaltest
