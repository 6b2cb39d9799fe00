// The console program's reading of its arguments: whatever the words, no
// exception escapes, the result is one the program knows, and the same
// words always give the same result. The input is the words, each ended by
// a NUL (at most 12 words of at most 64 bytes).
#include "CommandLine.h"
#include "ExitCodes.h"
#include "FuzzInput.h"
#include <cstdio>
#include <exception>
#include <vector>

namespace {

const size_t MOST_WORDS = 12;
const size_t LONGEST_WORD = 64;

struct Parsed {
    int result;
    Options options;
    bool operator==(const Parsed& other) const
    {
        return result == other.result && options.command == other.options.command &&
               options.json == other.options.json && options.adapterGiven == other.options.adapterGiven &&
               options.adapter == other.options.adapter;
    }
};

Parsed Parse(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    Parsed parsed = { 0, {} };
    try {
        parsed.result = ParseCommandLine(static_cast<int>(words.size()), argv.data(), parsed.options);
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, "the exception \"%s\" escaped", e.what());
    } catch (...) {
        FUZZ_CHECK(false, "an exception escaped");
    }
    return parsed;
}

} // namespace

// The usage and the complaints go nowhere; libFuzzer and the sanitizers
// keep the standard error they started with.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FILE* nowhere = fopen("/dev/null", "w");
    if (nowhere) {
        stdout = nowhere;
        stderr = nowhere;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> words = { PROGRAM_NAME };
    std::string word;
    for (size_t i = 0; i < size && words.size() <= MOST_WORDS; ++i) {
        if (data[i] == '\0') {
            words.push_back(word);
            word.clear();
        } else if (word.size() < LONGEST_WORD) {
            word += static_cast<char>(data[i]);
        }
    }
    if (!word.empty() && words.size() <= MOST_WORDS)
        words.push_back(word);

    Parsed first = Parse(words);
    FUZZ_CHECK(first.result == -1 || first.result == EXIT_CODE_PASSED || first.result == EXIT_CODE_BAD_ARGUMENTS,
               "the result %d is no exit code of the program's", first.result);
    if (first.result == -1)
        FUZZ_CHECK(!first.options.adapterGiven || !first.options.adapter.empty(), "an empty --adapter was taken");
    FUZZ_CHECK(Parse(words) == first, "the same words gave another result");
    return 0;
}
