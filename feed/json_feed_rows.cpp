#include "feed/json_feed_rows.h"

#include "text/display_text.h"
#include "feed/json_mending.h"
#include "feed/link_resolution.h"
#include "web/utf8_validation.h"

#include <rapidjson/reader.h>

#include <string>
#include <string_view>

namespace {

// Deeper than any feed nests; a deeper text is refused before it costs anything.
constexpr int deepestNesting = 64;

// The depths of what a JSON Feed holds: the feed object, its "items" array, each item object.
constexpr int feedDepth = 1;
constexpr int itemsDepth = 2;
constexpr int itemDepth = 3;

// Reads the events of the parse into rows: the strings of interest at an item's own level, and
// the feed's "version".
class JsonFeedReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, JsonFeedReader> {
public:
    explicit JsonFeedReader(const QString& feedAddress)
        : feedAddress_(feedAddress) {}

    bool Default() {
        key_ = Field::Other;
        return true;
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        const std::string_view value(text, length);
        if (depth_ == feedDepth && key_ == Field::Version)
            isJsonFeed_ = value.find("jsonfeed.org/version/") != std::string_view::npos;
        else if (depth_ == itemDepth && inItems_)
            keepItemString(value);
        key_ = Field::Other;
        return true;
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        key_ = fieldNamed(std::string_view(text, length));
        return true;
    }
    bool StartObject() {
        if (++depth_ > deepestNesting)
            return false;
        if (depth_ == itemDepth && inItems_)
            item_ = {};
        key_ = Field::Other;
        return true;
    }
    bool EndObject(rapidjson::SizeType) {
        if (depth_ == itemDepth && inItems_)
            appendItem();
        --depth_;
        return Default();
    }
    bool StartArray() {
        if (++depth_ > deepestNesting)
            return false;
        inItems_ = inItems_ || (depth_ == itemsDepth && key_ == Field::Items);
        key_ = Field::Other;
        return true;
    }
    bool EndArray(rapidjson::SizeType) {
        if (depth_ == itemsDepth)
            inItems_ = false;
        --depth_;
        return Default();
    }

    bool isJsonFeed() const { return isJsonFeed_; }
    FeedRows takeRows() { return std::move(rows_); }

private:
    enum class Field { Other, Version, Items, Title, Url, DatePublished, DateModified };

    struct Item {
        std::string title, url, published, modified;
    };

    static Field fieldNamed(std::string_view name) {
        if (name == "version")
            return Field::Version;
        if (name == "items")
            return Field::Items;
        if (name == "title")
            return Field::Title;
        if (name == "url")
            return Field::Url;
        if (name == "date_published")
            return Field::DatePublished;
        return name == "date_modified" ? Field::DateModified : Field::Other;
    }

    void keepItemString(std::string_view value) {
        switch (key_) {
        case Field::Title:
            item_.title.assign(value);
            break;
        case Field::Url:
            item_.url.assign(value);
            break;
        case Field::DatePublished:
            item_.published.assign(value);
            break;
        case Field::DateModified:
            item_.modified.assign(value);
            break;
        default:
            break;
        }
    }

    // A string as the list shows it. JSON is UTF-8, and the parser passes on what is not: each such
    // sequence becomes U+FFFD here, in its own string only.
    static std::string_view shownString(std::string& value, std::string& scratch) {
        if (!isValidUtf8(value))
            value = QString::fromUtf8(value.data(), qsizetype(value.size())).toStdString();
        return shownUtf8(value, scratch);
    }

    void appendItem() {
        std::string titleText, dateText, urlText;
        const std::string_view title = shownString(item_.title, titleText);
        const std::string_view date = shownString(item_.published.empty() ? item_.modified : item_.published, dateText);
        const std::string_view url = shownString(item_.url, urlText);
        QByteArray link;
        if (!url.empty())
            link = resolveReference(feedAddress_, QString::fromUtf8(url.data(), qsizetype(url.size()))).toUtf8();
        rows_.appendItem(title, date, std::string_view(link.constData(), size_t(link.size())));
    }

    const QString& feedAddress_;
    FeedRows rows_;
    Item item_;
    Field key_ = Field::Other;
    int depth_ = 0;
    bool inItems_ = false;
    bool isJsonFeed_ = false;
};

} // namespace

bool looksLikeJsonObject(QByteArrayView utf8) {
    if (utf8.startsWith("\xEF\xBB\xBF"))
        utf8 = utf8.sliced(3);
    for (const char c : utf8) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return c == '{';
    }
    return false;
}

FeedListing listJsonFeed(QByteArray utf8, const QString& feedAddress) {
    JsonFeedReader reader(feedAddress);
    rapidjson::Reader parser;
    // Strings are decoded in place, so that the parser needs no stack of its own (RapidJSON 1.1's
    // first push onto its empty stack is undefined behaviour). It recurses once a level, and the
    // reader stops it past deepestNesting. A NUL in the text ends it.
    mendJsonText(utf8.data(), size_t(utf8.size()));
    const qsizetype mark = utf8.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    rapidjson::InsituStringStream stream(utf8.data() + mark);
    const rapidjson::ParseResult parsed = parser.Parse<rapidjson::kParseInsituFlag>(stream, reader);
    FeedListing listing;
    if (parsed.IsError())
        listing.failure = FeedListing::Failure::DoesNotParse;
    else if (!reader.isJsonFeed())
        listing.failure = FeedListing::Failure::NotAFeed;
    else
        listing.rows = reader.takeRows();
    return listing;
}
