// Opening only regular files, and replacing a file only once its new contents
// are written.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/files.h"
#include "quorvel-level/cli.h"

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

// Every name in the folder, so that a test sees any file left behind.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FilesTest, ReplaceWritesWholeFileKeepsItsModeAndLeavesNoTemporary) {
    const std::string target = Path("view.bmp");
    std::ofstream(target) << "old";
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(ReplaceFile(target.c_str(), "new contents", 12));
    EXPECT_EQ(Contents(target), "new contents");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"view.bmp"});

    // A new file gets what the umask leaves of rw for everyone, and always
    // rw for its owner, so that the next save can replace it.
    const mode_t mask = umask(027);
    ASSERT_TRUE(ReplaceFile(Path("fresh.qlv").c_str(), "x", 1));
    umask(0777);
    ASSERT_TRUE(ReplaceFile(Path("private.qlv").c_str(), "x", 1));
    ASSERT_TRUE(ReplaceFile(Path("private.qlv").c_str(), "y", 1));
    umask(mask);
    ASSERT_EQ(stat(Path("fresh.qlv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(Path("private.qlv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(Contents(Path("private.qlv")), "y");
}

// Links planted where a temporary might go, and a player's own file of the
// old temporary name, are never written through, replaced or removed.
TEST_F(FilesTest, PlantedLinksAndOthersFilesBesideTheTargetAreNeverTouched) {
    const std::string victim = Path("victim.txt");
    std::ofstream(victim) << "precious";
    std::ofstream(Path("out.qlv.new")) << "the player's own";
    fs::create_symlink(victim, Path(".out.qlv.new-AAAAAA"));
    fs::create_symlink(victim, Path(".out.qlv.new-"));
    const std::vector<std::string> before = Names(dir);
    for (int round = 0; round < 50; ++round) ASSERT_TRUE(ReplaceFile(Path("out.qlv").c_str(), "level", 5));
    EXPECT_EQ(Contents(victim), "precious");
    EXPECT_EQ(Contents(Path("out.qlv.new")), "the player's own");
    EXPECT_TRUE(fs::is_symlink(Path(".out.qlv.new-AAAAAA")));
    EXPECT_FALSE(fs::is_symlink(Path("out.qlv")));
    EXPECT_EQ(Contents(Path("out.qlv")), "level");
    std::vector<std::string> after = before;
    after.push_back("out.qlv");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(Names(dir), after);
}

// A temporary left by a run killed while writing is removed by the next
// save, unless a run still holds it or it changed in the last seconds.
TEST_F(FilesTest, StaleTemporariesAreRemovedOnlyWhenNoRunWritesThem) {
    const std::string stale = Path(".settings.set.new-Ab12Cd");
    const std::string fresh = Path(".settings.set.new-Ef34Gh");
    const std::string held = Path(".settings.set.new-Ij56Kl");
    const std::string other = Path(".level.qlv.new-Mn78Op");  // another file's
    for (const std::string& path : {stale, fresh, held, other}) std::ofstream(path) << "part of a save";
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string& path : {stale, held, other}) fs::last_write_time(path, hourAgo);
    const int lock = open(held.c_str(), O_RDONLY);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);

    ASSERT_TRUE(ReplaceFile(Path("settings.set").c_str(), "1\n", 2));
    close(lock);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(IsTemporaryName(".settings.set.new-Ab12Cd", "settings.set"));
    EXPECT_FALSE(IsTemporaryName("settings.set.new", "settings.set"));
    EXPECT_FALSE(IsTemporaryName(".settings.set.new-Ab12C", "settings.set"));
}

