#pragma once
// What a batch run would replace before it starts, and the question that names it: the outputs
// that exist already, the first few by name, and whether any of them is a photograph (one the
// open picture was made from, or a file whose EXIF names a camera), which replacing loses.

#include "tonemap/batch/BatchFolder.h"

#include <string>
#include <vector>

struct ReplacedBatchOutput {
    std::string path;
    bool photograph = false;
};

// The outputs of a run of items in extension's format that exist already, in list order.
// sourcePictures: the photographs the open picture was made from.
std::vector<ReplacedBatchOutput> BatchOutputsToReplace(const std::vector<BatchListEntry>& items,
                                                       const std::string& extension,
                                                       const std::vector<std::string>& sourcePictures);

// "Heading\nBody" naming the first few outputs and how many more there are, saying that
// replacing loses them, in the words of the source-photograph question when any is one;
// empty when nothing would be replaced.
std::string BatchReplaceQuestion(const std::vector<ReplacedBatchOutput>& outputs);
