// The data files' stamps that records and the network's greeting carry: read back as written,
// within the limits each caller gives, and compared in the order of this game's files.
#include "data_file_stamps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<DataFileStamp> kStamps = {{"maps\\boommap.txt", 10, 0x1234},
                                            {"chars\\boomenemy.txt", 20, UINT64_MAX}};

TEST(DataFileStampsTest, ReadBackAsWrittenWithinTheLimitsGiven) {
    std::string bytes;
    PutStamps(kStamps, &bytes);
    std::vector<DataFileStamp> read = {{"left over", 1, 1}};
    bytes::Reader in(bytes);
    ASSERT_TRUE(ReadStamps(in, 2, 19, &read)) << in.Why();
    EXPECT_EQ(read, kStamps);
    EXPECT_TRUE(in.Done());

    const struct {
        uint64_t maxCount;
        size_t maxName;
        size_t cut;  // bytes left off the end
        const char* why;
    } refused[] = {
        {1, 19, 0, "too many data files"},
        {2, 18, 0, "a data file's name is too long"},
        {2, 19, 1, "the message is cut short"},
    };
    for (const auto& r : refused) {
        bytes::Reader cut(std::string_view(bytes).substr(0, bytes.size() - r.cut));
        EXPECT_FALSE(ReadStamps(cut, r.maxCount, r.maxName, &read)) << r.why;
        EXPECT_EQ(cut.Why(), r.why);
    }
}

TEST(DataFileStampsTest, TheFirstDifferenceInTheOrderOfOurFiles) {
    EXPECT_EQ(CompareStamps(kStamps, kStamps).kind, StampDifference::None);
    // Their files in another order are the same files.
    EXPECT_EQ(CompareStamps(kStamps, {kStamps[1], kStamps[0]}).kind, StampDifference::None);

    std::vector<DataFileStamp> theirs = kStamps;
    theirs[1].size = 21;
    theirs.erase(theirs.begin());
    StampDifference d = CompareStamps(kStamps, theirs);
    EXPECT_EQ(d.kind, StampDifference::Missing);
    EXPECT_EQ(d.ours, &kStamps[0]);

    theirs = kStamps;
    theirs[1].hash = 7;
    d = CompareStamps(kStamps, theirs);
    ASSERT_EQ(d.kind, StampDifference::Differs);
    EXPECT_EQ(d.ours, &kStamps[1]);
    EXPECT_EQ(d.theirs, &theirs[1]);
    EXPECT_EQ(HashText(d.theirs->hash), "0000000000000007");
    EXPECT_EQ(HashText(d.ours->hash), "ffffffffffffffff");
    EXPECT_EQ(ShownName(*d.ours), "chars/boomenemy.txt");

    theirs = kStamps;
    theirs.push_back({"maps\\extra.txt", 1, 1});
    EXPECT_EQ(CompareStamps(kStamps, theirs).kind, StampDifference::Extra);
}

}  // namespace
