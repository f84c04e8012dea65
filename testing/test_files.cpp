/*
 * Makes folders that last as long as the object owning them, and reads or writes whole files in
 * one call. Text goes through binary mode too, so line ends pass unchanged.
 */
#include "test_files.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

TEMP_DIR::TEMP_DIR(const char* prefix) {
    std::string t = (std::filesystem::path(::testing::TempDir()) / prefix).string() + ".XXXXXX";
    // mkdtemp writes the chosen name over the X's in t itself, so dir can be set only afterwards.
    if (::mkdtemp(t.data()) == nullptr) ADD_FAILURE() << "mkdtemp " << t << " failed";
    dir = t;
}

TEMP_DIR::~TEMP_DIR() {
    std::error_code ec;
    // With ec a failed removal is reported there instead of thrown out of the destructor.
    std::filesystem::remove_all(dir, ec);
}

std::string TEMP_DIR::file(const char* name) const {
    return (dir / name).string();
}

long TEMP_DIR::entries() const {
    return std::distance(std::filesystem::directory_iterator(dir),
                         std::filesystem::directory_iterator());
}

IN_TEMP_DIR::IN_TEMP_DIR(const char* prefix) : TEMP_DIR(prefix) {
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
}

// Runs before the base destructor, so the process has left the folder when it is removed.
IN_TEMP_DIR::~IN_TEMP_DIR() {
    std::filesystem::current_path(old_cwd);
}

std::vector<uint8_t> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string slurp_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void spill(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void spill_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