// Thousands of stale temporaries (as a shared folder may hold, planted or
// left by killed runs) cost a save only a few looks: one save removes some,
// not all, and each later save a few more.
TEST_F(FilesTest, StaleTemporariesAreLookedForAFewAtATime) {
    constexpr int PLANTED = 5000;
    const timeval hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    for (int k = 0; k < PLANTED; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, ".out.qlv.new-%06d", k);
        const int fd = open(Path(name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(futimes(fd, hourAgo), 0);
        close(fd);
    }
    const auto left = [&] { return static_cast<int>(Names(dir).size()) - (fs::exists(Path("out.qlv")) ? 1 : 0); };
    ASSERT_TRUE(ReplaceFile(Path("out.qlv").c_str(), "level", 5));
    const int afterOne = left();
    EXPECT_LT(afterOne, PLANTED);             // still looked for
    EXPECT_GT(afterOne, PLANTED - 100);       // but only a few
    for (int save = 0; save < 3; ++save) ASSERT_TRUE(ReplaceFile(Path("out.qlv").c_str(), "level", 5));
    EXPECT_LT(left(), afterOne);
    EXPECT_EQ(Contents(Path("out.qlv")), "level");
}

// What stands at the name decides: a device or a FIFO is written into, a
// folder, a socket or a read-only file is refused, and a link is never
// replaced by a file when it leads to a device.
TEST_F(FilesTest, DevicesAreWrittenIntoAndOtherKindsRefused) {
    std::ofstream(Path("readonly.qlv")) << "keep";
    ASSERT_EQ(chmod(Path("readonly.qlv").c_str(), 0444), 0);
    fs::create_directory(Path("folder.qlv"));
    fs::create_symlink("/dev/full", Path("full"));
    fs::create_symlink("/dev/null", Path("null"));
    ASSERT_EQ(mkfifo(Path("unread").c_str(), 0644), 0);
    struct Case {
        std::string path;
        bool written;
        std::string why;
    };
    const Case cases[] = {
        {"/dev/null", true, ""},
        {Path("null"), true, ""},
        {"/dev/full", false, "writing /dev/full: No space left on device"},
        {Path("full"), false, "writing " + Path("full") + ": No space left on device"},
        {Path("unread"), false, "writing " + Path("unread") + ": no program is reading from it"},
        {Path("folder.qlv"), false, "writing " + Path("folder.qlv") + ": Is a directory"},
        {Path("readonly.qlv"), false, "writing " + Path("readonly.qlv") + ": the file is read-only"},
        {Path("no/such/folder/level.qlv"), false, "creating a file in " + Path("no/such/folder") + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        EXPECT_EQ(ReplaceFile(c.path.c_str(), "level\n", 6, &why), c.written);
        EXPECT_EQ(why, c.why);
    }
    EXPECT_TRUE(fs::is_symlink(Path("full")));
    EXPECT_TRUE(fs::is_symlink(Path("null")));
    EXPECT_TRUE(fs::is_fifo(Path("unread")));
    EXPECT_EQ(Contents(Path("readonly.qlv")), "keep");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"folder.qlv", "full", "null", "readonly.qlv", "unread"}));

    // A FIFO that is read gets the bytes.
    const std::string fifo = Path("read");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(ReplaceFile(fifo.c_str(), "through", 7));
    char got[8] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 7);
    EXPECT_STREQ(got, "through");
    close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// Someone who writes a file: the test itself, or (when the test runs as
// root) an unprivileged user, a spare uid that no account has.
struct Writer {
    const char* name;
    uid_t uid;
    gid_t gid;
};

// A uid (and gid of the same number) that no account and no group has.
uid_t SpareId(uid_t from) {
    for (uid_t id = from; id < from + 1000; ++id) {
        if (getpwuid(id) == nullptr && getgrgid(id) == nullptr) return id;
    }
    return 0;
}

// Runs the level tool (all its main does: RunLevelTool on its command line)
// in a process of the writer's, with the usual umask of 022, to write a new
// 9 x 9 maze as path; its exit status, or -1 when it could not become the
// writer.
int ToolWrites(const Writer& writer, const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        if (writer.uid != geteuid() &&
            (setgroups(0, nullptr) != 0 || setresgid(writer.gid, writer.gid, writer.gid) != 0 ||
             setresuid(writer.uid, writer.uid, writer.uid) != 0)) {
            _exit(125);
        }
        umask(022);
        std::vector<std::string> words = {"quorvel-level", "new", "9", "9", "--seed", "1", "-o", path};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        _exit(RunLevelTool(static_cast<int>(words.size()), argv.data()));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -2;
    return WEXITSTATUS(status) == 125 ? -1 : WEXITSTATUS(status);
}

