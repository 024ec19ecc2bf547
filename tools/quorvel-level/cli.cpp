/*
 * Runs the level tool's commands: checking level files, drawing them as text or pictures, making
 * new ones and turning one into a link. RunLevelTool answers general help and the version itself
 * and hands the rest to RunLevelToolCommand, which picks the command's function by name. Each of
 * those sorts its arguments through ParseCommandLine against its own option table and refuses bad
 * usage before it opens a level or makes one. Commands that read a level get it from
 * LoadAsFirstLevel, so what they report or draw rests on the same loading step. Problems travel
 * back as texts, empty for none, and end as one of three exit statuses.
 */
#include "quorvel-level/cli.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/settings.h"
#include "base/version.h"
#include "maze/level_link.h"
#include "quorvel-level/check.h"
#include "quorvel-level/generate.h"
#include "quorvel-level/loaded.h"
#include "quorvel-level/map.h"
#include "quorvel-level/render.h"

namespace {

// These three values are the exit statuses the help texts promise, and scripts can tell them
// apart: 1 means the level itself is at fault, 2 means the command could not do its work at all,
// be it through bad usage or a file that cannot be read or written.
constexpr int STATUS_OK = 0;
constexpr int STATUS_PROBLEM = 1;
constexpr int STATUS_USAGE = 2;
// MAP_HELP promises this size in words, so the two must change together.
constexpr int MAP_CELL_PIXELS = 8;
// The eye points a level can start at (64n - 32 for the n the loader takes);
// the ray caster's arithmetic is safe for these and no others are reachable.
constexpr long long MIN_POSITION = -2147483616LL;
// For n = 33554431 the formula gives 2147483584 - 32 = 2147483552, and for n = -33554431 it gives
// the lower bound. Both fit in 32 bits, which is why Render can narrow a checked position to
// int32_t without loss. Only the range is checked: a position between two cell centres is accepted
// too.
constexpr long long MAX_POSITION = 2147483552LL;

// The help texts are written with fputs and not as a printf format, so a percent sign in them
// would need no doubling. They repeat option names, limits and exit statuses that the code below
// decides, and have to be kept in step with it by hand.
const char* const MAIN_HELP =
    "usage: quorvel-level COMMAND [ARGUMENTS]\n"
    "The level authors' tool of Quorvel! 3D. It reads level files with the game's own\n"
    "loader and draws with the game's own ray caster, so what it shows is what you get.\n"
    "\n"
    "commands:\n"
    "  check FILE...            every problem the game will have with each level\n"
    "  map FILE [--bmp OUT]     the maze as the game holds it after loading, as text\n"
    "  render FILE -o OUT.bmp   one frame of play from the start, as a picture\n"
    "  new W H [-o FILE]        a new solvable level of W x H cells\n"
    "  share FILE [--base URL]  a link that opens the level in the game's browser page\n"
    "\n"
    "'quorvel-level help COMMAND' or 'quorvel-level COMMAND --help' tells more;\n"
    "'quorvel-level --version' names the version.\n";

const char* const CHECK_HELP =
    "usage: quorvel-level check FILE...\n"
    "Reads each level file exactly as the game will and reports every problem as\n"
    "  FILE:LINE:COLUMN: error: ...   or   FILE:LINE:COLUMN: warning: ...\n"
    "then one summary line per file, e.g. \"lvl0.qlv: ok (5 x 5, goal reachable in 4 steps)\".\n"
    "Errors: the game refuses the file (a header that does not give all seven\n"
    "numbers among them), cells of the file are never read, the start or goal is\n"
    "outside the maze or in a wall, the goal cannot be walked to. Everything else\n"
    "(dropped characters, a short or long body, no wall border, an odd start angle,\n"
    "CR LF line ends...) is a warning.\n"
    "The level is checked as the first level of a run: cells it never writes are open\n"
    "floor here, but hold an earlier level's cells in the game.\n"
    "Only regular files are read, and of each at most its first 65536 bytes: the game\n"
    "reads the header and at most 2047 characters after it.\n"
    "Exit status: 0 no errors (warnings allowed), 1 errors, 2 bad usage or a file\n"
    "that cannot be read.\n";

const char* const MAP_HELP =
    "usage: quorvel-level map FILE [--bmp OUT.bmp]\n"
    "Draws the maze as the game holds it after loading FILE (as the first level of a\n"
    "run): every stored row, the file's rows and the three rows below them that play\n"
    "and view also count as inside.\n"
    "  X wall   . open floor   ? never written by this file (in the game: whatever an\n"
    "  earlier level left there)   G goal   > ^ < v / \\ the start, facing its angle\n"
    "  --bmp OUT.bmp   also draw the top view as a picture, 8 pixels a cell: walls in\n"
    "                  the default wall colours (west and east faces in wall 2), floor\n"
    "                  dark grey, rows below the maze dark blue, unwritten cells grey,\n"
    "                  the goal green, the start a yellow dot pointing along its angle\n"
    "Exit status: 0 drawn, 1 the game refuses the file, 2 bad usage or a file that\n"
    "cannot be read or written.\n";

const char* const RENDER_HELP =
    "usage: quorvel-level render FILE -o OUT.bmp [--x X --y Y --angle A] [--stats] [--no-compass]\n"
    "Draws one frame of play, as the game's DrawFrame does, into a 320x240 picture.\n"
    "  -o OUT.bmp     the picture to write (required; written beside it, then renamed)\n"
    "  --x X, --y Y   the eye point in world units (64 a cell; the centre of column n\n"
    "                 is 64n - 32); default the level's start\n"
    "  --angle A      the view angle in degrees (0 east, 90 north); default the start angle\n"
    "  --stats        show the position and angle read-out (A in the game)\n"
    "  --no-compass   hide the compass arrow (B in the game)\n"
    "Walls are drawn in the default colours 108,0,2 and 185,0,3. The font and arrows\n"
    "come from Quorvel/ in the working folder, or else from the game folder beside\n"
    "this program, or else from the installed game's data; without them the frame\n"
    "is drawn without text or arrow.\n"
    "Exit status: 0 drawn, 1 the game refuses the file, 2 bad usage or a file that\n"
    "cannot be read or written.\n";

// The size rules worked through for 15 x 11: the store needs 15 x (11 + 3) = 210 cells of the
// 2048, and 11 rows are within 2 x 15 + 1 = 31. New leaves the judging of these rules to
// NewLevelSizeProblem.
const char* const NEW_HELP =
    "usage: quorvel-level new W H [--seed N] [-o FILE]\n"
    "Writes a new level of W x H cells that check passes without an error or a\n"
    "warning: a wall border, a maze with a few loops, the start and the goal at the\n"
    "two ends of a long walk, the start facing an open cell.\n"
    "  --seed N   the same N gives the same maze (default: from the clock, and told)\n"
    "  -o FILE    write FILE instead of standard output\n"
    "Every file the tool writes is written beside it first and then renamed over it,\n"
    "so a write that fails (a full disk, say) leaves the old file as it was.\n"
    "W x (H + 3) may be at most 2048 (the game's store), H at most 2 x W + 1 (the\n"
    "rows the game reads whole), and the smallest levels are 3 x 4 and 4 x 3.\n"
    "Exit status: 0 written, 2 a size that cannot be made, bad usage or a file that\n"
    "cannot be written.\n";

const char* const SHARE_HELP =
    "usage: quorvel-level share FILE [--base URL]\n"
    "Prints a link that carries the level file, byte for byte: '#level=' and the\n"
    "file compressed with raw DEFLATE, in base64url. Opened on the game's browser\n"
    "page (index.html) it plays the level at once; on the level editor's page\n"
    "(editor.html) it opens the level for editing. The editor's Share gives the\n"
    "same link for the same file.\n"
    "  --base URL   the address of the game's page to put in front, e.g.\n"
    "               https://example.org/quorvel/index.html (without, only the\n"
    "               part from '#level=' on is printed)\n"
    "The file is checked first: a file with errors gives them, as check does, and\n"
    "no link; warnings go to standard error. A link carries at most 65536 bytes.\n"
    "Exit status: 0 printed, 1 errors in the level, 2 bad usage or a file that\n"
    "cannot be read or is too long to share.\n";

// Says on stderr what is wrong and where to read more, then gives STATUS_USAGE so that a caller
// can return the call itself. With command "map" the line starts "quorvel-level map: " and points
// to 'quorvel-level map --help'; with an empty command, for problems found before a command is
// chosen, both parts leave the name out.
int Usage(const std::string& command, const std::string& problem) {
    const std::string help = command.empty() ? "quorvel-level --help" : "quorvel-level " + command + " --help";
    std::fprintf(stderr, "quorvel-level%s%s: %s (see '%s')\n", command.empty() ? "" : " ", command.c_str(),
                 problem.c_str(), help.c_str());
    return STATUS_USAGE;
}

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

// The options a command takes: a switch (no value) or one that takes the
// next argument.
enum class OptionValue { None, FileName, Number, Address };

// One row of a command's option table. ParseCommandLine compares the name with the whole argument,
// dashes included, and reads from the value kind whether to take the next argument and how to word
// the complaint when there is none.
struct OptionSpec {
    const char* name;
    OptionValue value;
};

// An empty table means that check refuses every option but the help ones, which ParseCommandLine
// handles before it looks at a table.
const std::vector<OptionSpec> CHECK_OPTIONS = {};
const std::vector<OptionSpec> MAP_OPTIONS = {{"--bmp", OptionValue::FileName}};
const std::vector<OptionSpec> RENDER_OPTIONS = {{"-o", OptionValue::FileName},   {"--x", OptionValue::Number},
                                                {"--y", OptionValue::Number},    {"--angle", OptionValue::Number},
                                                {"--stats", OptionValue::None},  {"--no-compass", OptionValue::None}};
const std::vector<OptionSpec> SHARE_OPTIONS = {{"--base", OptionValue::Address}};
// An option added to a table is only accepted and stored; the command's function still has to ask
// for it with Has or Value and, for a number, check its range.
const std::vector<OptionSpec> NEW_OPTIONS = {{"--seed", OptionValue::Number}, {"-o", OptionValue::FileName}};

// What ParseCommandLine found, still as text. When help is set the parsing stopped there, so the
// operands and options may be incomplete and should not be used.
struct CommandLine {
    bool help = false;
    std::vector<std::string> operands;           // the arguments that are not options
    std::map<std::string, std::string> options;  // each option given, with its value ("" for a switch)

