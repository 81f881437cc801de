/*
 * The one out-of-line member: a label refuses every focus move.
 */
#include "platform/form.h"

#include "platform/errors.h"

namespace payout::platform {

void Label::SetFocus() { throw EInvalidOperation(); }

}  // namespace payout::platform
