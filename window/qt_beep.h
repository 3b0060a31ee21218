/*
 * Lets code that holds a Beep sound Qt's application beep.
 */
#pragma once

#include "window/beep.h"

class QtBeep final : public Beep {
public:
    void beep() override;
};
