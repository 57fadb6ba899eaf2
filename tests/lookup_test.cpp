// Finding the input and placing the output whatever the case of the names
// on disk, and which folder listings that takes.
#include "lookup.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace quarnel;
using quarnel::testing::TempFolder;

namespace {

class Lookup : public ::testing::Test {
protected:
    void put(const fs::path& name)
    {
        fs::create_directories((base() / name).parent_path());
        std::ofstream{base() / name} << "x";
    }
    const fs::path& base() const { return folder_.path(); }

    // Lists folders for real, and notes each one listed.
    NameLookup lookup()
    {
        return NameLookup{[this](const fs::path& folder) {
            listed.push_back(folder);
            return failing && *failing == folder ? FolderNames{} : list_folder(folder);
        }};
    }

    std::vector<fs::path> listed;
    std::optional<fs::path> failing; // the folder whose listing fails

private:
    TempFolder folder_;
};

// The cases of names in another case than on disk, which a case-blind file
// system finds without the lookup's listing.
class LookupInAnotherCase : public Lookup {
protected:
    void SetUp() override
    {
        if (quarnel::testing::case_blind(base()))
            GTEST_SKIP() << "this file system matches names whatever their case, so no listing is needed";
    }
};

} // namespace

// Scripts pass names as they are on disk: then no folder is ever listed,
// however many entries it holds, and an output in another case stays alone.
TEST_F(Lookup, NamesAsTypedNeedNoListing)
{
    put("snd/boom.sam");
    put("snd/boom.wav");
    NameLookup names = lookup();
    const std::optional<FoundInput> input = names.find_input(base() / "snd/boom.sam");
    ASSERT_TRUE(input);
    EXPECT_EQ(input->path, base() / "snd/boom.sam");
    EXPECT_TRUE(input->as_typed);
    EXPECT_EQ(names.place_output(base() / "snd/boom.WAV", *input), base() / "snd/boom.WAV");
    EXPECT_TRUE(listed.empty());
}

// Each folder that the name needs is listed once; the output shares the
// listing of the input's folder.
TEST_F(LookupInAnotherCase, NamesInAnotherCaseListEachFolderOnce)
{
    put("snd/BOOM.SAM");
    put("snd/Boom.Wav");
    NameLookup names = lookup();
    const std::optional<FoundInput> input = names.find_input(base() / "SND/boom.SAM");
    ASSERT_TRUE(input);
    EXPECT_EQ(input->path, base() / "snd/BOOM.SAM");
    EXPECT_FALSE(input->as_typed);
    EXPECT_EQ(input->folder, base() / "snd");
    EXPECT_EQ(names.place_output(base() / "SND/boom.WAV", *input), base() / "snd/Boom.Wav");
    EXPECT_EQ(listed, (std::vector<fs::path>{base(), base() / "snd"}));
}

TEST_F(LookupInAnotherCase, NewOutputGoesIntoTheFolderFound)
{
    put("snd/boom.sam");
    NameLookup names = lookup();
    const std::optional<FoundInput> input = names.find_input(base() / "SND/boom.sam");
    ASSERT_TRUE(input);
    EXPECT_EQ(input->path, base() / "snd/boom.sam");
    EXPECT_EQ(names.place_output(base() / "SND/boom.WAV", *input), base() / "snd/boom.WAV");
    EXPECT_EQ(listed, (std::vector<fs::path>{base(), base() / "snd"}));
}

// A folder that cannot be read to its end holds, for the lookup, nothing.
TEST_F(LookupInAnotherCase, FailingListingCountsAsNotThere)
{
    put("snd/boom.sam");
    put("snd/BOOM.wav");
    failing = base() / "snd";
    NameLookup input_side = lookup();
    EXPECT_FALSE(input_side.find_input(base() / "snd/BOOM.SAM"));

    // The input is found as typed in that folder, but its folder's name is
    // not; the output, which needs the failing listing, gets the name formed.
    NameLookup output_side = lookup();
    const std::optional<FoundInput> input = output_side.find_input(base() / "SND/boom.sam");
    ASSERT_TRUE(input);
    EXPECT_EQ(input->path, base() / "snd/boom.sam");
    EXPECT_EQ(output_side.place_output(base() / "SND/boom.WAV", *input), base() / "snd/boom.WAV");
}

// The output is placed from what the input's lookup returned alone: a
// lookup that found nothing itself places it the same.
TEST_F(LookupInAnotherCase, OutputIsPlacedFromWhatWasFound)
{
    put("snd/boom.sam");
    put("snd/Boom.Wav");
    const std::optional<FoundInput> input = lookup().find_input(base() / "SND/boom.sam");
    ASSERT_TRUE(input);
    EXPECT_EQ(lookup().place_output(base() / "SND/boom.WAV", *input), base() / "snd/Boom.Wav");
}
