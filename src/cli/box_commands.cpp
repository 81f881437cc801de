#include "cli/box_commands.h"

#include <cstdio>

namespace payout::cli {

void PrintRefused(const Context& context, Box box) {
  std::fprintf(context.err, "refused: %.*s does not sort after \"0\"\n",
               static_cast<int>(BoxName(box).size()), BoxName(box).data());
}

void AppendConverted(const TextBoxSet& boxes, std::string& output) {
  output += boxes.Text(Box::kEdit6);
  output += ' ';
  output += boxes.Text(Box::kEdit7);
  output += ' ';
  output += boxes.Text(Box::kEdit8);
  output += '\n';
}

}  // namespace payout::cli
