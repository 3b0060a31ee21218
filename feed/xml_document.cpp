#include "feed/xml_document.h"

#include "text/display_text.h"
#include "feed/tree_arena.h"
#include "text/byte_lanes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool isRawControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

// The bytes without raw control characters, which XML forbids and real feeds still carry; a NUL
// among them would end every text early.
QByteArray withoutRawControls(QByteArray bytes) {
    char* data = bytes.data();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (!isRawControlByte(data[i]))
            data[kept++] = data[i];
    }
    bytes.truncate(kept);
    return bytes;
}

// Writes the character data of `element` and everything below it, references in text decoded,
// walking the subtree without recursion. An element's own value is the text it starts with (see
// parseOptions), which comes before all its children.
void writeCharacterData(pugi::xml_node element, ShownTextWriter& out) {
    out.append(element.value(), true);
    walkNodes(element, [&out](pugi::xml_node node, pugi::xml_node_type type) {
        if (type == pugi::node_pcdata || type == pugi::node_cdata || type == pugi::node_element)
            out.append(node.value(), type != pugi::node_cdata);
        // Only elements have children.
        return type == pugi::node_element ? WalkStep::Into : WalkStep::Past;
    });
}

// Keeps what a failed parse read when the root element was complete, dropping the nodes after it.
// pugixml keeps the nodes read before an error and starts a second top-level element only after
// the first one's end tag, so such a failure lies in text after the document (real feeds carry
// scripts injected after their end). Returns whether the root was kept.
bool keepCompleteRoot(pugi::xml_document& document) {
    const pugi::xml_node root = document.document_element();
    bool complete = false;
    for (pugi::xml_node after = root ? root.next_sibling() : pugi::xml_node(); after;) {
        const pugi::xml_node next = after.next_sibling();
        complete = complete || after.type() == pugi::node_element;
        document.remove_child(after);
        after = next;
    }
    return complete;
}

} // namespace

std::string_view XmlNode::shownText(std::string& scratch) const {
    scratch.clear();
    // An element holding only text has it as its value and no child: read without a walk. An
    // absent node has no child and an empty value.
    if (node_.first_child().type() == pugi::node_null) {
        const char* const text = node_.value();
        return *text ? shownCharacterData(text, scratch) : std::string_view();
    }
    ShownTextWriter writer(scratch);
    writeCharacterData(node_, writer);
    return scratch;
}

std::string_view shownAttribute(pugi::xml_attribute attribute, std::string& scratch) {
    scratch.clear();
    return shownCharacterData(attribute.value(), scratch);
}

