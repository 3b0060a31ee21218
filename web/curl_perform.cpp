#include "web/curl_perform.h"

#include "common/runtime_error.h"
#include "common/settings.h"
#include "web/painting_wait.h"
#include "web/redirect_host_check.h"

#include <atomic>
#include <cstring>

namespace {

constexpr qint64 mebibyte = 1024 * 1024;

// What the callbacks fill while libcurl runs on the worker thread.
struct TransferState {
    CurlResponse response;
    qint64 maxBodyBytes = 0;
    bool bodyTooLarge = false;
    const CurlRequest::KnownVersion* stopIfUnchanged = nullptr;
    std::function<bool(const char*, int)> isLocalServer;
    bool reachedPublicServer = false;
    // The handle, for the address each request of the chain is about to ask for.
    CURL* curl = nullptr;
    RedirectHostCheck hostCheck;
    // The local server a redirect from a public one was refused to, as "address:port".
    QString refusedServer;
};

// Whether the headers of a 2xx answer show the version the caller has.
bool showsKnownVersion(const ResponseHeaders& headers, const CurlRequest::KnownVersion& known) {
    if (headers.status() < 200 || headers.status() > 299 || (known.lastModified.isEmpty() && known.etag.isEmpty()))
        return false;
    return (known.lastModified.isEmpty() || headers.value("Last-Modified") == known.lastModified) &&
           (known.etag.isEmpty() || headers.value("ETag") == known.etag);
}

bool isEndOfHeaders(const QByteArray& line) {
    return line == "\r\n" || line == "\n";
}

size_t writeBody(char* data, size_t size, size_t count, void* userData) {
    auto* state = static_cast<TransferState*>(userData);
    const size_t bytes = size * count;
    // libcurl hands this callback decompressed data, so the cap also stops chunked, close-delimited
    // and compressed bodies, which CURLOPT_MAXFILESIZE cannot see in advance.
    if (state->response.body.size() + qint64(bytes) > state->maxBodyBytes) {
        state->bodyTooLarge = true;
        return 0;
    }
    state->response.body.append(data, qsizetype(bytes));
    return bytes;
}

size_t readHeader(char* data, size_t size, size_t count, void* userData) {
    auto* state = static_cast<TransferState*>(userData);
    const size_t bytes = size * count;
    const QByteArray line(data, qsizetype(bytes));
    state->response.headers.addLine(line);
    // Ending the transfer here leaves the body unread; the connection cannot be reused.
    if (state->stopIfUnchanged && isEndOfHeaders(line) &&
        showsKnownVersion(state->response.headers, *state->stopIfUnchanged)) {
        state->response.bodySkipped = true;
        return 0;
    }
    return bytes;
}

// Through a proxy, the connected address is the proxy's: the host the address names stands in for it.
std::optional<QString> hostRefusedThroughProxy(TransferState& state) {
    char* url = nullptr;
    if (curl_easy_getinfo(state.curl, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url)
        return std::nullopt;
    const QByteArray address(url);
    // Every request of the chain counts for where it has been, through a proxy or not.
    const std::optional<QString> refused = state.hostCheck.refusal(address);
    return proxyConfiguredFor(address.left(address.indexOf(':')).toLower()) ? refused : std::nullopt;
}

// Runs once a connection for a request stands, new or reused, before anything is sent on it. A
// public server must not send the request on into the user's own machine or network: the local
// service would take a request no one meant for it and its answer would be shown as the feed.
int checkServerBeforeRequest(void* userData, char* serverAddress, char* /*localAddress*/, int serverPort,
                             int /*localPort*/) {
    auto* state = static_cast<TransferState*>(userData);
    if (const std::optional<QString> refused = hostRefusedThroughProxy(*state)) {
        state->refusedServer = *refused;
        return CURL_PREREQFUNC_ABORT;
    }
    if (!state->isLocalServer(serverAddress, serverPort)) {
        state->reachedPublicServer = true;
        return CURL_PREREQFUNC_OK;
    }
    if (!state->reachedPublicServer)
        return CURL_PREREQFUNC_OK;
    const QString address = QString::fromLatin1(serverAddress);
    state->refusedServer =
        (address.contains(u':') ? u'[' + address + u']' : address) + u':' + QString::number(serverPort);
    return CURL_PREREQFUNC_ABORT;
}

QString bodyLimitText(qint64 maxBodyBytes) {
    if (maxBodyBytes % mebibyte == 0)
        return QStringLiteral("Response larger than %1 MiB").arg(maxBodyBytes / mebibyte);
    return QStringLiteral("Response larger than %1 bytes").arg(maxBodyBytes);
}

// Throws for a failed setopt: every option below is supported by the libcurl the program needs.
void check(CURLcode code) {
    if (code != CURLE_OK)
        throw RuntimeError(RuntimeError::Domain::Curl, code, QString::fromUtf8(curl_easy_strerror(code)));
}

void applyLimits(CURL* curl, const TransferLimits& limits) {
    check(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeout.count())));
    check(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(limits.totalTimeout.count())));
    check(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond));
    check(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(limits.lowSpeedTime.count())));
    // Refuses a body whose announced length is over the cap before any of it is read.
    check(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBodyBytes)));
    check(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L));
    check(curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects));
    // Only the web's own schemes, for the request and for every redirect (libcurl would follow ftp:).
    check(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"));
    check(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    check(curl_easy_setopt(curl, CURLOPT_DEFAULT_PROTOCOL, "http"));
    check(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L));
    check(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L));
    // Time-outs must not use SIGALRM: the transfer runs on a worker thread.
    check(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
    // Every encoding libcurl can decode; the write callback sees the decoded bytes.
    check(curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, ""));
    // The proxy options stay unset, so http_proxy, https_proxy and no_proxy work as they do for curl.
}

