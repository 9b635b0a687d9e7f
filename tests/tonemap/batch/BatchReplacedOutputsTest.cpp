#include "tonemap/batch/BatchReplacedOutputs.h"

#include "BatchFixtures.h"
#include "CameraJpeg.h"
#include "TempDir.h"

#include <gtest/gtest.h>

// The outputs that exist, in list order: a photograph is one the open picture was made from or a
// file whose EXIF names a camera; an output this program wrote before, or an editor's, is not.
TEST(BatchReplacedOutputs, ListsTheOutputsThatExistAndTellsPhotographs)
{
    TempDir dir;
    TouchFiles(dir, {"shot.batch", "shot.bc1", "shot.bc2", "shot.bc3", "shot.bc4", "shot.bc5"});
    ASSERT_TRUE(WriteCameraJpeg(dir.File("shot_1.jpg")));
    WriteFileText(dir.File("shot_2.jpg"), "a photograph of the open bracket");
    ASSERT_TRUE(WriteJpegWithApp1(dir.File("shot_3.jpg"), ExifWithText(kExifSoftware, "Editor 2.1")));
    ASSERT_TRUE(WriteJpegWithApp1(dir.File("shot_5.jpg"), {}));
    ASSERT_TRUE(WriteCameraJpeg(dir.File("shot_1.png")));  // another format's output is not replaced

    const std::vector<ReplacedBatchOutput> outputs =
        BatchOutputsToReplace(ListBatchItems(dir.Path()), "jpg", {dir.File("shot_2.jpg"), dir.File("other.jpg")});
    ASSERT_EQ(outputs.size(), 4u);
    const struct {
        const char* name;
        bool photograph;
    } expected[] = {{"shot_1.jpg", true}, {"shot_2.jpg", true}, {"shot_3.jpg", false}, {"shot_5.jpg", false}};
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        EXPECT_EQ(outputs[i].path, dir.File(expected[i].name));
        EXPECT_EQ(outputs[i].photograph, expected[i].photograph) << expected[i].name;
    }
    EXPECT_TRUE(BatchOutputsToReplace(ListBatchItems(dir.Path()), "bmp", {}).empty());
}

// The question names the first five, counts the rest, and says what replacing loses: the
// originals, in the source-photograph words, when any is a photograph.
TEST(BatchReplacedOutputs, TheQuestionNamesTheFilesAndSaysWhatIsLost)
{
    const auto outputs = [](int count, std::initializer_list<int> photographs) {
        std::vector<ReplacedBatchOutput> list;
        for (int i = 1; i <= count; ++i)
            list.push_back({"/shoot/shot_" + std::to_string(i) + ".jpg", false});
        for (int i : photographs)
            list[std::size_t(i - 1)].photograph = true;
        return list;
    };
    const struct {
        std::vector<ReplacedBatchOutput> outputs;
        std::string question;
    } cases[] = {
        {outputs(1, {}), "Overwrite?\nThis batch run would replace 1 file in /shoot:\nshot_1.jpg\n"
                         "Replacing it loses what it holds now. Do you want to replace it?"},
        {outputs(1, {1}), "Source photograph!\nThis batch run would replace 1 file in /shoot:\nshot_1.jpg (photograph)\n"
                          "It is a photograph. Replacing it loses the original. Do you want to replace it?"},
        {outputs(3, {1, 2, 3}),
         "Source photograph!\nThis batch run would replace 3 files in /shoot:\nshot_1.jpg (photograph)\n"
         "shot_2.jpg (photograph)\nshot_3.jpg (photograph)\n"
         "They are photographs. Replacing them loses the originals. Do you want to replace them?"},
        {outputs(7, {7}), "Source photograph!\nThis batch run would replace 7 files in /shoot:\nshot_1.jpg\nshot_2.jpg\n"
                          "shot_3.jpg\nshot_4.jpg\nshot_5.jpg\nand 2 more.\n"
                          "1 of them is a photograph. Replacing them loses the original. Do you want to replace them?"},
        {outputs(6, {}), "Overwrite?\nThis batch run would replace 6 files in /shoot:\nshot_1.jpg\nshot_2.jpg\n"
                         "shot_3.jpg\nshot_4.jpg\nshot_5.jpg\nand 1 more.\n"
                         "Replacing them loses what they hold now. Do you want to replace them?"},
        {outputs(0, {}), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatchReplaceQuestion(c.outputs), c.question);
}
