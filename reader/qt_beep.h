/*
 * A final Beep implementation that a Platform can carry by reference.
 */
#pragma once

#include "reader/beep.h"

class QtBeep final : public Beep {
public:
    void beep() override;
};