    bool Has(const char* name) const { return options.count(name) > 0; }
    // Gives an empty text both for an option that was not given and for a switch that was, so only
    // Has can tell whether a switch is on.
    std::string Value(const char* name) const { return Has(name) ? options.at(name) : ""; }
};

// An argument is an option when it starts with '-' and is not a number
// (new takes negative sizes, to say why they cannot be made) or "-".
bool LooksLikeOption(const std::string& arg) {
    // So "-o" and "--bmp" are options, while "-5", "-" and "lvl0.qlv" are operands. The size test
    // comes first because arg[1] is looked at last, and the cast keeps a byte above 127 from
    // reaching isdigit as a negative number, for which its result is undefined.
    return arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1]));
}

// Sorts args into options and operands. Returns the problem with them, or
// an empty text. A help option anywhere asks for the command's help.
std::string ParseCommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& known, CommandLine* line) {
    // Options and operands may come in any order. The first problem ends the loop, so an unknown
    // option that stands before a help option is reported and the help is not shown.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (IsHelp(arg)) {
            line->help = true;
            return "";
        }
        if (!LooksLikeOption(arg)) {
            line->operands.push_back(arg);
            continue;
        }
        // The whole argument has to match, so "--bmp=out.bmp" is an unknown option; the value must
        // be an argument of its own.
        const auto found = std::find_if(known.begin(), known.end(), [&](const OptionSpec& option) { return arg == option.name; });
        if (found == known.end()) return "unknown option '" + arg + "'";
        if (found->value == OptionValue::None) {
            line->options[arg] = "";
            continue;
        }
        const char* needs = found->value == OptionValue::FileName ? " needs a file name"
                            : found->value == OptionValue::Address ? " needs an address"
                                                                    : " needs a whole number";
        // An empty value counts as missing. Past this point a value option in the map is never
        // empty, so the commands need not test for an empty file name.
        if (i + 1 >= args.size() || args[i + 1].empty()) return arg + needs;
        // Stepping i here keeps the value from being read again as an operand or option. It is
        // taken whatever it looks like, which lets "--x -32" through. An option given twice keeps
        // its last value.
        line->options[arg] = args[++i];
    }
    return "";
}

