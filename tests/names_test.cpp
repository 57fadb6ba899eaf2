// The name rules alone, without starting the program: how the argument
// becomes the input's name, and the input's name the output's.
#include "names.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace quarnel;

namespace {

struct NameRule {
    std::string argument;
    std::string input;
    std::string output;
};

void PrintTo(const NameRule& r, std::ostream* os)
{
    *os << '"' << (r.argument.size() > 20 ? r.argument.substr(0, 20) + "..." : r.argument) << '"';
}

class NameRules : public ::testing::TestWithParam<NameRule> {};

TEST_P(NameRules, FormInputAndOutput)
{
    const NameRule& r = GetParam();
    EXPECT_EQ(input_name(r.argument), r.input);
    EXPECT_EQ(output_name(r.input), r.output);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, NameRules,
    ::testing::Values(
        // ".SAM" only where the last component has no extension, in any case.
        NameRule{"boom", "boom.SAM", "boom.WAV"},
        NameRule{"boom.sam", "boom.sam", "boom.WAV"},
        NameRule{"boom.SAM", "boom.SAM", "boom.WAV"},
        NameRule{"boom.s", "boom.s", "boom.WAV"},
        NameRule{"boom.", "boom.", "boom.WAV"},
        NameRule{"boom.WAV", "boom.WAV", "boom.WAV"},
        // Only the last dot starts the extension.
        NameRule{"a.b.c", "a.b.c", "a.b.WAV"},
        // A dot before a slash belongs to a folder's name.
        NameRule{"dir.old/boom", "dir.old/boom.SAM", "dir.old/boom.WAV"},
        NameRule{"dir.old\\boom", "dir.old/boom.SAM", "dir.old/boom.WAV"},
        NameRule{"a.b\\c.d\\e", "a.b/c.d/e.SAM", "a.b/c.d/e.WAV"},
        // Every backslash becomes a slash, wherever it stands.
        NameRule{"SND\\BOOM", "SND/BOOM.SAM", "SND/BOOM.WAV"},
        NameRule{"..\\boom", "../boom.SAM", "../boom.WAV"},
        NameRule{"C:\\snd\\boom.sam", "C:/snd/boom.sam", "C:/snd/boom.WAV"},
        NameRule{"\\\\host\\share\\x", "//host/share/x.SAM", "//host/share/x.WAV"},
        NameRule{"/abs/boom", "/abs/boom.SAM", "/abs/boom.WAV"},
        // Nothing, or nothing after the last slash, is a name without an extension.
        NameRule{"", ".SAM", ".WAV"},
        NameRule{"snd/", "snd/.SAM", "snd/.WAV"},
        // A name that starts with a dot is all extension.
        NameRule{".boom", ".boom", ".WAV"},
        // Bytes beyond ASCII pass through untouched.
        NameRule{"\u00e9t\u00e9", "\u00e9t\u00e9.SAM", "\u00e9t\u00e9.WAV"},
        NameRule{std::string(251, 'n'), std::string(251, 'n') + ".SAM", std::string(251, 'n') + ".WAV"}));
// clang-format on

} // namespace
