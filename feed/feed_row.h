#pragma once

#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

// One row of the item list as the feed gives it: its serial in its listing, counted from 1, and its
// texts as UTF-8, already as the list shows them. The texts view the FeedRows the row came from.
struct FeedRow {
    int serial = 0;
    std::string_view title;
    std::string_view date;
    std::string_view link;
};

class TreeArena;

// Texts kept for rows, in blocks that never move once written, so that views into them stay valid.
class RowTexts {
public:
    RowTexts();
    ~RowTexts();
    RowTexts(const RowTexts&) = delete;
    RowTexts& operator=(const RowTexts&) = delete;

    // Blocks come from `memory` from now on, while it has room; it lives as long as the texts.
    void takeMemory(std::unique_ptr<TreeArena> memory);
    // Hands back what the memory taken holds beyond the texts.
    void giveBackUnusedMemory();

    // A view of a copy of `text` that lives as long as this object.
    std::string_view keep(std::string_view text) {
        // Inline for the common case, a text that fits the block in use.
        if (text.empty() || text.size() > left_)
            return keepInNewBlock(text);
        char* const copy = free_;
        std::memcpy(copy, text.data(), text.size());
        free_ += text.size();
        left_ -= text.size();
        return {copy, text.size()};
    }

private:
    // keep() of an empty text, or of one that the block in use has no room for.
    std::string_view keepInNewBlock(std::string_view text);

    // A block of `size` bytes, from the memory taken while it has room, else from the heap.
    char* newBlock(std::size_t size);

    std::unique_ptr<TreeArena> memory_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockCount_ = 0;
    char* free_ = nullptr;
    std::size_t left_ = 0;
};

// Rows in feed order with the texts they view. Copies share the texts.
class FeedRows {
public:
    FeedRows();

    // Adds a row for an item, numbered after the others, keeping copies of its texts (while a
    // ParsedFeed holds the rows, it views those of its document instead). An item with nothing to
    // show (no title, date or link) adds no row.
    void appendItem(std::string_view title, std::string_view date, std::string_view link);
    // Adds `row` as it stands, its serial included, keeping copies of its texts.
    void append(const FeedRow& row);

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    const FeedRow& operator[](std::size_t i) const { return rows_[i]; }
    std::deque<FeedRow>::const_iterator begin() const { return rows_.begin(); }
    std::deque<FeedRow>::const_iterator end() const { return rows_.end(); }
    // What the rows' texts live in; whoever keeps rows beyond this object keeps this too.
    const std::shared_ptr<const RowTexts> texts() const { return texts_; }

private:
    // Only a parsed feed lends its text, and only for as long as it holds the rows.
    friend class ParsedFeed;

    // From now on texts that lie in `text` are viewed there, not copied, until ownTexts().
    void borrowTextsFrom(std::string_view text) { borrowed_ = text; }
    // Copies the texts that lie in the borrowed text and stops borrowing; the lender may then go.
    // The copies go into `memory` when given (the lender's spent tree), which the rows then keep.
    void ownTexts(std::unique_ptr<TreeArena> memory);

    // A deque grows without moving its rows, so a long listing never holds two copies of them.
    std::deque<FeedRow> rows_;
    std::shared_ptr<RowTexts> texts_;
    std::string_view borrowed_;
};
