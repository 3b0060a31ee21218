#pragma once

// Whether an HTTP status is a success (2xx).
constexpr bool isSuccessStatus(int status) {
    return status >= 200 && status <= 299;
}
