#pragma once

#include "feed/feed_row.h"
#include "feed/xml_document.h"

#include <QByteArray>

#include <utility>

// A feed document parsed, together with the rows read from it. While both live here, the rows view
// the document's texts rather than copies of them; they leave only through takeRows(), which first
// copies those texts into the memory the spent tree leaves behind. So no row outlives the text it
// views, and a listing costs no copy of a text while its tree is alive.
class ParsedFeed {
public:
    // Parses `utf8` (see XmlDocument::load).
    explicit ParsedFeed(QByteArray utf8);
    ~ParsedFeed();
    ParsedFeed(const ParsedFeed&) = delete;
    ParsedFeed& operator=(const ParsedFeed&) = delete;

    // How the parse went.
    XmlDocument::Outcome outcome() const { return outcome_; }
    // The document parsed.
    const XmlDocument& document() const { return document_; }

    // Appends rows with builder(document(), arguments..., rows) (appendRssRows and the like); the
    // texts of the document it appends are viewed, not copied.
    template <typename Builder, typename... Arguments> void readRows(Builder&& builder, Arguments&&... arguments) {
        builder(document_, std::forward<Arguments>(arguments)..., rows_);
    }

    // The rows read, with texts of their own. The tree goes first, then the texts are copied into
    // the memory it took, so that the tree and the copies never take memory at once; the feed is
    // spent after.
    FeedRows takeRows() &&;

private:
    XmlDocument document_;
    XmlDocument::Outcome outcome_;
    FeedRows rows_;
};