// The one level file of map and render.
std::string OneLevelFile(const CommandLine& line, std::string* file) {
    // Returns the problem in the same way as ParseCommandLine, so callers can chain the two; file
    // is only set when the result is empty.
    if (line.operands.empty()) return "no level file given";
    if (line.operands.size() > 1) return "one level file at a time";
    *file = line.operands[0];
    return "";
}

// Reads the whole text as a decimal number within low..high, both included. On failure value is
// left as it was, so a caller's default survives.
bool ParseInteger(const std::string& text, long long low, long long high, long long* value) {
    // Needed because strtoll on an empty text stops at the terminating zero at once, which the
    // test below would take for a complete number 0.
    if (text.empty()) return false;
    // strtoll sets errno when the number does not fit but does not clear it on success, so an
    // older error would otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    // The end test refuses trailing characters such as in "12px", and also text without digits,
    // where end stays at the start of it.
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    *value = parsed;
    return true;
}

// Whether text is a whole number in decimal, however large.
bool IsWholeNumber(const std::string& text) {
    // Looks at the characters only, so "99999999999999999999" passes here although ParseInteger
    // cannot hold it. New uses that difference to tell a size that is no number from one that is
    // merely too large. A lone sign or an empty text has no digits left and fails.
    const size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (text.size() == sign) return false;
    for (size_t n = sign; n < text.size(); ++n) {
        if (text[n] < '0' || text[n] > '9') return false;
    }
    return true;
}

