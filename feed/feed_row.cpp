#include "feed/feed_row.h"

#include "feed/tree_arena.h"

#include <algorithm>
#include <cstring>

namespace {

// Texts are packed into blocks that grow from the first size to the last, so that a short feed
// takes little; a text longer than a quarter of the last size gets a block of its own.
constexpr std::size_t firstBlockBytes = 1024;
constexpr std::size_t blockBytes = 64 * 1024;

} // namespace

RowTexts::RowTexts() = default;
RowTexts::~RowTexts() = default;

void RowTexts::takeMemory(std::unique_ptr<TreeArena> memory) {
    memory_ = std::move(memory);
}

void RowTexts::giveBackUnusedMemory() {
    if (memory_)
        memory_->giveBackUnused();
}

char* RowTexts::newBlock(std::size_t size) {
    ++blockCount_;
    if (memory_) {
        if (void* const block = memory_->allocate(size))
            return static_cast<char*>(block);
    }
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    return blocks_.back().get();
}

std::string_view RowTexts::keepInNewBlock(std::string_view text) {
    if (text.empty())
        return {};
    const bool alone = text.size() > blockBytes / 4;
    const std::size_t packing = std::min(blockBytes, firstBlockBytes << std::min<std::size_t>(blockCount_, 6));
    const std::size_t size = alone ? text.size() : std::max(packing, text.size());
    char* const block = newBlock(size);
    if (alone) {
        // A long text alone in its block; the packing block in use stays as it is.
        std::memcpy(block, text.data(), text.size());
        return {block, text.size()};
    }
    free_ = block + text.size();
    left_ = size - text.size();
    std::memcpy(block, text.data(), text.size());
    return {block, text.size()};
}

FeedRows::FeedRows()
    : texts_(std::make_shared<RowTexts>()) {}

namespace {

bool liesIn(std::string_view text, std::string_view within) {
    return !within.empty() && text.data() >= within.data() &&
           text.data() + text.size() <= within.data() + within.size();
}

} // namespace

void FeedRows::appendItem(std::string_view title, std::string_view date, std::string_view link) {
    if (title.empty() && date.empty() && link.empty())
        return;
    const auto kept = [this](std::string_view text) { return liesIn(text, borrowed_) ? text : texts_->keep(text); };
    rows_.push_back(FeedRow{int(rows_.size()) + 1, kept(title), kept(date), kept(link)});
}

void FeedRows::ownTexts(std::unique_ptr<TreeArena> memory) {
    if (borrowed_.empty())
        return;
    if (memory)
        texts_->takeMemory(std::move(memory));
    for (FeedRow& row : rows_) {
        for (std::string_view* text : {&row.title, &row.date, &row.link}) {
            if (liesIn(*text, borrowed_))
                *text = texts_->keep(*text);
        }
    }
    borrowed_ = {};
    texts_->giveBackUnusedMemory();
}

void FeedRows::append(const FeedRow& row) {
    rows_.push_back(FeedRow{row.serial, texts_->keep(row.title), texts_->keep(row.date), texts_->keep(row.link)});
}
