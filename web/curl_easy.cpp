/*
 * Owns the libcurl handles and header list that a request needs, and frees them with their
 * objects.
 */
#include "web/curl_easy.h"

#include "common/runtime_error.h"

#include <mutex>
#include <new>

namespace {

// curl_global_init is not thread-safe with itself; run it once before the first handle.
void initializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CurlEasy::CurlEasy() {
    initializeCurlOnce();
    handle_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (!handle_ || !multi_) {
        // The destructor does not run when a constructor throws, so whichever handle was made is
        // freed here; both cleanup calls accept null.
        curl_multi_cleanup(multi_);
        curl_easy_cleanup(handle_);
        throw RuntimeError(RuntimeError::Domain::Curl, CURLE_FAILED_INIT,
                           QStringLiteral("Could not create an HTTP request handle"));
    }
}

CurlEasy::~CurlEasy() {
    curl_multi_cleanup(multi_);
    curl_easy_cleanup(handle_);
}

CurlHeaderList::~CurlHeaderList() {
    curl_slist_free_all(list_);
}

void CurlHeaderList::append(const char* line) {
    curl_slist* extended = curl_slist_append(list_, line);
    // A failed append returns null and leaves the old list intact, so list_ is kept for the
    // destructor to free.
    if (!extended)
        throw std::bad_alloc();
    list_ = extended;
}