// The value of a number option given on the command line, within low..high.
std::string NumberOption(const CommandLine& line, const char* name, long long low, long long high, long long* value) {
    // An option that was not given is no problem and leaves value alone, so the caller must ask
    // Has before it uses the number in place of a default.
    if (!line.Has(name) || ParseInteger(line.Value(name), low, high, value)) return "";
    return std::string(name) + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
           ", not '" + line.Value(name) + "'";
}

// Finds the folder through Linux's /proc link to the running program, so it does not depend on the
// working folder or on how the program was called. An empty text means it could not be found out.
std::string ProgramFolder() {
    char path[PATH_MAX];
    // readlink does not write a terminating zero; asking for one byte less than the buffer holds
    // leaves room for the one added below.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    path[length] = '\0';
    std::string folder(path);
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? "" : folder.substr(0, slash);
}

// Where render looks for the game's data after the working folder: the game
// folder this program lies in (the build's), then the data an install put
// beside it (INSTALLED_GAME_FOLDER, from the program's folder).
std::vector<std::string> DataFolders() {
    const std::string program = ProgramFolder();
    if (program.empty()) return {};
    // For a program in /opt/q/bin this gives /opt/q/bin first and then /opt/q/bin/ followed by
    // INSTALLED_GAME_FOLDER. Render adds "/Quorvel" to each only when it names the places in a
    // message.
    return {program, program + "/" + INSTALLED_GAME_FOLDER};
}

// Writes bytes as path (see ReplaceFile: a failed write leaves the old file
// as it was; a device such as /dev/stdout is written into); says why not.
bool WriteOutput(const std::string& command, const std::string& path, const void* bytes, size_t size) {
    std::string why;
    if (ReplaceFile(path.c_str(), bytes, size, &why)) return true;
    std::fprintf(stderr, "quorvel-level %s: %s was not written (%s)\n", command.c_str(), path.c_str(), why.c_str());
    return false;
}

