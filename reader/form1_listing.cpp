#include "reader/main_window.h"

#include "reader/item_list_model.h"

#include <QListWidget>

// Placeholder: the listing lands with the feed list builder.
void Form1::listFeed(bool emptyItemListFirst) {
    if (emptyItemListFirst)
        itemList_->clear();
}
