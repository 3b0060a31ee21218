#pragma once

#include <curl/curl.h>

// One libcurl easy handle and the multi handle it runs on. The multi handle holds the connection
// cache: reusing the pair across requests keeps their connections (and TLS sessions) alive;
// curl_easy_reset() between requests clears the options but not the connections.
class CurlEasy {
public:
    // Throws RuntimeError when libcurl cannot make a handle.
    CurlEasy();
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    CURL* get() const { return handle_; }
    // Runs the transfers of get(); curl_multi_wakeup() on it may be called from any thread.
    CURLM* multi() const { return multi_; }

private:
    CURL* handle_;
    CURLM* multi_;
};

// A list of request header lines for CURLOPT_HTTPHEADER, freed with the object.
class CurlHeaderList {
public:
    CurlHeaderList() = default;
    ~CurlHeaderList();
    CurlHeaderList(const CurlHeaderList&) = delete;
    CurlHeaderList& operator=(const CurlHeaderList&) = delete;

    // Adds "Name: value"; "Name:" alone removes a header libcurl would add by itself.
    void append(const char* line);
    curl_slist* get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};
