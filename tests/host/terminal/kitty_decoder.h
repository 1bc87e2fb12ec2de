#pragma once
// Kitty graphics commands as a terminal reads them: the body of each APC string (after ESC _ G,
// without ST), chunks gathered, the image's data decoded. Written from the protocol's
// description, apart from the program's encoder.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terminaltest {

struct KittyCommand {
  std::map<char, std::string> keys;  // from the first chunk
  std::string payload;               // all chunks' base64 joined
  size_t chunks = 0;
  std::string error;  // a broken chunking rule, when there is one
  // The control value for `key`, or `fallback`.
  int Int(char key, int fallback = 0) const;
};

// Gathers chunked commands: Feed() each APC body in turn; a whole command is returned once its
// last chunk has come.
class KittyReader {
 public:
  std::optional<KittyCommand> Feed(std::string_view body);

 private:
  std::optional<KittyCommand> pending_;
};

struct KittyImage {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB
  std::string error;
};

// A transmitted image's pixels (f=24 or 32, raw or o=z).
KittyImage DecodeKittyImage(const KittyCommand& command);

}  // namespace terminaltest
