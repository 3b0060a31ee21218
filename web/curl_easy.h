#pragma once

#include <curl/curl.h>

// One libcurl easy handle. Reusing it across requests keeps its connections (and their TLS
// sessions) alive; curl_easy_reset() between requests clears the options but not the connections.
class CurlEasy {
public:
    // Throws RuntimeError when libcurl cannot make a handle.
    CurlEasy();
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    CURL* get() const { return handle_; }

private:
    CURL* handle_;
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
