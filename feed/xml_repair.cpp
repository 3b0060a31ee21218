#include "feed/xml_repair.h"

#include "text/character_references.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

bool isNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether a reference starts at text[at] (an "&"): one the list decodes, so that an "&" that starts
// none is shown as written.
bool startsReference(std::string_view text, size_t at) {
    return referenceLengthAt(text, at, ReferencePolicy::Xml) > 0;
}

class Repair {
public:
    explicit Repair(std::string_view in)
        : in_(in) {
        out_.reserve(qsizetype(in.size() + in.size() / 16 + 64));
    }

    QByteArray run() {
        while (at_ < in_.size() && !(rootDone_ && open_.empty()))
            step();
        // A document whose root never ends was cut short: its last items are not all there. One that
        // ends as deep as the bound is no feed cut short but a flood of unclosed tags: it is closed.
        if (!rootDone_ && open_.size() < deepestRepairedNesting)
            return {};
        while (!open_.empty()) {
            writeEndTag(open_.back());
            open_.pop_back();
        }
        return std::move(out_);
    }

private:
    void step() {
        size_t end = at_;
        while (end < in_.size() && in_[end] != '<' && in_[end] != '&')
            ++end;
        writeText(in_.substr(at_, end - at_));
        at_ = end;
        if (at_ >= in_.size())
            return;
        if (in_[at_] == '&') {
            writeText(startsReference(in_, at_) ? std::string_view("&") : std::string_view("&amp;"));
            ++at_;
            return;
        }
        markup();
    }

    void markup() {
        const std::string_view rest = in_.substr(at_);
        if (rest.starts_with("<!--"))
            return copyUntil("-->", true);
        if (rest.starts_with("<![CDATA["))
            return copyUntil("]]>", true);
        if (rest.starts_with("<!"))
            return skipDeclaration();
        if (rest.starts_with("<?"))
            return skipUntil("?>");
        if (rest.starts_with("</"))
            return endTag();
        if (rest.size() > 1 && isNameStart(static_cast<unsigned char>(rest[1])))
            return startTag();
        writeText("&lt;");
        ++at_;
    }

    // Text goes out only inside the root element; outside it only white space is allowed.
    void writeText(std::string_view text) {
        if (!open_.empty())
            out_.append(text.data(), qsizetype(text.size()));
    }

    // Copies markup up to and including `close`; unterminated markup is dropped with the rest.
    void copyUntil(std::string_view close, bool keep) {
        const size_t end = in_.find(close, at_);
        if (end == std::string_view::npos) {
            at_ = in_.size();
            return;
        }
        if (keep && !open_.empty())
            out_.append(in_.data() + at_, qsizetype(end + close.size() - at_));
        at_ = end + close.size();
    }

    void skipUntil(std::string_view close) {
        const size_t end = in_.find(close, at_);
        at_ = end == std::string_view::npos ? in_.size() : end + close.size();
    }

    // A document type declaration, its internal subset in brackets included, goes unread.
    void skipDeclaration() {
        int brackets = 0;
        for (size_t i = at_ + 2; i < in_.size(); ++i) {
            if (in_[i] == '[')
                ++brackets;
            else if (in_[i] == ']' && brackets > 0)
                --brackets;
            else if (in_[i] == '>' && brackets == 0) {
                at_ = i + 1;
                return;
            }
        }
        at_ = in_.size();
    }

    std::string_view nameAt(size_t from) const {
        size_t end = from;
        while (end < in_.size() && isNameChar(static_cast<unsigned char>(in_[end])))
            ++end;
        return in_.substr(from, end - from);
    }

    void endTag() {
        const std::string_view name = nameAt(at_ + 2);
        const size_t close = in_.find('>', at_ + 2);
        at_ = close == std::string_view::npos ? in_.size() : close + 1;
        // Only an element that is open is closed; the count spares a search of the whole stack.
        const auto counted = openCounts_.find(name);
        if (counted == openCounts_.end() || counted->second == 0)
            return;
        for (;;) {
            const std::string_view closed = open_.back();
            writeEndTag(closed);
            open_.pop_back();
            --openCounts_[closed];
            if (closed == name)
                break;
        }
        rootDone_ = open_.empty();
    }

    void open(std::string_view name) {
        open_.push_back(name);
        ++openCounts_[name];
    }

    void writeEndTag(std::string_view name) {
        out_.append("</");
        out_.append(name.data(), qsizetype(name.size()));
        out_.append('>');
    }

