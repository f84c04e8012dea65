// Writes a file from a template, with @REPORT_IDS@ replaced by every report
// ID that has field decoders (the IDs dorvdecode --report takes), so the
// shell completion offers exactly those.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rpt_fields.h"

namespace {

// A one-byte packet reaches every report's decoder: a wrong length is 1,
// only an ID without a decoder is 2.
bool has_fields(int number) {
    DORVPKT p{};
    p.len = 1;
    p.code = static_cast<uint8_t>(number < 256 ? number : DORV_SUPER_RPT);
    p.buf[0] = static_cast<uint8_t>(number < 256 ? 0x01 : number - 256); // 0x6F: its 0x01 block
    std::vector<DORV_FIELD> out;
    return dorv_decode_fields(p, out) != 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dorv_report_ids TEMPLATE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "dorv_report_ids: %s: cannot read\n", argv[1]);
        return 1;
    }
    std::string ids;
    for (int n = 0; n < DORV_NUM_RPTS; ++n) {
        // A bare 0x8F has no subcode, so no fields.
        if (n == DORV_SUPER_RPT || !has_fields(n)) continue;
        char id[8];
        std::snprintf(id, sizeof id, n < 256 ? "%02X" : "8F-%02X", n < 256 ? n : n - 256);
        ids += (ids.empty() ? "" : " ") + std::string(id);
    }
    std::string s = text.str();
    const std::string key = "@REPORT_IDS@";
    for (size_t at; (at = s.find(key)) != std::string::npos;)
        s.replace(at, key.size(), ids);
    std::ofstream out(argv[2], std::ios::binary);
    out << s;
    out.close();
    if (!out) {
        std::fprintf(stderr, "dorv_report_ids: %s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
