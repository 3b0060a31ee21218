#include "reader/feed_row.h"

#include <cstring>

namespace {

// Texts are packed into blocks of this size; a longer text gets a block of its own.
constexpr std::size_t blockBytes = 64 * 1024;

} // namespace

std::string_view RowTexts::keep(std::string_view text) {
    if (text.empty())
        return {};
    if (text.size() > left_) {
        const bool alone = text.size() > blockBytes / 4;
        const std::size_t size = alone ? text.size() : blockBytes;
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        char* const block = blocks_.back().get();
        if (alone) {
            // A long text alone in its block; the packing block in use stays as it is.
            std::memcpy(block, text.data(), text.size());
            return {block, text.size()};
        }
        free_ = block;
        left_ = size;
    }
    char* const copy = free_;
    std::memcpy(copy, text.data(), text.size());
    free_ += text.size();
    left_ -= text.size();
    return {copy, text.size()};
}

FeedRows::FeedRows()
    : texts_(std::make_shared<RowTexts>()) {}

void FeedRows::appendItem(std::string_view title, std::string_view date, std::string_view link) {
    if (title.empty() && date.empty() && link.empty())
        return;
    rows_.push_back(FeedRow{int(rows_.size()) + 1, texts_->keep(title), texts_->keep(date), texts_->keep(link)});
}

void FeedRows::append(const FeedRow& row) {
    rows_.push_back(FeedRow{row.serial, texts_->keep(row.title), texts_->keep(row.date), texts_->keep(row.link)});
}