    void startTag() {
        const std::string_view name = nameAt(at_ + 1);
        size_t i = at_ + 1 + name.size();
        // The tag is written as it is read, and taken back if it turns out unterminated.
        const qsizetype tagStart = out_.size();
        out_ += '<';
        out_.append(name.data(), qsizetype(name.size()));
        attributeNames_.clear();
        manyAttributeNames_.clear();
        bool selfClosing = false;
        for (;;) {
            while (i < in_.size() && isSpace(in_[i]))
                ++i;
            if (i >= in_.size()) {
                out_.truncate(tagStart);
                at_ = in_.size();
                return;
            }
            if (in_[i] == '>' || in_.substr(i, 2) == "/>") {
                selfClosing = in_[i] == '/';
                i += selfClosing ? 2 : 1;
                break;
            }
            i = attribute(i);
        }
        at_ = i;
        // Only one root element: a second one would make the document ill-formed again.
        if (rootDone_ || (open_.empty() && rootStarted_) || open_.size() >= deepestRepairedNesting) {
            out_.truncate(tagStart);
            return;
        }
        rootStarted_ = true;
        out_.append(selfClosing ? "/>" : ">");
        if (selfClosing)
            rootDone_ = open_.empty();
        else
            open(name);
    }

    // Reads one attribute at `from`, adds it to `tag` when it is sound and new, and returns where reading goes on.
    size_t attribute(size_t from) {
        const std::string_view name = nameAt(from);
        size_t i = from + name.size();
        if (name.empty())
            return from + 1;
        while (i < in_.size() && isSpace(in_[i]))
            ++i;
        if (i >= in_.size() || in_[i] != '=')
            return i;
        ++i;
        while (i < in_.size() && isSpace(in_[i]))
            ++i;
        size_t valueStart = i, valueEnd = i;
        if (i < in_.size() && (in_[i] == '"' || in_[i] == '\'')) {
            const size_t close = in_.find(in_[i], i + 1);
            valueStart = i + 1;
            valueEnd = close == std::string_view::npos ? in_.size() : close;
            i = close == std::string_view::npos ? in_.size() : close + 1;
        } else {
            while (i < in_.size() && !isSpace(in_[i]) && in_[i] != '>')
                ++i;
            valueEnd = i;
        }
        if (!isNameStart(static_cast<unsigned char>(name.front())))
            return i;
        if (!isNewAttribute(name))
            return i;
        out_ += ' ';
        out_.append(name.data(), qsizetype(name.size()));
        out_ += "=\"";
        appendAttributeValue(in_.substr(valueStart, valueEnd - valueStart), out_);
        out_ += '"';
        return i;
    }

    // Whether no attribute of this name was read yet in the tag; a tag with very many attributes is
    // checked through a set, so that the check stays linear.
    bool isNewAttribute(std::string_view name) {
        constexpr size_t fewAttributes = 8;
        if (attributeNames_.size() < fewAttributes) {
            for (const std::string_view seen : attributeNames_) {
                if (seen == name)
                    return false;
            }
            attributeNames_.push_back(name);
            if (attributeNames_.size() == fewAttributes)
                manyAttributeNames_ = {attributeNames_.begin(), attributeNames_.end()};
            return true;
        }
        return manyAttributeNames_.insert(name).second;
    }

    static void appendAttributeValue(std::string_view value, QByteArray& tag) {
        for (size_t i = 0; i < value.size(); ++i) {
            const char c = value[i];
            if (c == '<')
                tag += "&lt;";
            else if (c == '"')
                tag += "&quot;";
            else if (c == '&' && !startsReference(value, i))
                tag += "&amp;";
            else
                tag += c;
        }
    }

    std::string_view in_;
    size_t at_ = 0;
    QByteArray out_;
    std::vector<std::string_view> open_;
    // The names of the attributes of the tag being read.
    std::vector<std::string_view> attributeNames_;
    std::unordered_set<std::string_view> manyAttributeNames_;
    // How many elements of each name are open.
    std::unordered_map<std::string_view, size_t> openCounts_;
    bool rootStarted_ = false;
    bool rootDone_ = false;
};

} // namespace

namespace {

bool isRawControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

} // namespace

QByteArray repairedXml(QByteArrayView utf8) {
    // Raw control characters go first, as the parse would drop them: a NUL inside "]]>" must not
    // make this pass end a CDATA section elsewhere than the parse does.
    if (std::any_of(utf8.begin(), utf8.end(), isRawControl)) {
        QByteArray kept;
        kept.reserve(utf8.size());
        for (const char c : utf8) {
            if (!isRawControl(c))
                kept += c;
        }
        return Repair(std::string_view(kept.constData(), size_t(kept.size()))).run();
    }
    return Repair(std::string_view(utf8.data(), size_t(utf8.size()))).run();
}