namespace {

// The arena that pugixml allocates from and gives back to on this thread; the heap when null.
// Set around each parse and each release of a tree, so that other documents keep the heap.
thread_local TreeArena* arenaInUse = nullptr;

class ArenaInUse {
public:
    explicit ArenaInUse(TreeArena* arena)
        : previous_(arenaInUse) {
        arenaInUse = arena;
    }
    ~ArenaInUse() { arenaInUse = previous_; }
    ArenaInUse(const ArenaInUse&) = delete;
    ArenaInUse& operator=(const ArenaInUse&) = delete;

private:
    TreeArena* previous_;
};

void* allocateTreeMemory(std::size_t size) {
    return arenaInUse ? arenaInUse->allocate(size) : std::malloc(size);
}

// Memory of the arena goes back with the arena as a whole.
void deallocateTreeMemory(void* memory) {
    if (!arenaInUse || !arenaInUse->holds(memory))
        std::free(memory);
}

// pugixml allocates through these from now on; its defaults are malloc and free, which these are
// for every document parsed elsewhere.
void useTreeArenas() {
    static const bool installed =
        (pugi::set_memory_management_functions(allocateTreeMemory, deallocateTreeMemory), true);
    Q_UNUSED(installed);
}

// Bytes of tree per node (pugixml's node is eight pointers).
constexpr std::size_t nodeBytes = 64;

// A tree this small is never refused, and a text whose tree fits it is parsed as it stands.
constexpr std::size_t smallestTreeBudget = 1024 * 1024;

// The tree a text may grow into: a real feed takes up to three times its size, the densest
// nesting (seven bytes an element) nine times; past this it is refused.
std::size_t treeBudgetFor(qsizetype textBytes) {
    return std::max(smallestTreeBudget, std::size_t(textBytes) * 10);
}

// What load() reads of a text before parsing it, in one pass over its bytes.
struct TextCensus {
    // About as many nodes as the tree will have: one per "<".
    std::size_t estimatedNodes = 0;
    bool hasNul = false;
};

Bytes16 smaller(Bytes16 a, Bytes16 b) {
    return a < b ? a : b;
}

// Sixty-four bytes a step, as four sets of sixteen lanes: the "<" matches are tallied in sixteen
// byte-wide counters that are summed before they could overflow, and each lane keeps the smallest
// byte it saw, which is zero once a NUL went by.
TextCensus censusOf(QByteArrayView bytes) {
    constexpr std::size_t width = sizeof(Bytes16), step = 4 * width, stepsPerTally = 255 / 4;
    const char* const data = bytes.data();
    const std::size_t size = std::size_t(bytes.size());
    TextCensus census;
    Bytes16 smallest;
    std::memset(&smallest, 0xFF, sizeof smallest);
    std::size_t at = 0;
    while (size - at >= step) {
        Bytes16 tallies = {};
        const std::size_t end = at + step * std::min(stepsPerTally, (size - at) / step);
        for (; at < end; at += step) {
            const Bytes16 first = lanesAt(data + at), second = lanesAt(data + at + width),
                          third = lanesAt(data + at + 2 * width), fourth = lanesAt(data + at + 3 * width);
            tallies -= Bytes16(first == '<') + Bytes16(second == '<') + Bytes16(third == '<') + Bytes16(fourth == '<');
            smallest = smaller(smallest, smaller(smaller(first, second), smaller(third, fourth)));
        }
        for (std::size_t i = 0; i < width; ++i)
            census.estimatedNodes += tallies[i];
    }
    census.estimatedNodes += std::size_t(std::count(data + at, data + size, '<'));
    census.hasNul = anyLaneSet(Bytes16(smallest == 0)) || std::find(data + at, data + size, '\0') != data + size;
    return census;
}

bool isNameByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '_' || byte == ':' || byte == '-' || byte == '.' || byte >= 0x80;
}

// Where markup that is passed over whole ("<!--", "<![CDATA[", "<?", "<!") starting at `at` ends; `at` if none starts
// there.
qsizetype endOfOpaqueMarkup(QByteArrayView bytes, qsizetype at) {
    const QByteArrayView rest = bytes.sliced(at);
    const auto after = [&](QByteArrayView close) {
        const qsizetype found = rest.indexOf(close);
        return found < 0 ? bytes.size() : at + found + close.size();
    };
    if (rest.startsWith("<!--"))
        return after("-->");
    if (rest.startsWith("<![CDATA["))
        return after("]]>");
    if (rest.startsWith("<?"))
        return after("?>");
    if (rest.startsWith("<!"))
        return after(">");
    return at;
}

// Drops every empty element without attributes ("<item/>"), which shows nothing, so that a flood of
// them cannot grow a tree ten times the text. Works in place; comments, CDATA and the like are kept.
void dropEmptyElements(QByteArray& bytes) {
    char* const data = bytes.data();
    const QByteArrayView view(data, bytes.size());
    qsizetype kept = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        if (data[at] != '<') {
            data[kept++] = data[at++];
            continue;
        }
        const qsizetype opaqueEnd = endOfOpaqueMarkup(view, at);
        qsizetype end = at + 1;
        while (end < bytes.size() && isNameByte(data[end]))
            ++end;
        while (end < bytes.size() && (data[end] == ' ' || data[end] == '\t' || data[end] == '\n' || data[end] == '\r'))
            ++end;
        if (opaqueEnd == at && end > at + 1 && end + 1 < bytes.size() && data[end] == '/' && data[end + 1] == '>') {
            at = end + 2;
            continue;
        }
        const qsizetype copyEnd = std::max(opaqueEnd, at + 1);
        while (at < copyEnd)
            data[kept++] = data[at++];
    }
    bytes.truncate(kept);
}

} // namespace

