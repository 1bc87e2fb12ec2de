#pragma once
// Decimal numbers in escape sequences, appended without a temporary string: the terminal outputs
// write thousands of them a picture.
#include <charconv>
#include <string>

namespace host {

inline void AppendNumber(std::string& out, int n) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

}  // namespace host
