// The end-to-end cases of names: how the argument becomes the input's and
// the output's name, and which files on disk they find.
#include "cli.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using namespace quarnel::testing;

namespace {

// How the argument becomes the name read and the name written.
struct NameCase {
    std::vector<std::string> args;
    std::string input;   // relative to the test folder
    std::string output;  // relative to the test folder
    std::string printed; // the output as the program names it
    std::string cwd{};
    Needs needs = Needs::nothing;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    for (const std::string& a : c.args)
        *os << '"' << (a.size() > 20 ? a.substr(0, 20) + "..." : a) << "\" ";
}

class Names : public Cli, public ::testing::WithParamInterface<NameCase> {};

TEST_P(Names, FormInputAndOutput)
{
    const NameCase& c = GetParam();
    if (const std::string why = missing(c.needs, work()); !why.empty())
        GTEST_SKIP() << why;
    put(c.input, tiny);
    fs::create_directories(work() / c.cwd);
    const Result r = run(c.args, c.cwd);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, summary(c.printed));
    EXPECT_EQ(r.err, "");
    Tree expected = with_folders({{c.input, tiny}, {c.output, tiny_wav}});
    if (!c.cwd.empty())
        expected[c.cwd] = "<dir>";
    EXPECT_EQ(tree(), expected);
}

const std::string name251(251, 'n');

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cli, Names,
    ::testing::Values(NameCase{{"boom"}, "boom.SAM", "boom.WAV", "boom.WAV"},
                      NameCase{{"boom.sam"}, "boom.sam", "boom.WAV", "boom.WAV"},
                      NameCase{{"SND\\BOOM"}, "SND/BOOM.SAM", "SND/BOOM.WAV", "SND/BOOM.WAV"},
                      NameCase{{"boom."}, "boom.", "boom.WAV", "boom.WAV", "", Needs::devices_and_links},
                      NameCase{{"boom.s"}, "boom.s", "boom.WAV", "boom.WAV"},
                      NameCase{{"a.b.c"}, "a.b.c", "a.b.WAV", "a.b.WAV"},
                      NameCase{{"dir.old\\boom"}, "dir.old/boom.SAM", "dir.old/boom.WAV", "dir.old/boom.WAV"},
                      NameCase{{"..\\boom"}, "boom.SAM", "boom.WAV", "../boom.WAV", "sub"},
                      NameCase{{""}, ".SAM", ".WAV", ".WAV"},
                      NameCase{{name251}, name251 + ".SAM", name251 + ".WAV", name251 + ".WAV"},
                      NameCase{{"boom", "other", ""}, "boom.SAM", "boom.WAV", "boom.WAV"},
                      // Named as it is on disk: the output is the name formed.
                      NameCase{{"boom.wav"}, "boom.wav", "boom.WAV", "boom.WAV", "", Needs::case_sensitive_names},
                      // Found whatever the case of the names on disk; a new
                      // output goes into the folder that was found.
                      NameCase{{"boom"}, "boom.sam", "boom.WAV", "boom.WAV"},
                      NameCase{{"boom"}, "BOOM.SAM", "boom.WAV", "boom.WAV"},
                      NameCase{{"azAZ"}, "AZaz.sam", "azAZ.WAV", "azAZ.WAV"}, // the ends of the alphabet
                      NameCase{{"Snd\\Boom"}, "snd/BOOM.sam", "snd/Boom.WAV", "Snd/Boom.WAV"},
                      NameCase{{"..\\boom"}, "boom.sam", "boom.WAV", "../boom.WAV", "sub"}));
// clang-format on

// An existing output, under the formed name or in another case, is emptied
// and rewritten in place.
TEST_F(Cli, ExistingOutputIsRewritten)
{
    struct Case {
        std::string input, existing, argument, printed;
    };
    for (const Case& c : {Case{"boom.SAM", "boom.WAV", "boom", "boom.WAV"},
                          Case{"snd/boom.sam", "snd/Boom.Wav", "SND\\BOOM.SAM", "SND/BOOM.WAV"}}) {
        put(c.input, tiny);
        put(c.existing, std::string(100000, 'x'));
        const Result r = run({c.argument});
        EXPECT_EQ(r.status, 0) << c.argument;
        EXPECT_EQ(r.out, summary(c.printed));
        EXPECT_EQ(tree(), with_folders({{c.input, tiny}, {c.existing, tiny_wav}}));
        fs::remove_all(work()); // a fresh folder for the next case
        fs::create_directory(work());
    }
}

TEST_F(Cli, ExactNamesWinOverOthersInAnotherCase)
{
    if (const std::string why = missing(Needs::case_sensitive_names, work()); !why.empty())
        GTEST_SKIP() << why;
    const std::string other = text(sample_file(16, 400, 5, {1, 2, 3, 4, 5}));
    put("boom.SAM", tiny);
    put("boom.sam", other);
    put("boom.WAV", "old");
    put("boom.wav", "older");
    EXPECT_EQ(run({"boom"}).status, 0);
    EXPECT_EQ(tree(), (Tree{{"boom.SAM", tiny}, {"boom.sam", other}, {"boom.WAV", tiny_wav}, {"boom.wav", "older"}}));
}

TEST_F(Cli, OnlyTheFirstArgumentIsConverted)
{
    put("boom.SAM", tiny);
    put("other.SAM", tiny);
    EXPECT_EQ(run({"boom", "other"}).status, 0);
    EXPECT_EQ(tree(), (Tree{{"boom.SAM", tiny}, {"boom.WAV", tiny_wav}, {"other.SAM", tiny}}));
}

// Named as it is on disk, the input's output is the name formed: a file
// whose name differs from it only in case is left alone.
TEST_F(Cli, OutputInAnotherCaseIsLeftAloneWhenTheInputIsNamedExactly)
{
    if (const std::string why = missing(Needs::case_sensitive_names, work()); !why.empty())
        GTEST_SKIP() << why;
    put("boom.sam", tiny);
    put("boom.wav", "old");
    const Result r = run({"boom.sam"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree(), (Tree{{"boom.sam", tiny}, {"boom.wav", "old"}, {"boom.WAV", tiny_wav}}));
}

// Names outside any one code page are found, created and printed as typed.
TEST_F(Cli, NamesInAnyScript)
{
    put("\u00e9t\u00e9-\u65e5\u672c.sam", tiny);
    const Result r = run({"\u00e9t\u00e9-\u65e5\u672c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, summary("\u00e9t\u00e9-\u65e5\u672c.WAV"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(tree(), (Tree{{"\u00e9t\u00e9-\u65e5\u672c.sam", tiny}, {"\u00e9t\u00e9-\u65e5\u672c.WAV", tiny_wav}}));
}

#ifdef _WIN32
// A full path from the drive letter, as typed at a Windows prompt.
TEST_F(Cli, DriveLetterPaths)
{
    put("snd/boom.sam", tiny);
    const std::wstring folder = (work() / "snd").wstring();
    ASSERT_EQ(folder[1], L':');
    const std::string typed = utf8_name(work() / "snd") + "/boom.sam";
    std::string with_backslashes = typed;
    for (char& c : with_backslashes)
        if (c == '/')
            c = '\\';
    const Result r = run({with_backslashes});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, summary(typed.substr(0, typed.size() - 4) + ".WAV"));
    EXPECT_EQ(tree(), (Tree{{"snd", "<dir>"}, {"snd/boom.sam", tiny}, {"snd/boom.WAV", tiny_wav}}));
}
#endif

} // namespace
