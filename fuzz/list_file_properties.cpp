#include "fuzz/properties.h"

#include "accounts/list_file.h"
#include "fuzz/require.h"

namespace properties {

void checkListFile(QByteArrayView bytes) {
    const QStringList entries = parseListFile(bytes.toByteArray());
    for (const QString& entry : entries) {
        require(!entry.isEmpty(), "empty lines are no entries");
        require(!entry.contains(u'\n'), "an entry is one line");
    }
    const QByteArray written = formatListFile(entries);
    require(entries.isEmpty() == written.isEmpty(), "no entries write no bytes, and entries some");
    require(entries.isEmpty() || written.endsWith("\r\n"), "every written entry ends with CR LF");
    require(parseListFile(written) == entries, "what is written reads back as the same entries");
}

} // namespace properties