XmlDocument::XmlDocument() = default;

XmlDocument::~XmlDocument() {
    dropTree();
}

void XmlDocument::dropTree() {
    arena_ = takeTreeMemory();
    if (!arena_)
        return;
    if (textInArena_)
        arena_->giveBackUnused();
    else
        arena_.reset();
}

std::unique_ptr<TreeArena> XmlDocument::takeTreeMemory() {
    {
        const ArenaInUse use(arena_.get());
        document_.reset();
    }
    // An arena without a region of its own handed out heap memory, which went back with the tree:
    // it has nothing to hand over.
    if (arena_ && !arena_->hasRegion())
        arena_.reset();
    // A text copied into the arena stays, in front of where the tree was.
    if (arena_)
        arena_->reuseFrom(textInArena_ ? text_.size() : 0);
    return std::move(arena_);
}

namespace {

// Parsed in place: the document's texts point into the text, which lives as long as the document.
// References are left as written (no parse_escapes) and decoded when a text is read, HTML's named
// ones included; no DTD is read and no entity expanded. parse_ws_pcdata keeps the white space
// between child elements, which separates words in a text. parse_embed_pcdata stores the text an
// element starts with as the element's value rather than as a child of its own: a feed's elements
// mostly hold one text each, and the tree is then about half the nodes. Text after a child (an
// element or CDATA) stays a node. Line ends are left as written (no parse_eol): every text is shown
// with its runs of white space folded into one space, so "\r\n" and "\n" show alike, and attribute
// values still have theirs made spaces (parse_wconv_attribute).
constexpr unsigned parseOptions =
    (pugi::parse_default & ~pugi::parse_escapes & ~pugi::parse_eol) | pugi::parse_ws_pcdata | pugi::parse_embed_pcdata;

} // namespace

XmlDocument::Outcome XmlDocument::load(QByteArray utf8) {
    useTreeArenas();
    dropTree();
    // The arena goes before the next is made, which then takes its region.
    arena_.reset();
    bytes_ = std::move(utf8);
    // Dropping raw control characters keeps every "<", so the census of the text as given holds after it.
    const TextCensus census = censusOf(bytes_);
    // Most feeds carry no NUL; the pass that drops raw control characters runs only for those that do.
    if (census.hasNul)
        bytes_ = withoutRawControls(std::move(bytes_));
    // So does the pass that drops empty elements, for texts dense with elements.
    if (census.estimatedNodes * nodeBytes > std::max(smallestTreeBudget, std::size_t(bytes_.size()) * 6))
        dropEmptyElements(bytes_);
    // A text shared with its sender is parsed in a copy, made in the arena beside the tree.
    const std::size_t size = std::size_t(bytes_.size());
    const bool shared = !bytes_.isDetached();
    arena_ = std::make_unique<TreeArena>(treeBudgetFor(bytes_.size()) + (shared ? size : 0));
    textInArena_ = shared && arena_->hasRegion();
    char* const text = textInArena_ ? static_cast<char*>(arena_->allocate(size)) : bytes_.data();
    if (textInArena_) {
        std::memcpy(text, bytes_.constData(), size);
        bytes_.clear();
    }
    text_ = std::string_view(text, size);
    const ArenaInUse use(arena_.get());
    const pugi::xml_parse_result result = document_.load_buffer_inplace(text, size, parseOptions, pugi::encoding_utf8);
    if (result)
        return Outcome::Parsed;
    if (result.status != pugi::status_out_of_memory && keepCompleteRoot(document_))
        return Outcome::RootKept;
    const Outcome outcome = result.status == pugi::status_out_of_memory ? Outcome::TooLarge : Outcome::Failed;
    document_.reset();
    bytes_.clear();
    text_ = {};
    return outcome;
}

bool XmlDocument::hasElementNamed(const char* name) const {
    bool found = false;
    const auto named = [name](const char* elementName) { return std::strcmp(elementName, name) == 0; };
    visitElements(document_, named, true, [&found](pugi::xml_node) { return !(found = true); });
    return found;
}
