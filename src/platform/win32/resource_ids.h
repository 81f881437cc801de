// Resource IDs shared by the resource script and the code.
#pragma once

#define PAYOUT_ICON_ID 1

#ifndef RC_INVOKED
namespace payout::platform::win32 {
inline constexpr int kProgramIcon = PAYOUT_ICON_ID;
}
#endif