// Saves the picture as a BMP file and frees it.
bool SaveBmp(const std::string& command, SDL_Surface* surface, const std::string& path) {
    // Takes over the surface, so callers can pass the result of a drawing function straight in; a
    // null from a failed drawing is reported here with SDL's own reason.
    if (surface == nullptr) {
        std::fprintf(stderr, "quorvel-level %s: cannot make the picture: %s\n", command.c_str(), SDL_GetError());
        return false;
    }
    // Room for the largest header and palette and four bytes a pixel.
    std::vector<unsigned char> bytes(1024 + static_cast<size_t>(surface->h) * (static_cast<size_t>(surface->w) * 4 + 4));
    // The picture is encoded in memory first, so a failed encoding never touches the output file
    // and WriteOutput gets the finished bytes in one piece. The buffer cannot grow: for 320 x 240
    // it has 1024 + 240 x (320 x 4 + 4) = 309184 bytes.
    SDL_RWops* memory = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    // The last argument 0 tells SDL to leave the stream open, since its position is still needed.
    const bool encoded = memory != nullptr && SDL_SaveBMP_RW(surface, memory, 0) == 0;
    // After the encoding the stream stands behind the last byte written, which makes its position
    // the length of the file. The buffer is larger than that, so its own size must not be used.
    const long size = memory != nullptr ? static_cast<long>(SDL_RWtell(memory)) : 0;
    if (memory != nullptr) SDL_RWclose(memory);
    // Done before the result is looked at, so that the surface is freed on the failing path as
    // well.
    SDL_FreeSurface(surface);
    if (!encoded || size <= 0) {
        std::fprintf(stderr, "quorvel-level %s: cannot make the picture: %s\n", command.c_str(), SDL_GetError());
        return false;
    }
    return WriteOutput(command, path, bytes.data(), static_cast<size_t>(size));
}

// Loads one file for map or render; prints why not and gives the status.
std::unique_ptr<LoadedLevel> LoadOrSay(const std::string& path, int* status) {
    // The status is only written when null is returned; a caller that gets a level keeps the
    // status it had.
    std::string error;
    std::unique_ptr<LoadedLevel> loaded = LoadAsFirstLevel(path, &error);
    if (loaded == nullptr) {
        std::printf("%s: %s\n", path.c_str(), error.c_str());
        *status = STATUS_USAGE;
        return nullptr;
    }
    if (loaded->Refused()) {
        // CheckLevel is run here only to explain the refusal. Its warnings are left out, as map
        // and render have nothing to draw and the errors are the reason.
        for (const Finding& finding : CheckLevel(*loaded).findings) {
            if (finding.severity == Severity::Error) std::printf("%s\n", FormatFinding(*loaded, finding).c_str());
        }
        *status = STATUS_PROBLEM;
        return nullptr;
    }
    return loaded;
}

// Goes on to the next file after one that is unreadable or has errors, so a single run reports on
// all the files named.
int Check(const std::vector<std::string>& args) {
    CommandLine line;
    const std::string problem = ParseCommandLine(args, CHECK_OPTIONS, &line);
    if (!problem.empty()) return Usage("check", problem);
    if (line.help) {
        std::fputs(CHECK_HELP, stdout);
        return STATUS_OK;
    }
    if (line.operands.empty()) return Usage("check", "no level file given");
    bool unreadable = false;
    bool errors = false;
    for (const std::string& file : line.operands) {
        std::string error;
        std::unique_ptr<LoadedLevel> loaded = LoadAsFirstLevel(file, &error);
        if (loaded == nullptr) {
            std::printf("%s: %s\n", file.c_str(), error.c_str());
            unreadable = true;
            continue;
        }
        const CheckResult result = CheckLevel(*loaded);
        for (const Finding& finding : result.findings) std::printf("%s\n", FormatFinding(*loaded, finding).c_str());
        std::printf("%s\n", SummaryLine(*loaded, result).c_str());
        errors = errors || result.ErrorCount() > 0;
    }
    // An unreadable file outweighs errors in a level: with one file missing and another unwinnable
    // the status is 2, not 1. Warnings alone leave it at 0.
    return unreadable ? STATUS_USAGE : errors ? STATUS_PROBLEM : STATUS_OK;
}

