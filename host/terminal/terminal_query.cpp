#include "host/terminal/terminal_query.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "host/terminal/terminal_session.h"

namespace host {
namespace {

constexpr std::string_view kDeviceAttributes = "\x1b[c";

// Sends `queries` (none when empty) and reads the replies until the device attributes' one.
TerminalReplies ReadTerminalReplies(int tty, std::string_view queries,
                                    std::chrono::milliseconds timeout);

std::vector<int> Numbers(std::string_view text) {
  std::vector<int> out{0};
  for (const char c : text) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      out.back() = out.back() * 10 + (c - '0');
      if (out.back() > 1'000'000) return {};  // nothing a terminal would say
    } else {
      return {};
    }
  }
  return out;
}

// False for a sequence that is no reply (a key's, as an arrow's).
bool TakeControlSequence(char private_mark, std::string_view params, char final_byte,
                         TerminalReplies& replies) {
  const bool reply = (private_mark == '?' && (final_byte == 'c' || final_byte == 'S')) ||
                     (private_mark == 0 && final_byte == 't');
  const std::vector<int> n = Numbers(params);
  if (n.empty()) return reply;
  if (private_mark == '?' && final_byte == 'c') {  // device attributes
    replies.answered = true;
    for (size_t i = 1; i < n.size(); ++i) replies.sixel = replies.sixel || n[i] == 4;
  } else if (private_mark == '?' && final_byte == 'S' && n.size() == 3 && n[0] == 1 &&
             n[1] == 0) {  // colour registers: item 1, status 0 (success), the count
    replies.colour_registers = n[2];
  } else if (private_mark == 0 && final_byte == 't' && n.size() == 3 && n[0] == 6 && n[1] > 0 &&
             n[2] > 0) {  // cell size: height, width
    replies.cell = CellPixels{n[2], n[1]};
  }
  return reply;
}

}  // namespace

std::string TerminalQueries() {
  // A 1 x 1 image queried, never stored: a kitty terminal answers OK, others ignore it.
  return "\x1b_Gi=" + std::to_string(kKittyQueryId) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\" +
         "\x1b[16t" + std::string(kDeviceAttributes);
}

std::string SixelRegistersQuery() {
  return "\x1b[?1;1;0S" + std::string(kDeviceAttributes);
}

std::string SixelRegistersRequest(int count) {
  return "\x1b[?1;3;" + std::to_string(count) + "S" + std::string(kDeviceAttributes);
}

TerminalReplies ParseTerminalReplies(std::string_view bytes) {
  TerminalReplies replies;
  const std::string kitty_ok = "i=" + std::to_string(kKittyQueryId) + ";OK";
  size_t i = 0;
  for (; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b' || i + 1 >= bytes.size()) {
      replies.typed += bytes[i];
      continue;
    }
    if (bytes[i + 1] == '_') {  // an APC string: a kitty graphics reply
      const size_t end = bytes.find("\x1b\\", i + 2);
      if (end == std::string_view::npos) break;
      const std::string_view body = bytes.substr(i + 2, end - i - 2);
      if (body.size() > 1 && body[0] == 'G' && body.substr(1) == kitty_ok)
        replies.kitty_graphics = true;
      i = end + 1;
    } else if (bytes[i + 1] == '[') {
      size_t j = i + 2;
      char mark = 0;
      if (j < bytes.size() && (bytes[j] == '?' || bytes[j] == '>')) mark = bytes[j++];
      const size_t params = j;
      while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) ++j;
      if (j >= bytes.size()) break;
      if (!TakeControlSequence(mark, bytes.substr(params, j - params), bytes[j], replies))
        replies.typed.append(bytes.substr(i, j + 1 - i));
      i = j;
    } else {
      replies.typed += bytes[i];
    }
  }
  // A sequence cut off at the end is a reply still coming (the keys' decoder drops the rest).
  if (i < bytes.size()) replies.typed.append(bytes.substr(i));
  return replies;
}

TerminalReplies AskTerminal(int tty, std::string_view queries, std::chrono::milliseconds timeout) {
  return ReadTerminalReplies(tty, queries, timeout);
}

TerminalReplies AwaitTerminalReplies(int tty, std::chrono::milliseconds timeout) {
  return ReadTerminalReplies(tty, {}, timeout);
}

namespace {

TerminalReplies ReadTerminalReplies(int tty, std::string_view queries,
                                    std::chrono::milliseconds timeout) {
  termios saved{};
  if (tcgetattr(tty, &saved) != 0) return {};
  termios raw = saved;
  // No echo and no line editing: the replies come as they are, and never show on the screen.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(tty, TCSANOW, &raw) != 0) return {};

  std::string received;
  TerminalReplies replies;
  if (queries.empty() || WriteAll(tty, queries)) {
    const auto give_up = std::chrono::steady_clock::now() + timeout;
    while (!replies.answered) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd fd{tty, POLLIN, 0};
      const int ready = poll(&fd, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char buffer[512];
      const ssize_t n = read(tty, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
      replies = ParseTerminalReplies(received);
    }
  }
  tcsetattr(tty, TCSANOW, &saved);
  return replies;
}

}  // namespace

}  // namespace host
