// tests/tables/box_commands.tsv, the box commands' cases that the library's, the terminal's and
// the packages' tests all read: one case a line, tab-separated, \t and \\ escaped, # comments.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace payout::testing {

struct BoxRow {
  std::string name, command, separator, kind, output;
  std::vector<std::string> args;
};

inline std::string UnescapeBoxField(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      out += field[++i] == 't' ? '\t' : field[i];
    } else {
      out += field[i];
    }
  }
  return out;
}

// Every case of the table at `path`; `raw` gets each case's line as written, when given.
inline std::vector<BoxRow> ReadBoxTable(const char* path, std::vector<std::string>* raw = nullptr) {
  std::ifstream in(path);
  std::vector<BoxRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      f.push_back(UnescapeBoxField(line.substr(start, tab - start)));
    }
    f.push_back(UnescapeBoxField(line.substr(start)));
    rows.push_back(
        {f[0], f[1], f[2], f[3], f[4], std::vector<std::string>(f.begin() + 5, f.end())});
    if (raw != nullptr) raw->push_back(line);
  }
  return rows;
}

}  // namespace payout::testing
