// The two reports a backend shows, ShowErrorBox and ShowLastResort, as recorders: the platform's
// own code is tested without a toolkit, on every system the build runs on.
#pragma once

#include <string>
#include <vector>

namespace payout::test {

// What was shown since the last Clear, in order.
struct Shown {
  std::vector<std::string> error_boxes;  // the messages as handed to ShowErrorBox
  std::vector<std::string> last_resorts;
  void Clear() {
    error_boxes.clear();
    last_resorts.clear();
  }
};

Shown& Recorded();

}  // namespace payout::test