// What a file is: its kind, mode bits (all twelve), owner, group and bytes.
struct FileState {
    bool link = false;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string bytes;
    bool operator==(const FileState& other) const {
        return link == other.link && mode == other.mode && uid == other.uid && gid == other.gid &&
               bytes == other.bytes;
    }
};

std::ostream& operator<<(std::ostream& out, const FileState& state) {
    return out << (state.link ? "link " : "") << std::oct << state.mode << std::dec << " " << state.uid << ":"
               << state.gid << " " << state.bytes.size() << " bytes";
}

FileState StateOf(const std::string& path) {
    FileState state;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return state;
    state.link = S_ISLNK(info.st_mode);
    if (stat(path.c_str(), &info) != 0) return state;
    state.mode = info.st_mode & 07777;
    state.uid = info.st_uid;
    state.gid = info.st_gid;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    state.bytes = text.str();
    return state;
}

// A file made for a case, given to its owner.
bool MakeFile(const std::string& path, const std::string& bytes, mode_t mode, uid_t uid, gid_t gid) {
    std::ofstream(path) << bytes;
    return chown(path.c_str(), uid, gid) == 0 && chmod(path.c_str(), mode) == 0;
}

// A setuid-root program of the system, for a test that is not root and so
// cannot make one of another owner; empty when there is none.
std::string SystemSetuidProgram() {
    for (const char* path : {"/usr/bin/passwd", "/usr/bin/su", "/bin/su", "/usr/bin/mount", "/bin/mount"}) {
        struct stat info {};
        if (stat(path, &info) == 0 && (info.st_mode & S_ISUID) != 0 && info.st_uid != geteuid()) return path;
    }
    return "";
}

// Writing over a link gives a plain new file of the writer's, with the mode
// new files get, and leaves what the link led to as it was (its bytes, mode
// and owner); a file the writer owns keeps its rwx bits but loses setuid,
// setgid and sticky. Played with the level tool as root, in a folder
// of another user who planted the links, and as an unprivileged user.
TEST_F(FilesTest, WritingOverLinksAndSetuidFilesTakesNoOnesRights) {
    const bool root = geteuid() == 0;
    std::vector<Writer> writers = {{root ? "root" : "the user running the test", geteuid(), getegid()}};
    const uid_t other = root ? SpareId(61000) : 0;  // the user who plants links
    const uid_t user = root ? SpareId(other + 1) : 0;
    if (root) writers.push_back({"an unprivileged user", user, user});
    ASSERT_TRUE(!root || (other != 0 && user != 0));

    // Another user's folder, holding their setuid program and a level anyone may write.
    const std::string othersFolder = Path("other");
    const std::string othersProgram = othersFolder + "/program";
    const std::string othersLevel = othersFolder + "/level.qlv";
    const std::string rootProgram = Path("root-program");  // a setuid-root program
    if (root) {
        fs::create_directory(othersFolder);
        if (chown(othersFolder.c_str(), other, other) != 0) GTEST_SKIP() << "root here cannot give files away";
        ASSERT_TRUE(MakeFile(othersProgram, "#!/bin/sh\necho other\n", 06755, other, other));
        ASSERT_TRUE(MakeFile(othersLevel, "someone else's level\n", 0666, other, other));
        ASSERT_TRUE(MakeFile(rootProgram, "#!/bin/sh\necho root\n", 04755, 0, 0));
    }

    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        const bool asRoot = writer.uid == 0;
        // Root writes in the folder of the user who planted the links; a
        // user in a folder of their own.
        const std::string folder = Path(writer.uid == geteuid() ? "mine" : "user's");
        fs::create_directory(folder);
        const uid_t folderOwner = asRoot ? other : writer.uid;
        ASSERT_EQ(chown(folder.c_str(), folderOwner, asRoot ? other : writer.gid), 0);
        const std::string ownProgram = folder + "/own-program";
        ASSERT_TRUE(MakeFile(ownProgram, "#!/bin/sh\necho mine\n", 04755, writer.uid, writer.gid));

        // What a new file of the writer's is: the tool's maze, mode 0644.
        const int written = ToolWrites(writer, folder + "/fresh.qlv");
        ASSERT_NE(written, -1) << "could not become uid " << writer.uid;
        ASSERT_EQ(written, 0);
        const FileState fresh = StateOf(folder + "/fresh.qlv");
        ASSERT_EQ(fresh.mode, 0644u);
        ASSERT_EQ(fresh.uid, writer.uid);
        ASSERT_EQ(fresh.gid, writer.gid);
        ASSERT_FALSE(fresh.bytes.empty());
        FileState ownSetuid = fresh;
        ownSetuid.mode = 0755;

        struct Case {
            const char* name;
            bool link;           // a link planted at the name, else a file of the writer's
            std::string linkTo;  // what the link leads to
            FileState expected;
        };
        const Case cases[] = {
            {"a link to a setuid program of another owner", true,
             root ? (asRoot ? othersProgram : rootProgram) : SystemSetuidProgram(), fresh},
            {"a link to a setuid program of one's own", true, ownProgram, fresh},
            {"a setuid file of one's own", false, "", ownSetuid},
            {"a link into another user's folder", true, root ? othersLevel : "/etc/passwd", fresh},
        };
        int number = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string path = folder + "/out" + std::to_string(++number) + ".qlv";
            if (!c.link) {
                ASSERT_TRUE(MakeFile(path, "an old level\n", 07755, writer.uid, writer.gid));
                ASSERT_NE(StateOf(path).mode & S_ISUID, 0u);
            } else if (c.linkTo.empty() || !fs::exists(c.linkTo)) {
                std::cout << "[ NOTE ] " << c.name << ": this system has none to link to\n";
                continue;
            } else {
                fs::create_symlink(c.linkTo, path);
                if (asRoot) {
                    ASSERT_EQ(lchown(path.c_str(), other, other), 0);  // planted by the other user
                }
            }
            const FileState targetBefore = c.link ? StateOf(c.linkTo) : FileState{};
            EXPECT_EQ(ToolWrites(writer, path), 0);
            EXPECT_EQ(StateOf(path), c.expected);
            if (c.link) {
                EXPECT_EQ(StateOf(c.linkTo), targetBefore) << c.linkTo;
            }
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().filename().string().rfind(".", 0), std::string::npos) << entry.path();
        }
    }
}