int Map(const std::vector<std::string>& args) {
    CommandLine line;
    std::string file;
    std::string problem = ParseCommandLine(args, MAP_OPTIONS, &line);
    // Help is answered before the operands are looked at, since 'map --help' names no level file
    // and would otherwise be refused.
    if (line.help && problem.empty()) {
        std::fputs(MAP_HELP, stdout);
        return STATUS_OK;
    }
    if (problem.empty()) problem = OneLevelFile(line, &file);
    if (!problem.empty()) return Usage("map", problem);
    int status = STATUS_OK;
    std::unique_ptr<LoadedLevel> loaded = LoadOrSay(file, &status);
    if (loaded == nullptr) return status;
    // The text goes out before the picture is tried, so a picture that cannot be written still
    // leaves the map on standard output, with status 2.
    std::fputs(MapText(*loaded).c_str(), stdout);
    if (line.Has("--bmp")) {
        if (!SaveBmp("map", MapPicture(*loaded, MAP_CELL_PIXELS, DEFAULT_WALL_COLOURS), line.Value("--bmp"))) {
            return STATUS_USAGE;
        }
    }
    return STATUS_OK;
}

int Render(const std::vector<std::string>& args) {
    CommandLine line;
    std::string file;
    long long x = 0, y = 0, angle = 0;
    // Each step below runs only while problem is empty, so the user is told about the first thing
    // wrong, and the level is not loaded until the arguments have passed.
    std::string problem = ParseCommandLine(args, RENDER_OPTIONS, &line);
    if (line.help && problem.empty()) {
        std::fputs(RENDER_HELP, stdout);
        return STATUS_OK;
    }
    if (problem.empty()) problem = OneLevelFile(line, &file);
    if (problem.empty() && !line.Has("-o")) problem = "no picture to write: give -o OUT.bmp";
    if (problem.empty()) problem = NumberOption(line, "--x", MIN_POSITION, MAX_POSITION, &x);
    if (problem.empty()) problem = NumberOption(line, "--y", MIN_POSITION, MAX_POSITION, &y);
    // Any 32-bit angle is let through, also a negative one or one beyond a full turn; it is not
    // brought into 0..359 here.
    if (problem.empty()) problem = NumberOption(line, "--angle", INT32_MIN, INT32_MAX, &angle);
    if (!problem.empty()) return Usage("render", problem);
    int status = STATUS_OK;
    std::unique_ptr<LoadedLevel> loaded = LoadOrSay(file, &status);
    if (loaded == nullptr) return status;

    // Starts from the level's own view and replaces only what was given, each value by itself:
    // with --x alone, the row and the angle stay those of the start.
    RenderView view = StartView(*loaded);
    if (line.Has("--x")) view.x = static_cast<int32_t>(x);
    if (line.Has("--y")) view.y = static_cast<int32_t>(y);
    if (line.Has("--angle")) view.angle = static_cast<int32_t>(angle);
    view.stats = line.Has("--stats");
    view.compass = !line.Has("--no-compass");

    const std::vector<std::string> folders = DataFolders();
    const HudAssets assets = LoadHudAssets(folders);
    // Only for the message below; the working folder comes first in it because the help names it
    // as the first place searched.
    std::string searched = "./Quorvel";
    for (const std::string& folder : folders) searched += " or " + folder + "/Quorvel";
    // Missing data matters only if the frame would show it: the font when --stats is on, the
    // arrows unless --no-compass is given. An empty folder name is taken as nothing found, a
    // filled one without the asset as found but refused, which gets its own message further down.
    // Neither case stops the drawing or changes the exit status.
    const bool noText = view.stats && !assets.font && assets.fontFolder.empty();
    const bool noArrow = view.compass && !assets.arrows && assets.arrowFolder.empty();
    if (noText || noArrow) {
        std::printf("render: no %s in %s, so the frame is drawn without %s\n",
                    noText && noArrow ? "font or arrow pictures" : noText ? "font (arial.ttf)" : "arrow pictures",
                    searched.c_str(),
                    noText && noArrow ? "text or compass arrow" : noText ? "text" : "compass arrow");
    }
    // Files that are there but were refused have been named above, each with its reason.
    if (view.stats && !assets.font && !assets.fontFolder.empty()) {
        std::printf("render: the font in %s/Quorvel was refused, so the frame is drawn without text\n",
                    assets.fontFolder.c_str());
    }
    if (view.compass && !assets.arrows && !assets.arrowFolder.empty()) {
        std::printf("render: arrow pictures in %s/Quorvel were refused; a refused one is not drawn\n",
                    assets.arrowFolder.c_str());
    }
    // The result is kept instead of returned at once so that FreeHudAssets runs whether or not the
    // picture was written.
    const bool saved = SaveBmp("render", RenderFrame(*loaded, view, DEFAULT_WALL_COLOURS), line.Value("-o"));
    FreeHudAssets();
    return saved ? STATUS_OK : STATUS_USAGE;
}

