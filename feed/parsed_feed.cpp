/*
 * Ties the rows to the parsed document's text until they are taken.
 */
#include "feed/parsed_feed.h"

#include "feed/tree_arena.h"

// Loading inside outcome_'s initializer needs document_ declared before it.
ParsedFeed::ParsedFeed(QByteArray utf8)
    : outcome_(document_.load(std::move(utf8))) {
    rows_.borrowTextsFrom(document_.text());
}

ParsedFeed::~ParsedFeed() = default;

FeedRows ParsedFeed::takeRows() && {
    rows_.ownTexts(document_.takeTreeMemory());
    return std::move(rows_);
}
