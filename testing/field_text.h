// The field view of a packet as "name=value" texts ("name[i]=value" for a
// list element), so a test compares a whole report in one expectation.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rpt_fields.h"

inline std::string field_text(const DORV_FIELD& f) {
    std::string s = f.name;
    if (f.index >= 0) s += "[" + std::to_string(f.index) + "]";
    s += "=";
    switch (f.kind) {
    case DORV_FIELD_KIND::integer: s += std::to_string(f.i); break;
    case DORV_FIELD_KIND::real: {
        char b[40];
        std::snprintf(b, sizeof b, f.single ? "%.9g" : "%.17g", f.d);
        s += b;
        break;
    }
    case DORV_FIELD_KIND::text: s += std::string("'") + f.text + "'"; break;
    }
    return s;
}

// Every field of p; want is the result dorv_decode_fields must give.
inline std::vector<std::string> field_texts(const DORVPKT& p, DORV_RESULT want = DORV_OK) {
    std::vector<DORV_FIELD> v;
    EXPECT_EQ(dorv_decode_fields(p, v), want);
    std::vector<std::string> s;
    for (const auto& f : v)
        s.push_back(field_text(f));
    return s;
}
