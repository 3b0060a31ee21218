/*
 * Words failed requests for the user. transferWords covers requests that ended in an error and
 * statusWords covers answers with an HTTP status; each looks its number up in a table and falls
 * back to a general phrase. Both take the host to name, which hostOf can extract from an address.
 * The phrases carry no full stop, so callers can append to them before sentence finishes the text.
 */
#include "web/request_failure.h"

#include "common/runtime_error.h"

#include <QUrl>

#include <curl/curl.h>

#include <iterator>

namespace failure {

namespace {

// The codes are plain ints so that they compare directly with RuntimeError's code.
struct CurlWords {
    int code;
    // %1 is the host.
    const char* words;
};

// Every code a request of the program can end with and that says something the user can act on;
// the rest fall back to libcurl's generic name of the code, which holds no address.
constexpr CurlWords curlWords[] = {
    {CURLE_UNSUPPORTED_PROTOCOL, "%1 sent the request to an address that is not on the web"},
    {CURLE_URL_MALFORMAT, "the address of %1 is not valid"},
    {CURLE_COULDNT_RESOLVE_PROXY, "the proxy server for %1 could not be found"},
    {CURLE_COULDNT_RESOLVE_HOST, "%1 could not be found"},
    {CURLE_COULDNT_CONNECT, "could not connect to %1"},
    {CURLE_WEIRD_SERVER_REPLY, "%1 did not answer as a web server does"},
    {CURLE_HTTP2, "%1 broke off the connection"},
    {CURLE_PARTIAL_FILE, "%1 broke off its answer"},
    {CURLE_SSL_CONNECT_ERROR, "a secure connection to %1 could not be made"},
    {CURLE_TOO_MANY_REDIRECTS, "%1 sent the request on too many times"},
    {CURLE_GOT_NOTHING, "%1 closed the connection without an answer"},
    {CURLE_SEND_ERROR, "the request could not be sent to %1"},
    {CURLE_RECV_ERROR, "the connection to %1 was lost"},
    {CURLE_PEER_FAILED_VERIFICATION, "the certificate of %1 could not be verified"},
    {CURLE_SSL_CACERT_BADFILE, "the certificate of %1 could not be verified"},
    {CURLE_BAD_CONTENT_ENCODING, "the answer of %1 could not be unpacked"},
    {CURLE_FILESIZE_EXCEEDED, "the answer of %1 is too large"},
    {CURLE_ABORTED_BY_CALLBACK, "the request to %1 was cancelled"},
    {CURLE_OUT_OF_MEMORY, "there was not enough memory for the answer of %1"},
};

struct StatusName {
    int status;
    const char* name;
};

// The names come from this table and not from the server's reason phrase, so the wording is the
// same whichever server answers.
constexpr StatusName statusNames[] = {
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {410, "Gone"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {429, "Too Many Requests"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
};

QString curlCodeWords(int code, const QString& host) {
    for (const CurlWords& entry : curlWords)
        if (entry.code == code)
            return QString::fromLatin1(entry.words).arg(host);
    // Both values go into one arg call, which fills the places in a single pass: a "%2" inside the
    // host would stay as it is, whereas chained calls would replace it.
    return QStringLiteral("the request to %1 failed (%2)")
        .arg(host, QString::fromUtf8(curl_easy_strerror(CURLcode(code))));
}

} // namespace

QString hostOf(const QString& address) {
    // Without a scheme QUrl would read "example.com/feed" as a bare path and find no host, so http
    // is put in front for parsing only.
    const QString withScheme = address.contains(QLatin1String("://")) ? address : QStringLiteral("http://") + address;
    const QString host = QUrl(withScheme).host();
    // When no host can be read, the address itself is returned as given, so the message still
    // names something; an empty address stays empty.
    return host.isEmpty() ? address : host;
}

QString transferWords(const RuntimeError& error, const QString& host, std::chrono::seconds silenceBound) {
    // The domain is tested first because a code from another domain could equal a libcurl number
    // and pick unrelated words from the table.
    if (error.domain() != RuntimeError::Domain::Curl)
        return QStringLiteral("the request to %1 could not be made").arg(host);
    // The timeout is handled apart from the table because its phrase needs a second value, the
    // number of seconds. silenceBound is only quoted here; it must be the limit the request really
    // ran with.
    if (error.code() == CURLE_OPERATION_TIMEDOUT)
        return QStringLiteral("%1 did not answer within %2 s").arg(host, QString::number(silenceBound.count()));
    return curlCodeWords(error.code(), host);
}

QString statusWords(int status, const QString& host) {
    for (const StatusName& entry : statusNames)
        if (entry.status == status)
            return QStringLiteral("%1 answered %2 %3").arg(host, QString::number(status), QLatin1String(entry.name));
    // For example.com, 404 gives "example.com answered 404 Not Found", while 418, which the table
    // lacks, gives "example.com answered with status 418".
    return QStringLiteral("%1 answered with status %2").arg(host, QString::number(status));
}

QString sentence(const QString& words, const QString& host) {
    // Returning early keeps an empty text from becoming a lone full stop, and the access to the
    // first character below needs at least one.
    if (words.isEmpty())
        return {};
    QString text = words;
    // A leading host keeps its spelling: "example.com could not be found" stays lower-case, while
    // "the answer of example.com is too large" gets a capital T. An empty host is tested
    // separately because every text starts with an empty string, which would block the capital.
    if (host.isEmpty() || !text.startsWith(host))
        text[0] = text.at(0).toUpper();
    return text + QLatin1Char('.');
}

} // namespace failure
