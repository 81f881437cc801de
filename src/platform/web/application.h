// The application on the page: its title and the number format of the browser's language.
#pragma once

#include <string>

namespace payout::platform::web {

// The application title, as the document's title shows it.
std::string ApplicationTitle();

}  // namespace payout::platform::web
