#pragma once

#include <QString>

#include <chrono>

class RuntimeError;

// Plain words for why a request failed, for the user to read: what went wrong and with which host.
// One table serves every request the program makes, so the watch's error box and the listing's
// "Feed Unavailable" say the same thing about the same fault. libcurl's own texts are never shown:
// they name addresses the user did not ask for (a proxy's, a resolved one).
namespace failure {

// The host part of an address with or without a scheme ("blog.example" for "blog.example/feed.xml");
// the address itself when it has none.
QString hostOf(const QString& address);

// Why a request to `host` could not complete, from the error's libcurl code ("could not connect to
// blog.example"). `silenceBound` is how long the request waits for an answer, for a time-out's words.
QString transferWords(const RuntimeError& error, const QString& host, std::chrono::seconds silenceBound);

// What a status other than success means, with the status's standard name ("blog.example answered
// 404 Not Found"). The server's own reason phrase is not used: it is the server's text, of any length.
QString statusWords(int status, const QString& host);

// The words as a sentence of their own: a capital first letter, unless they begin with the host's
// name, which is written as it is, and a full stop.
QString sentence(const QString& words, const QString& host);

} // namespace failure