int New(const std::vector<std::string>& args) {
    CommandLine line;
    long long seed = 0;
    std::string problem = ParseCommandLine(args, NEW_OPTIONS, &line);
    if (line.help && problem.empty()) {
        std::fputs(NEW_HELP, stdout);
        return STATUS_OK;
    }
    // The seed is read as a signed number but has to be 0 or more, so turning it into uint64_t for
    // NewLevel does not change it.
    if (problem.empty() && line.Has("--seed") && !ParseInteger(line.Value("--seed"), 0, LLONG_MAX, &seed)) {
        problem = "--seed needs a whole number 0 or more";
    }
    // Has to come before the operands are read by index: the next test relies on problem being set
    // when there are not exactly two.
    if (problem.empty() && line.operands.size() != 2) problem = "give the width and the height, e.g. 'new 15 11'";
    long long width = 0, height = 0;
    if (problem.empty() && (!IsWholeNumber(line.operands[0]) || !IsWholeNumber(line.operands[1]))) {
        problem = "the width and the height must be whole numbers, not '" + line.operands[0] + "' and '" +
                  line.operands[1] + "'";
    }
    if (!problem.empty()) return Usage("new", problem);
    // Only numbers too large for 32 bits end here; smaller ones, negative sizes included, go on to
    // NewLevelSizeProblem for a more exact reason. The 43 in the message follows from the three
    // extra rows: 43 x 46 is 1978 cells, while 44 x 47 is 2068, more than the 2048 the help names.
    if (!ParseInteger(line.operands[0], INT32_MIN, INT32_MAX, &width) ||
        !ParseInteger(line.operands[1], INT32_MIN, INT32_MAX, &height)) {
        std::fprintf(stderr, "quorvel-level new: %s x %s does not fit: a level holds at most %d cells "
                     "(the largest square level is 43 x 43)\n", line.operands[0].c_str(), line.operands[1].c_str(),
                     static_cast<int>(MAX_CELLS));
        return STATUS_USAGE;
    }
    const std::string sizeProblem = NewLevelSizeProblem(width, height);
    if (!sizeProblem.empty()) {
        std::fprintf(stderr, "quorvel-level new: %s\n", sizeProblem.c_str());
        return STATUS_USAGE;
    }
    if (!line.Has("--seed")) {
        // The clock counts whole seconds, so two runs within the same second get the same seed. It
        // is told on stderr because standard output may be carrying the level itself.
        seed = static_cast<long long>(std::time(nullptr));
        std::fprintf(stderr, "quorvel-level new: seed %lld (give --seed %lld to make this maze again)\n", seed, seed);
    }
    const std::string text = NewLevel(static_cast<int32_t>(width), static_cast<int32_t>(height), static_cast<uint64_t>(seed));
    if (!line.Has("-o")) {
        std::fputs(text.c_str(), stdout);
        return STATUS_OK;
    }
    return WriteOutput("new", line.Value("-o"), text.data(), text.size()) ? STATUS_OK : STATUS_USAGE;
}

