// The yardstick for tovrin-rows: a plain pugixml program that prints the rows of an RSS 2.0 file as
// tovrin-rows does, one JSON object per line, and nothing more.
//   plain_pugixml_rows FILE
#include <pugixml.hpp>

#include <cstdio>
#include <string>

namespace {

void putJsonString(const char* text, std::string& out) {
    out += '"';
    for (const char* at = text; *at; ++at) {
        if (*at == '"' || *at == '\\')
            out += '\\';
        out += static_cast<unsigned char>(*at) < 0x20 ? ' ' : *at;
    }
    out += '"';
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2)
        return 2;
    pugi::xml_document document;
    if (!document.load_file(argv[1]))
        return 1;
    std::string line;
    int serial = 0;
    for (const pugi::xml_node item : document.child("rss").child("channel").children("item")) {
        line = "{\"serial\":\"" + std::to_string(++serial) + "\",\"title\":";
        putJsonString(item.child("title").child_value(), line);
        line += ",\"date\":";
        putJsonString(item.child("pubDate").child_value(), line);
        line += ",\"link\":";
        putJsonString(item.child("link").child_value(), line);
        line += "}\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return 0;
}
