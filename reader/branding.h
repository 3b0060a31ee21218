#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The record that names the blog this build serves: ":"-separated 8-bit text in the locale's
// encoding. Each field is empty-handed (nullopt) when the record is too short to hold it; fields
// after the fourth, such as the time of day the delivered record ends with, are never read.
struct BrandingRecord {
    std::optional<QString> contactAddress;
    std::optional<QString> blogTitle;
    // Host and path of the feed, without a scheme.
    std::optional<QString> feedAddress;
    // Host and path of the blog's home page, without a scheme.
    std::optional<QString> siteAddress;
};

// Decodes and splits the record's bytes; empty bytes give an empty contactAddress and nothing else.
BrandingRecord parseBrandingRecord(const QByteArray& bytes);
