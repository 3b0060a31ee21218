#pragma once

#include "window/shell_open.h"

// The desktop's own open facility (xdg-open and friends, through Qt).
class DesktopShellOpen final : public ShellOpen {
public:
    void open(const QString& target) override;
};
