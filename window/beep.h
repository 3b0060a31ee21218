#pragma once

// The system beep.
class Beep {
public:
    virtual ~Beep() = default;
    virtual void beep() = 0;
};
