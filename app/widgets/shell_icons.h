#pragma once

#include "widgets/app_icons.h"

namespace velto {

// The shell's former names of the kit's icon set (AppIcon, AppIcons), kept for code written
// against them; new code names AppIcon.
using ShellIcon = AppIcon;
using ShellIcons = AppIcons;

}  // namespace velto
