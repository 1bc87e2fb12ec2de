#include "host/terminal/terminal_keys.h"

#include "host/viewer/viewer_keys.h"

namespace host {
namespace {

constexpr char kEsc = '\x1b';
constexpr size_t kLongestPending = 4096;

// A terminal's string (a kitty graphics reply is an APC, ESC _ ... ESC \; DCS, OSC, PM and SOS
// are alike) may come at any time, however late; none of its bytes is a key.
bool StartsString(char c) {
  return c == '_' || c == 'P' || c == ']' || c == '^' || c == 'X';
}

// The length of the sequence after ESC at the start of `rest`, or 0 if it is not whole yet.
size_t SequenceLength(std::string_view rest) {
  if (rest.empty()) return 0;
  if (StartsString(rest[0])) {
    for (size_t i = 1; i < rest.size(); ++i) {
      if (rest[i] == '\a' && rest[0] == ']') return i + 1;
      if (rest[i] == kEsc && i + 1 < rest.size() && rest[i + 1] == '\\') return i + 2;
    }
    return 0;
  }
  if (rest[0] == 'O') return rest.size() >= 2 ? 2 : 0;
  if (rest[0] != '[') return 1;  // ESC and one key: Alt+key, nothing of ours
  // CSI: parameters and intermediates, then a final byte from '@' to '~'.
  for (size_t i = 1; i < rest.size(); ++i)
    if (rest[i] >= '@' && rest[i] <= '~') return i + 1;
  return 0;
}

}  // namespace

std::vector<ViewerCommand> TerminalKeys::Decode(std::string_view bytes) {
  const bool whole_read_is_esc = pending_.empty() && bytes == std::string_view(&kEsc, 1);
  pending_.append(bytes);
  std::vector<ViewerCommand> commands;
  if (whole_read_is_esc) {
    pending_.clear();
    return {*TerminalKey(bytes)};  // Esc alone
  }
  size_t i = 0;
  while (i < pending_.size()) {
    const char c = pending_[i];
    if (c == kEsc) {
      const std::string_view rest = std::string_view(pending_).substr(i + 1);
      const size_t length = SequenceLength(rest);
      if (length == 0) break;  // the rest of it comes with the next read
      if (const auto command = TerminalKey(std::string_view(pending_).substr(i, 1 + length)))
        commands.push_back(*command);
      i += 1 + length;
      continue;
    }
    if (const auto command = TerminalKey(std::string_view(pending_).substr(i, 1)))
      commands.push_back(*command);
    ++i;
  }
  pending_.erase(0, i);
  // A string that never ends would hold every key after it: past any reply's size, it is dropped.
  if (pending_.size() > kLongestPending) pending_.clear();
  return commands;
}

}  // namespace host
