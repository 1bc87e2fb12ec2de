// The manual page is made from the program's --help: every list in the help (its options, its
// keys) must come out as a section of the page with the same entries, each description under
// its own option, none run into the option's name.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
  std::string tag;          // "--scale N", "Space"
  std::string description;  // whitespace collapsed
  bool operator==(const Entry&) const = default;
};
using Sections = std::map<std::string, std::vector<Entry>>;  // by upper-case heading

void PrintTo(const Entry& e, std::ostream* os) {
  *os << "[" << e.tag << "] " << e.description;
}

std::string Collapse(const std::string& text) {
  std::string out;
  std::istringstream words(text);
  for (std::string word; words >> word;) out += (out.empty() ? "" : " ") + word;
  return out;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string ProgramOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool IsHeading(const std::string& line) {
  if (line.size() < 2 || !std::isupper(static_cast<unsigned char>(line.front())) ||
      line.back() != ':') {
    return false;
  }
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (!std::isalpha(static_cast<unsigned char>(line[i])) && line[i] != ' ') return false;
  }
  return true;
}

// The lists in a CLI11 help text: a "Heading:" line, then entries indented by two spaces whose
// description follows after two or more spaces, or on the next, deeper indented line.
Sections HelpLists(const std::string& help) {
  Sections lists;
  std::vector<Entry>* list = nullptr;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (IsHeading(line)) {
      list = &lists[Upper(line.substr(0, line.size() - 1))];
    } else if (list != nullptr && line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ') {
      const size_t gap = line.find("  ", 2);
      list->push_back({Collapse(line.substr(2, gap == std::string::npos ? gap : gap - 2)),
                       gap == std::string::npos ? "" : Collapse(line.substr(gap))});
    } else if (list != nullptr && !list->empty() && line.rfind("   ", 0) == 0) {
      list->back().description = Collapse(list->back().description + " " + line);
    } else if (line.empty() || line.front() != ' ') {
      list = nullptr;
    }
  }
  lists.erase("USAGE");
  return lists;
}

// roff text as it reads: font changes and zero-width marks dropped, escaped hyphens plain.
std::string Plain(const std::string& roff) {
  std::string text;
  for (size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] != '\\' || i + 1 == roff.size()) {
      text += roff[i];
      continue;
    }
    const char next = roff[++i];
    if (next == '-') {
      text += '-';
    } else if (next == 'f' && i + 1 < roff.size()) {
      const char font = roff[++i];
      if (font == '(') i += 2;
      if (font == '[') i = roff.find(']', i);
      if (i == std::string::npos) break;
    } else if (next != ',' && next != '/' && next != '&') {
      text += '\\';
      text += next;
    }
  }
  return text;
}

// The tagged paragraphs (.TP, tag line, body) of each section (.SH) of a manual page.
Sections PageLists(const std::string& page) {
  Sections lists;
  std::vector<Entry>* list = nullptr;
  enum { kOther, kTag, kBody } state = kOther;
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH ", 0) == 0) {
      std::string name = line.substr(4);
      if (name.size() > 1 && name.front() == '"') name = name.substr(1, name.size() - 2);
      list = &lists[name];
      state = kOther;
    } else if (line == ".TP") {
      state = kTag;
    } else if (line.rfind(".", 0) == 0 && line.rfind(".B", 0) != 0 && line.rfind(".I", 0) != 0) {
      state = kOther;  // .PP, .SS and the like end a paragraph
    } else if (list != nullptr && state == kTag) {
      list->push_back({Collapse(Plain(line)), ""});
      state = kBody;
    } else if (list != nullptr && state == kBody) {
      std::string text = line;
      if (text.rfind(".B ", 0) == 0 || text.rfind(".I ", 0) == 0) text = text.substr(3);
      list->back().description = Collapse(list->back().description + " " + Plain(text));
    }
  }
  return lists;
}

TEST(ManualPage, ListsWhatTheHelpLists) {
  const Sections help = HelpLists(ProgramOutput(VILKUSET_PROGRAM " --help"));
  ASSERT_TRUE(help.contains("OPTIONS")) << "no options in the help";
  std::ifstream file(VILKUSET_MANUAL_PAGE);
  ASSERT_TRUE(file) << "cannot read " << VILKUSET_MANUAL_PAGE;
  const Sections page = PageLists(std::string(std::istreambuf_iterator<char>(file), {}));
  for (const auto& [heading, entries] : help) {
    SCOPED_TRACE(heading);
    ASSERT_TRUE(page.contains(heading)) << "the page has no section " << heading;
    EXPECT_EQ(page.at(heading), entries);
  }
}

}  // namespace
