#pragma once
// A folder of its own under the system's temporary folder for each test,
// removed with all it holds when the test ends, passed or failed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

class ScratchFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        for (int attempt = 0; scratch_.empty(); ++attempt) {
            const fs::path candidate =
                fs::temp_directory_path() /
                ("tabelsmid-test-" + std::to_string(stamp) + "-" + std::to_string(attempt));
            if (fs::create_directory(candidate)) scratch_ = candidate;
        }
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }

    // The path of name in the folder.
    std::string pathOf(const char* name) const { return (scratch_ / name).string(); }

    static std::string readFile(const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "rb");
        std::string bytes;
        char buffer[512];
        size_t count;
        while (file != nullptr && (count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, count);
        if (file != nullptr) std::fclose(file);
        return bytes;
    }

    static void writeFile(const std::string& path, const std::string& bytes) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        ASSERT_EQ(std::fclose(file), 0);
    }

  private:
    std::filesystem::path scratch_;
};
