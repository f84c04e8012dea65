// Temporary folders and whole-file reads and writes for the file tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gpsalm.h"

// A fresh folder under the test's temporary directory, removed at the end.
struct TEMP_DIR {
    std::filesystem::path dir;
    explicit TEMP_DIR(const char* prefix);
    ~TEMP_DIR();
    TEMP_DIR(const TEMP_DIR&) = delete;
    TEMP_DIR& operator=(const TEMP_DIR&) = delete;
    std::string file(const char* name) const;
    std::string file(const std::string& name) const { return file(name.c_str()); }
    long entries() const;
};

// A fresh folder that is the working directory while it lives, for code
// that writes files by plain names.
struct IN_TEMP_DIR : TEMP_DIR {
    std::filesystem::path old_cwd;
    explicit IN_TEMP_DIR(const char* prefix);
    ~IN_TEMP_DIR();
};

// A fresh folder whose files default to GPSALM.DAT.
struct ALM_DIR : TEMP_DIR {
    ALM_DIR() : TEMP_DIR("gpsalm") {}
    std::string file(const char* name = GPSALM_FILENAME) const { return TEMP_DIR::file(name); }
};

// The whole file; empty when it cannot be read.
std::vector<uint8_t> slurp(const std::string& path);
std::string slurp_text(const std::string& path);
// Creates or replaces the file with bytes.
void spill(const std::string& path, const std::vector<uint8_t>& bytes);
void spill_text(const std::string& path, const std::string& text);
