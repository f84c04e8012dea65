// Temporary folders and whole-file reads and writes for the file tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gpsalm.h"

// A fresh folder under the test's temporary directory, removed at the end.
struct TempDir {
    std::filesystem::path dir;
    explicit TempDir(const char* prefix) {
        std::string t = (std::filesystem::path(::testing::TempDir()) / prefix).string() + ".XXXXXX";
        dir = ::mkdtemp(t.data());
    }
    ~TempDir() { std::filesystem::remove_all(dir); }
    std::string file(const char* name) const { return (dir / name).string(); }
    long entries() const {
        return std::distance(std::filesystem::directory_iterator(dir),
                             std::filesystem::directory_iterator());
    }
};

inline std::vector<uint8_t> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void spill(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder whose files default to GPSALM.DAT.
struct ALM_DIR : TempDir {
    ALM_DIR() : TempDir("gpsalm") {}
    std::string file(const char* name = GPSALM_FILENAME) const { return TempDir::file(name); }
};
