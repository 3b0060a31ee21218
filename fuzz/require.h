#pragma once

#include "fuzz/properties.h"

#include <QString>

namespace properties {

// Throws PropertyViolation naming the property and the values that broke it.
inline void require(bool holds, const char* property, const QString& detail = {}) {
    if (!holds)
        throw PropertyViolation(std::string(property) + (detail.isEmpty() ? "" : ": ") + detail.toStdString());
}

} // namespace properties