void applyRequest(CURL* curl, const CurlRequest& request, CurlHeaderList& headerList) {
    check(curl_easy_setopt(curl, CURLOPT_URL, request.url.constData()));
    // A User-Agent among the request's headers takes the place of this one.
    static const QByteArray userAgent = programUserAgent();
    check(curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.constData()));
    if (request.body) {
        check(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body->size())));
        check(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->constData()));
    }
    if (request.method == "HEAD")
        check(curl_easy_setopt(curl, CURLOPT_NOBODY, 1L));
    else if (request.method != (request.body ? "POST" : "GET"))
        check(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData()));
    if (!request.user.isEmpty()) {
        check(curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.constData()));
        check(curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.constData()));
    }
    for (const auto& [name, value] : request.headers)
        headerList.append((name + ": " + value).constData());
    // No "Expect: 100-continue" round trip before a large body.
    headerList.append("Expect:");
    check(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get()));
}

void applyCallbacks(CURL* curl, TransferState& state, char* errorBuffer) {
    check(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody));
    check(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state));
    check(curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader));
    check(curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state));
    check(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer));
    check(curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, checkServerBeforeRequest));
    check(curl_easy_setopt(curl, CURLOPT_PREREQDATA, &state));
}

// Runs the transfer of curl on multi until it ends or cancelled is set; curl_multi_wakeup() ends
// a poll early. Nothing when it was cancelled before its end.
std::optional<CURLcode> performOnMulti(CURL* curl, CURLM* multi, const std::atomic<bool>& cancelled) {
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    int running = 1;
    CURLMcode multiCode = CURLM_OK;
    while (running && !cancelled && multiCode == CURLM_OK) {
        multiCode = curl_multi_perform(multi, &running);
        if (running && multiCode == CURLM_OK)
            multiCode = curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    std::optional<CURLcode> code;
    if (multiCode != CURLM_OK) {
        code = CURLE_FAILED_INIT;
    } else if (!running) {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
                code = message->data.result;
    }
    // Removing a running transfer aborts it and closes its connection.
    curl_multi_remove_handle(multi, curl);
    return code;
}

RuntimeError transferError(CURLcode code, const char* errorBuffer, const TransferState& state,
                           const TransferLimits& limits) {
    if (state.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return {RuntimeError::Domain::Curl, CURLE_FILESIZE_EXCEEDED, bodyLimitText(limits.maxBodyBytes)};
    if (!state.refusedServer.isEmpty())
        return {RuntimeError::Domain::Curl, code,
                QStringLiteral("Refused a redirect from a server on the internet to %1 on this computer or its "
                               "local network")
                    .arg(state.refusedServer)};
    const char* text = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    return {RuntimeError::Domain::Curl, code, QString::fromUtf8(text).trimmed()};
}

} // namespace

QByteArray programUserAgent() {
    return QStringLiteral("Tovrin/%1 (+%2)").arg(settings::version(), settings::productPageAddress()).toUtf8();
}

bool isCancelledRequest(const RuntimeError& error) {
    return error.domain() == RuntimeError::Domain::Runtime && error.code() == RuntimeError::UserInterrupt;
}

bool isSafeRequestHeader(const QByteArray& name, const QByteArray& value) {
    if (name.isEmpty())
        return false;
    for (const char c : name)
        if (c <= ' ' || c == ':' || c == 0x7F)
            return false;
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

void appendRequestHeader(CurlRequest& request, const QByteArray& name, const QByteArray& value) {
    if (!isSafeRequestHeader(name, value))
        throw RuntimeError::invalidArgument();
    request.headers.append({name, value});
}

CurlResponse performCurlRequest(CurlEasy& easy, const CurlRequest& request, const TransferLimits& limits) {
    CURL* curl = easy.get();
    // Forget the previous request's options; the handle keeps its open connections.
    curl_easy_reset(curl);
    TransferState state;
    state.maxBodyBytes = limits.maxBodyBytes;
    state.stopIfUnchanged = request.stopIfUnchanged ? &*request.stopIfUnchanged : nullptr;
    state.isLocalServer = limits.isLocalServer;
    state.curl = curl;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CurlHeaderList headerList;
    applyLimits(curl, limits);
    applyRequest(curl, request, headerList);
    applyCallbacks(curl, state, errorBuffer);

    std::optional<CURLcode> result;
    std::atomic<bool> cancelled = false;
    waitWhilePainting([&] { result = performOnMulti(curl, easy.multi(), cancelled); },
                      [&] {
                          cancelled = true;
                          curl_multi_wakeup(easy.multi());
                      });
    // The buffer lives on this stack frame: the handle must not point at it after we return.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (!result)
        throw RuntimeError::userInterrupt();
    CURLcode code = *result;
    if (code == CURLE_WRITE_ERROR && state.response.bodySkipped)
        code = CURLE_OK;
    if (code != CURLE_OK)
        throw transferError(code, errorBuffer, state, limits);
    return std::move(state.response);
}