// Keeps standard output for the link: warnings go to stderr, so a script can take the output as it
// is. When there are errors the findings take the link's place there and the status is 1.
int Share(const std::vector<std::string>& args) {
    CommandLine line;
    std::string file;
    std::string problem = ParseCommandLine(args, SHARE_OPTIONS, &line);
    if (line.help && problem.empty()) {
        std::fputs(SHARE_HELP, stdout);
        return STATUS_OK;
    }
    if (problem.empty()) problem = OneLevelFile(line, &file);
    // Empty when --base was not given, and then the link is printed from its '#' part on.
    const std::string base = line.Value("--base");
    // The link brings its own '#level=' part, and an address can have only one part after a '#'.
    if (problem.empty() && base.find('#') != std::string::npos) {
        problem = "--base is the page's address without a '#' part, not '" + base + "'";
    }
    if (!problem.empty()) return Usage("share", problem);
    std::string error;
    std::unique_ptr<LoadedLevel> loaded = LoadAsFirstLevel(file, &error);
    if (loaded == nullptr) {
        std::printf("%s: %s\n", file.c_str(), error.c_str());
        return STATUS_USAGE;
    }
    // Tested before the check because only the first part of such a file was read; a link made
    // from it would carry a different level than the file holds.
    if (loaded->cutShort) {
        std::printf("%s: cannot be shared: a link carries at most %zu bytes, and the file is longer\n", file.c_str(),
                    MAX_LEVEL_FILE_BYTES);
        return STATUS_USAGE;
    }
    const CheckResult result = CheckLevel(*loaded);
    if (result.ErrorCount() > 0) {
        for (const Finding& finding : result.findings) std::printf("%s\n", FormatFinding(*loaded, finding).c_str());
        std::printf("%s\n", SummaryLine(*loaded, result).c_str());
        return STATUS_PROBLEM;
    }
    for (const Finding& finding : result.findings) std::fprintf(stderr, "%s\n", FormatFinding(*loaded, finding).c_str());
    std::printf("%s%s\n", base.c_str(), LevelLink(loaded->text).c_str());
    return STATUS_OK;
}

}  // namespace

// The entry point for a whole command line, program name included. It deals with what belongs to
// no single command and returns the exit status instead of ending the process.
int RunLevelTool(int argc, char** argv) {
    // Past a file size limit (ulimit -f) a write fails with "File too large"
    // instead of killing the tool before it can clean up and say so.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc < 2) return Usage("", "no command given");
    const std::string command = argv[1];
    // With only a command given, argc is 2 and the range is empty, so the commands can be called
    // without a special case.
    std::vector<std::string> args(argv + 2, argv + argc);
    if (IsHelp(command)) {
        std::fputs(MAIN_HELP, stdout);
        return STATUS_OK;
    }
    if (command == "--version") {
        std::printf("quorvel-level (Quorvel! 3D) %s\n", GAME_VERSION);
        return STATUS_OK;
    }
    if (command == "help") {
        if (args.empty()) {
            std::fputs(MAIN_HELP, stdout);
            return STATUS_OK;
        }
        const std::string topic = args[0];
        // The topic is checked here first, so that only a real command is sent on with '--help'.
        // This list and the one in RunLevelToolCommand must both grow when a command is added.
        if (topic != "check" && topic != "map" && topic != "render" && topic != "new" && topic != "share") {
            return Usage("", "no command '" + topic + "'");
        }
        return RunLevelToolCommand(topic, {"--help"});
    }
    return RunLevelToolCommand(command, args);
}

// Also the way 'help COMMAND' gets its text: it comes in here with '--help' as the only argument,
// so both spellings print the same.
int RunLevelToolCommand(const std::string& command, const std::vector<std::string>& args) {
    int status;
    if (command == "check") status = Check(args);
    else if (command == "map") status = Map(args);
    else if (command == "render") status = Render(args);
    else if (command == "new") status = New(args);
    else if (command == "share") status = Share(args);
    else status = Usage("", "no command '" + command + "'");
    // The commands print through stdio's buffer; flushing it here puts their output out before the
    // caller goes on, even if the process does not end next.
    std::fflush(stdout);
    return status;
}
