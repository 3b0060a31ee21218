#pragma once

#include "web/feed_answer.h"

#include <QString>

class clsXMLWeb;

// What a GET of `address` through `web` brings back: the answer's body as bytes, its content
// type and status, or why there was no answer. Never throws.
FeedAnswer fetchFeedAnswer(clsXMLWeb& web, const QString& address);
