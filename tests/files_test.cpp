// Opening only regular files, and replacing a file only once its new contents
// are written.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/files.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quorvel-files-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path dir;
};

TEST_F(FilesTest, OpensOnlyRegularFilesAndNeverBlocks) {
    std::ofstream(Path("level.qlv")) << "5\n";
    ASSERT_EQ(mkfifo(Path("fifo.qlv").c_str(), 0644), 0);
    fs::create_directory(Path("folder.qlv"));
    fs::create_symlink(Path("level.qlv"), Path("link.qlv"));
    fs::create_symlink(Path("nowhere"), Path("dangling.qlv"));

    struct Case {
        const char* name;
        bool opens;
        const char* why;
    };
    const Case cases[] = {
        {"level.qlv", true, nullptr},
        {"link.qlv", true, nullptr},  // a link to a regular file is that file
        {"fifo.qlv", false, "not a regular file"},
        {"folder.qlv", false, "not a regular file"},
        {"missing.qlv", false, "No such file or directory"},
        {"dangling.qlv", false, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* why = nullptr;
        std::FILE* file = OpenRegularFile(Path(c.name).c_str(), &why);
        EXPECT_EQ(file != nullptr, c.opens);
        if (file != nullptr) {
            EXPECT_EQ(std::fgetc(file), '5');
            std::fclose(file);
        } else {
            EXPECT_STREQ(why, c.why);
        }
    }
    EXPECT_EQ(OpenRegularFile("/dev/zero"), nullptr);
}

TEST_F(FilesTest, ReplaceWritesWholeFileAndLeavesNoTemporary) {
    const std::string target = Path("view.bmp");
    std::ofstream(target) << "old";
    ASSERT_TRUE(ReplaceFile(target.c_str(), "new contents", 12));
    EXPECT_EQ(Contents(target), "new contents");
    EXPECT_FALSE(fs::exists(target + ".new"));
}

TEST_F(FilesTest, FailedReplaceKeepsOldFileAndSaysWhy) {
    // A folder where the target's name is taken by a folder: the rename fails.
    const std::string blocked = Path("blocked");
    fs::create_directories(fs::path(blocked) / "inside");
    std::string why;
    EXPECT_FALSE(ReplaceFile(blocked.c_str(), "x", 1, &why));
    EXPECT_EQ(why.rfind("replacing " + blocked + ": ", 0), 0u) << why;
    EXPECT_TRUE(fs::is_directory(blocked));
    EXPECT_FALSE(fs::exists(blocked + ".new"));

    // A folder that does not exist: the temporary file cannot be made.
    const std::string missingFolder = Path("no/such/folder/level.qlv");
    EXPECT_FALSE(ReplaceFile(missingFolder.c_str(), "x", 1, &why));
    EXPECT_EQ(why, "writing " + missingFolder + ".new: No such file or directory");
}

}  // namespace
