#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The record that names the blog this build serves: ":"-separated 8-bit text in the locale's encoding.
struct BrandingRecord {
    // The record's fields as Split(":") cuts them; fields past the fourth are never read.
    QStringList fields;
};

// Decodes and splits the record's bytes; empty bytes give one empty field.
BrandingRecord parseBrandingRecord(const QByteArray& bytes);
