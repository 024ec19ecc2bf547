// Fuzz target: level links, which come from anywhere. The bytes are inflated
// as a raw DEFLATE stream and read as a link's text: neither may go wrong or
// give more than a level file's bound. Then they are made into a link and
// read back, which must give them byte for byte.
#include <cstdint>
#include <string>

#include "base/deflate.h"
#include "fuzz/fuzz_setup.h"
#include "maze/level_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string bytes;
    const std::string problem = RawInflate(input, MAX_LEVEL_FILE_BYTES, &bytes);
    if (bytes.size() > MAX_LEVEL_FILE_BYTES) FuzzFinding("the inflated stream is over the bound");
    if (!problem.empty() && !bytes.empty()) FuzzFinding("a refused stream left bytes");
    if (!ReadLevelLink(LEVEL_LINK_MARK + input, &bytes).empty() && !bytes.empty()) FuzzFinding("a refused link left bytes");
    if (bytes.size() > MAX_LEVEL_FILE_BYTES) FuzzFinding("the link's level is over the bound");
    if (size > MAX_LEVEL_FILE_BYTES) return 0;
    if (RawInflate(RawDeflate(input), MAX_LEVEL_FILE_BYTES, &bytes) != "" || bytes != input) {
        FuzzFinding("the compressed bytes do not inflate to themselves");
    }
    if (ReadLevelLink(LevelLink(input), &bytes) != "" || bytes != input) FuzzFinding("a link does not give its bytes back");
    return 0;
}