TEST_F(FilesTest, FailedReplaceKeepsOldFileAndSaysWhy) {
    // A file size limit the new contents pass: the write fails midway.
    const std::string target = Path("level.qlv");
    std::ofstream(target) << "old";
    const sighandler_t oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    rlimit limit = unlimited;
    limit.rlim_cur = 4;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string why;
    const bool replaced = ReplaceFile(target.c_str(), "longer than four", 16, &why);
    setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(why, "writing " + target + ": File too large");
    EXPECT_EQ(Contents(target), "old");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"level.qlv"});
}

TEST_F(FilesTest, SaveNewFileNeverWritesOverAName) {
    fs::create_symlink(Path("nowhere"), Path("shot-1.bmp"));
    std::ofstream(Path("shot-2.bmp")) << "mine";
    for (const char* name : {"shot-1.bmp", "shot-2.bmp"}) {
        SCOPED_TRACE(name);
        std::string why;
        bool taken = false;
        EXPECT_FALSE(SaveNewFile(Path(name).c_str(), "picture", 7, &why, &taken));
        EXPECT_TRUE(taken);
    }
    EXPECT_TRUE(fs::is_symlink(Path("shot-1.bmp")));
    EXPECT_FALSE(fs::exists(Path("nowhere")));
    EXPECT_EQ(Contents(Path("shot-2.bmp")), "mine");
    std::string why;
    bool taken = true;
    ASSERT_TRUE(SaveNewFile(Path("shot-3.bmp").c_str(), "picture", 7, &why, &taken)) << why;
    EXPECT_FALSE(taken);
    EXPECT_EQ(Contents(Path("shot-3.bmp")), "picture");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"shot-1.bmp", "shot-2.bmp", "shot-3.bmp"}));
}

}  // namespace
