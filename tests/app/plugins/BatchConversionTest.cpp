// Batch conversion's run over a scripted host: output names, the overwrite
// question (also for a file converted into its own format), the error
// boxes and their answers, stopping between and inside steps, cancelled
// reads and writes, and the counts (a file that could not be read or
// whose step failed is a failure, never converted, and is never written).
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/plugins/BatchConversion.h"

namespace {

// Copies by the stored length and turns a null data pointer into an empty string, so results can
// be compared and printed as std::string.
std::string Text(const TQString& s)
{
    return s.data ? std::string(s.data, static_cast<size_t>(s.length)) : std::string();
}

TQString Q(const std::string& s)
{
    return TQString(s.c_str());
}

// Keeps the given order, which the run depends on: files are handled in list order, and a step's
// place in the list is the index RunStep receives.
TQArray<TQString> List(const std::vector<std::string>& items)
{
    TQArray<TQString> out;
    for (const std::string& item : items) out.Add(Q(item));
    return out;
}

TEST(BatchConversionTest, OutputTakesTheSaversFirstExtensionInPlaceOfTheLastOne)
{
    struct Case {
        const char* input;
        const char* extensions;
        const char* output;
    };
    // The text after the last dot is replaced by the first non-empty entry of the list: a.b.png
    // with "jpg;jpeg" keeps "a.b" and gains ".jpg", and ";;gif;" gives "gif". A dot before the
    // last backslash belongs to a folder, so C:\dir.x\noext only gains ".bmp". With an empty list
    // the old extension goes together with its dot.
    const Case cases[] = {
        {"C:\\pics\\photo.bmp", "jpg;jpeg", "C:\\pics\\photo.jpg"},
        {"C:\\pics\\a.b.png", "jpg;jpeg", "C:\\pics\\a.b.jpg"},
        {"C:\\pics\\noext", "jpg;jpeg", "C:\\pics\\noext.jpg"},
        {"C:\\dir.x\\noext", "bmp", "C:\\dir.x\\noext.bmp"},
        {"C:\\pics\\same.tq2", "tq2", "C:\\pics\\same.tq2"},
        {"C:\\pics\\lead.png", ";;gif;", "C:\\pics\\lead.gif"},
        {"C:\\pics\\none.png", "", "C:\\pics\\none"},
        // 0x95 0x5C is one character: its second byte is no separator.
        {"C:\\\x95\x5C.bmp", "png", "C:\\\x95\x5C.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.output, Text(MakeBatchOutputPath(Q(c.input), Q(c.extensions)))) << c.input;
    }
}

TEST(BatchConversionTest, QuestionsHaveTheirTextsButtonsAndDefaults)
{
    const TQString path("C:\\x\\a.jpg");
    BatchQuestion a = MakeBatchQuestion(kBatchFolderInTheWay, path);
    EXPECT_EQ("変換後のファイル名と同名のフォルダが存在するため変換できません。\n\nC:\\x\\a.jpg\n", Text(a.text));
    EXPECT_STREQ("エラー", a.caption);
    ASSERT_EQ(3, a.buttonCount);
    EXPECT_STREQ("このファイルを無視", a.buttons[0]);
    EXPECT_STREQ("エラーを全て無視", a.buttons[1]);
    EXPECT_STREQ("一括変換を中止", a.buttons[2]);
    // The numbers are written out here, not taken from the kBatchAnswer names, so a change of a
    // constant shows up. The ids run parallel to the labels: 2 belongs to the third button, the
    // one that stops the conversion, and it is also closeAnswer, so closing the box stops the run.
    EXPECT_EQ(6, a.ids[0]);
    EXPECT_EQ(256, a.ids[1]);
    EXPECT_EQ(2, a.ids[2]);
    EXPECT_EQ(1, a.defaultButton);
    EXPECT_EQ(2, a.closeAnswer);
    EXPECT_EQ("ファイルが正しく読み込めませんでした。\n\nC:\\x\\a.jpg\n",
              Text(MakeBatchQuestion(kBatchReadFailed, path).text));
    // Only this question takes a third argument, the name of the step, which is put between the
    // quotation brackets of the text.
    EXPECT_EQ("「イメージ／反転」の実行中にエラーが発生しました。\n\nC:\\x\\a.jpg\n",
              Text(MakeBatchQuestion(kBatchStepFailed, path, TQString("イメージ／反転")).text));
    EXPECT_EQ("ファイルの保存に失敗しました。\n\nC:\\x\\a.jpg\n", Text(MakeBatchQuestion(kBatchWriteFailed, path).text));

    // The overwrite text ends right after the path, while the error texts above end with a line
    // break. The comparison is exact, so both endings are fixed.
    BatchQuestion o = MakeBatchQuestion(kBatchOverwrite, path);
    EXPECT_EQ("変換後のファイル名と同名のファイルが既に存在します。\n上書きしますか？\n\nC:\\x\\a.jpg", Text(o.text));
    EXPECT_STREQ("上書きの確認", o.caption);
    ASSERT_EQ(5, o.buttonCount);
    const char* labels[] = {"上書きする", "全て上書きする", "スキップする", "全てスキップする", "一括変換を中止"};
    // Same order as the labels. As in the error box, the last button has id 2 and closing the box
    // gives the same answer.
    const int32_t ids[] = {6, 256, 7, 257, 2};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_STREQ(labels[i], o.buttons[i]);
        EXPECT_EQ(ids[i], o.ids[i]);
    }
    EXPECT_EQ(3, o.defaultButton);
    EXPECT_EQ(2, o.closeAnswer);
}

// The files a run sees: what exists, what reading, each step and writing
// answer, and the answers to the boxes in turn.
class ScriptedBatchHost : public BatchRunHost {
public:
    // Holds full paths. A successful WriteFile adds its output here, so a later run over the same
    // host finds that file existing.
    std::set<std::string> files;
    std::set<std::string> folders;
    std::map<std::string, int32_t> readResults;          // default 0
    std::map<std::string, int32_t> writeResults;         // by output, default 0
    std::map<std::string, std::set<int32_t>> failSteps;  // input -> failing step indexes
    std::vector<int32_t> answers;                         // box answers in turn; then the close answer
    // A stop request arrives when this call is made (it still completes).
    std::string stopAt;

    std::vector<std::string> calls;
    std::vector<std::string> questions;
    std::vector<std::string> written;
    std::vector<BatchRunCounts> reports;
    // Documents handed out by ReadFile and not yet released. It must be back at 0 whichever way a
    // run ends; above 0 means a document was kept, below 0 that one was released twice.
    int32_t live = 0;

    bool IsStopRequested() override { return stopped; }
    // Answers 2 for a folder, 1 for a file and 0 for nothing; a path in both sets counts as a
    // folder. The query is not recorded in calls, and neither are Ask, Report and IsStopRequested,
    // so an empty calls list means nothing was read, stepped, written or released.
    int32_t GetPathKind(const TQString& path) override
    {
        const std::string p = Text(path);
        if (folders.count(p)) return 2;
        return files.count(p) ? 1 : 0;
    }
    // The call is recorded before the result is looked up, so failed reads appear in the log too.
    // A result other than 0 hands out no document and leaves live alone, so the run has nothing to
    // release for it.
    int32_t ReadFile(const TQString& path, void** document) override
    {
        const std::string p = Text(path);
        Call("read " + p);
        const int32_t r = readResults.count(p) ? readResults[p] : 0;
        if (r != 0) return r;
        // The document is a pointer to its input path. A deque keeps the addresses of its elements
        // when more are added at the end; a vector could move them and leave earlier document
        // pointers dangling.
        documents.push_back(p);
        *document = &documents.back();
        ++live;
        return 0;
    }
    // Looks the failure up by the input path the document carries, whereas WriteFile looks its
    // result up by the output path. A script therefore names a.tq2 to fail a step and a.bmp to
    // fail the write.
    bool RunStep(int32_t index, void* document) override
    {
        const std::string p = *static_cast<std::string*>(document);
        Call("step " + std::to_string(index) + " " + p);
        return !(failSteps.count(p) && failSteps[p].count(index));
    }
    int32_t WriteFile(void* document, const TQString& path) override
    {
        const std::string p = Text(path);
        Call("write " + p);
        const int32_t r = writeResults.count(p) ? writeResults[p] : 0;
        if (r == 0) {
            // Records output and source together, so a test also sees which document went into
            // which file. A failed or cancelled write leaves no entry.
            written.push_back(p + " <- " + *static_cast<std::string*>(document));
            files.insert(p);
        }
        return r;
    }
    void ReleaseDocument(void* document) override
    {
        Call("release " + *static_cast<std::string*>(document));
        --live;
    }
    // Takes the scripted answers from the front. Once they run out, the box counts as closed and
    // gives closeAnswer, which stops the run, so a box a test did not expect also changes how its
    // run ends.
    int32_t Ask(const BatchQuestion& question) override
    {
        questions.push_back(std::string(question.caption) + ": " + Text(question.text));
        if (answers.empty()) return question.closeAnswer;
        const int32_t answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    void Report(const BatchRunCounts& counts) override { reports.push_back(counts); }

private:
    // The text must equal stopAt exactly, for example "step 1 C:\d\a.tq2". The flag is set while
    // the call is still under way, so the run learns of it only when it next asks IsStopRequested.
    // Nothing clears the flag afterwards.
    void Call(const std::string& call)
    {
        calls.push_back(call);
        if (!stopAt.empty() && call == stopAt) stopped = true;
    }

    bool stopped = false;
    std::deque<std::string> documents;
};

// Two steps, so that a stop can arrive both between steps and during the last one. The second name
// is also expected inside the error text when step 1 fails.
const std::vector<std::string> kTwoSteps = {"イメージ／反転：水平方向", "イメージ／右90度回転"};

BatchRunEnd Convert(ScriptedBatchHost& host, const std::vector<std::string>& files, const char* extensions,
                BatchRunCounts* counts, const std::vector<std::string>& steps = kTwoSteps)
{
    return RunBatchConversionFiles(List(files), TQString(extensions), List(steps), host, counts);
}

TEST(BatchConversionTest, EachFileIsReadEditedByEveryStepWrittenAndReleased)
{
    ScriptedBatchHost host;
    BatchRunCounts counts;
    // b.bmp is its own output here, yet no overwrite question comes up: host.files is empty, so
    // GetPathKind answers 0 for it.
    EXPECT_EQ(kBatchRunFinished, Convert(host, {"C:\\d\\a.tq2", "C:\\d\\b.bmp"}, "bmp", &counts));
    const std::vector<std::string> expected = {
        "read C:\\d\\a.tq2",   "step 0 C:\\d\\a.tq2", "step 1 C:\\d\\a.tq2", "write C:\\d\\a.bmp",
        "release C:\\d\\a.tq2", "read C:\\d\\b.bmp",   "step 0 C:\\d\\b.bmp", "step 1 C:\\d\\b.bmp",
        "write C:\\d\\b.bmp",  "release C:\\d\\b.bmp",
    };
    EXPECT_EQ(expected, host.calls);
    EXPECT_EQ(2, counts.handled);
    EXPECT_EQ(2, counts.converted);
    EXPECT_EQ(0, host.live);
    // One report for each file, taken after that file was counted. The host keeps copies, so the
    // first still shows 1 handled after the second file has raised the count to 2.
    ASSERT_EQ(2u, host.reports.size());
    EXPECT_EQ(1, host.reports[0].handled);
    EXPECT_EQ(2, host.reports[1].converted);
}

TEST(BatchConversionTest, AnEmptyStepListWritesEachFileUnchangedInTheNewFormat)
{
    ScriptedBatchHost host;
    BatchRunCounts counts;
    // The empty braces replace the default kTwoSteps, leaving the write directly after the read.
    EXPECT_EQ(kBatchRunFinished, Convert(host, {"C:\\d\\a.tq2"}, "png", &counts, {}));
    const std::vector<std::string> expected = {"read C:\\d\\a.tq2", "write C:\\d\\a.png", "release C:\\d\\a.tq2"};
    EXPECT_EQ(expected, host.calls);
    EXPECT_EQ(1, counts.converted);
}

TEST(BatchConversionTest, AFileConvertedIntoItsOwnFormatIsAskedAboutAndFailuresAreCounted)
{
    ScriptedBatchHost host;
    host.files = {"C:\\d\\own.bmp", "C:\\d\\skip.bmp", "C:\\d\\skip.tq2"};
    host.readResults["C:\\d\\broken.tq2"] = 3;
    host.failSteps["C:\\d\\refused.tq2"] = {1};
    host.writeResults["C:\\d\\full.bmp"] = 4;
    // own.bmp: overwrite; broken: ignore; refused: ignore; full: ignore;
    // skip.tq2 (its output skip.bmp exists): skip.
    host.answers = {kBatchAnswerOverwrite, kBatchAnswerIgnoreFile, kBatchAnswerIgnoreFile, kBatchAnswerIgnoreFile,
                    kBatchAnswerSkip};
    BatchRunCounts counts;
    EXPECT_EQ(kBatchRunFinished, Convert(host,
                                     {"C:\\d\\own.bmp", "C:\\d\\broken.tq2", "C:\\d\\refused.tq2", "C:\\d\\full.tq2",
                                      "C:\\d\\skip.tq2", "C:\\d\\fine.tq2"},
                                     "bmp", &counts));
    // A failed read names the input, broken.tq2, while a failed step or write names the output,
    // refused.bmp and full.bmp. The list also fixes that boxes come in file order and that
    // fine.tq2 causes none.
    const std::vector<std::string> questions = {
        "上書きの確認: 変換後のファイル名と同名のファイルが既に存在します。\n上書きしますか？\n\nC:\\d\\own.bmp",
        "エラー: ファイルが正しく読み込めませんでした。\n\nC:\\d\\broken.tq2\n",
        "エラー: 「イメージ／右90度回転」の実行中にエラーが発生しました。\n\nC:\\d\\refused.bmp\n",
        "エラー: ファイルの保存に失敗しました。\n\nC:\\d\\full.bmp\n",
        "上書きの確認: 変換後のファイル名と同名のファイルが既に存在します。\n上書きしますか？\n\nC:\\d\\skip.bmp",
    };
    EXPECT_EQ(questions, host.questions);
    const std::vector<std::string> written = {"C:\\d\\own.bmp <- C:\\d\\own.bmp", "C:\\d\\fine.bmp <- C:\\d\\fine.tq2"};
    EXPECT_EQ(written, host.written);
    // The refused file is never written and never read again; the skipped
    // one is not even read.
    for (const std::string& call : host.calls) {
        EXPECT_NE("write C:\\d\\refused.bmp", call);
        EXPECT_NE("read C:\\d\\skip.tq2", call);
    }
    // Every file ends in exactly one of the three other counts: 2 converted, 3 failed and 1
    // skipped make the 6 handled.
    EXPECT_EQ(6, counts.handled);
    EXPECT_EQ(2, counts.converted);
    EXPECT_EQ(3, counts.failed);
    EXPECT_EQ(1, counts.skipped);
    EXPECT_EQ(0, host.live);
}

TEST(BatchConversionTest, IgnoringAllErrorsStopsTheBoxesButStillCountsFailures)
{
    ScriptedBatchHost host;
    host.readResults["C:\\d\\a.tq2"] = 3;
    host.readResults["C:\\d\\b.tq2"] = 2;
    host.failSteps["C:\\d\\c.tq2"] = {0};
    host.folders = {"C:\\d\\e.bmp"};
    // The single answer is used up by a.tq2. Another box, for the read of b, the step of c or the
    // folder in the way of e, would get the close answer and stop the run, so reaching
    // kBatchRunFinished depends on the errors staying silent.
    host.answers = {kBatchAnswerIgnoreAll};
    BatchRunCounts counts;
    EXPECT_EQ(kBatchRunFinished,
              Convert(host, {"C:\\d\\a.tq2", "C:\\d\\b.tq2", "C:\\d\\c.tq2", "C:\\d\\d.tq2", "C:\\d\\e.tq2"}, "bmp",
                  &counts));
    EXPECT_EQ(1u, host.questions.size());
    // a, b, c and e fail, each in its own way, and d is converted: 4 + 1 = 5 handled.
    EXPECT_EQ(4, counts.failed);
    EXPECT_EQ(1, counts.converted);
    EXPECT_EQ(5, counts.handled);
    const std::vector<std::string> written = {"C:\\d\\d.bmp <- C:\\d\\d.tq2"};
    EXPECT_EQ(written, host.written);
}

TEST(BatchConversionTest, AFolderInTheWayGivesTheFileUpWithoutReadingIt)
{
    ScriptedBatchHost host;
    host.folders = {"C:\\d\\a.bmp"};
    host.answers = {kBatchAnswerIgnoreFile};
    BatchRunCounts counts;
    EXPECT_EQ(kBatchRunFinished, Convert(host, {"C:\\d\\a.tq2"}, "bmp", &counts));
    ASSERT_EQ(1u, host.questions.size());
    EXPECT_EQ("エラー: 変換後のファイル名と同名のフォルダが存在するため変換できません。\n\nC:\\d\\a.bmp\n",
              host.questions[0]);
    // No call at all shows that the target is checked before the input is read.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(1, counts.failed);
}

TEST(BatchConversionTest, OverwriteAndSkipForAllHoldForTheRunOnly)
{
    for (int32_t all : {kBatchAnswerOverwriteAll, kBatchAnswerSkipAll}) {
        ScriptedBatchHost host;
        host.files = {"C:\\d\\a.bmp", "C:\\d\\b.bmp", "C:\\d\\c.bmp"};
        // One answer has to serve three existing targets. If the choice were not kept, the second
        // box would be answered as closed and the run would end as stopped.
        host.answers = {all};
        BatchRunCounts counts;
        EXPECT_EQ(kBatchRunFinished, Convert(host, {"C:\\d\\a.tq2", "C:\\d\\b.tq2", "C:\\d\\c.tq2"}, "bmp", &counts));
        EXPECT_EQ(1u, host.questions.size()) << all;
        if (all == kBatchAnswerOverwriteAll) {
            EXPECT_EQ(3, counts.converted);
        } else {
            EXPECT_EQ(3, counts.skipped);
            EXPECT_TRUE(host.calls.empty());
        }
        // The next run asks again.
        host.questions.clear();
        // a.bmp still exists in the same host. Had the choice outlived the first run, no box would
        // appear and the question count would stay 0.
        host.answers = {kBatchAnswerSkip};
        EXPECT_EQ(kBatchRunFinished, Convert(host, {"C:\\d\\a.tq2"}, "bmp", &counts));
        EXPECT_EQ(1u, host.questions.size()) << all;
    }
}

TEST(BatchConversionTest, StopAnswersAndClosedBoxesEndTheRunWithoutWritingTheFile)
{
    struct Case {
        const char* name;
        int32_t answer;
        bool readFails;
        bool stepFails;
        bool writeFails;
        bool exists;
    };
    const Case cases[] = {
        {"read, stop", kBatchAnswerStop, true, false, false, false},
        {"step, stop", kBatchAnswerStop, false, true, false, false},
        {"write, stop", kBatchAnswerStop, false, false, true, false},
        {"overwrite, stop", kBatchAnswerStop, false, false, false, true},
        {"step, box closed", -1, false, true, false, false},
        {"overwrite, box closed", -1, false, false, false, true},
    };
    for (const Case& c : cases) {
        ScriptedBatchHost host;
        if (c.readFails) host.readResults["C:\\d\\a.tq2"] = 3;
        if (c.stepFails) host.failSteps["C:\\d\\a.tq2"] = {0};
        if (c.writeFails) host.writeResults["C:\\d\\a.bmp"] = 4;
        if (c.exists) host.files = {"C:\\d\\a.bmp"};
        // The -1 of the "box closed" cases is not an answer the run sees: it leaves the answer
        // list empty, so Ask returns the question's closeAnswer.
        if (c.answer > 0) host.answers = {c.answer};
        BatchRunCounts counts;
        EXPECT_EQ(kBatchRunStopped, Convert(host, {"C:\\d\\a.tq2", "C:\\d\\b.tq2"}, "bmp", &counts)) << c.name;
        EXPECT_EQ(1u, host.questions.size()) << c.name;
        EXPECT_TRUE(host.written.empty()) << c.name;
        EXPECT_EQ(0, host.live) << c.name;
        // The file whose box ended the run is not counted as handled, although its read, step or
        // write had failed. No call mentions b.tq2 either, so the run ends right there.
        EXPECT_EQ(0, counts.handled) << c.name;
        for (const std::string& call : host.calls) EXPECT_EQ(std::string::npos, call.find("b.tq2")) << c.name;
    }
}

TEST(BatchConversionTest, AStopDuringAStepFinishesItAndLeavesTheTargetAlone)
{
    // During the first step, during the last step, and during the write
    // (which completes: the target is written whole).
    struct Case {
        const char* stopAt;
        std::vector<std::string> calls;
        bool written;
    };
    // The stop takes effect after the call it arrived in. During step 0 it prevents step 1, during
    // step 1 it prevents the write, and in both cases the document is still released.
    const Case cases[] = {
        {"step 0 C:\\d\\a.tq2", {"read C:\\d\\a.tq2", "step 0 C:\\d\\a.tq2", "release C:\\d\\a.tq2"}, false},
        {"step 1 C:\\d\\a.tq2",
         {"read C:\\d\\a.tq2", "step 0 C:\\d\\a.tq2", "step 1 C:\\d\\a.tq2", "release C:\\d\\a.tq2"},
         false},
        {"write C:\\d\\a.bmp",
         {"read C:\\d\\a.tq2", "step 0 C:\\d\\a.tq2", "step 1 C:\\d\\a.tq2", "write C:\\d\\a.bmp",
          "release C:\\d\\a.tq2"},
         true},
    };
    for (const Case& c : cases) {
        ScriptedBatchHost host;
        host.stopAt = c.stopAt;
        BatchRunCounts counts;
        const BatchRunEnd end = Convert(host, {"C:\\d\\a.tq2", "C:\\d\\b.tq2"}, "bmp", &counts);
        EXPECT_EQ(c.calls, host.calls) << c.stopAt;
        EXPECT_EQ(c.written, !host.written.empty()) << c.stopAt;
        EXPECT_EQ(0, host.live) << c.stopAt;
        EXPECT_TRUE(host.questions.empty()) << c.stopAt;
        // A write that completes finishes its file; the run then stops
        // before the next one.
        EXPECT_EQ(kBatchRunStopped, end) << c.stopAt;
        EXPECT_EQ(c.written ? 1 : 0, counts.converted) << c.stopAt;
    }
}

TEST(BatchConversionTest, ACancelledReadOrWriteEndsTheRunWithoutABox)
{
    // A result of -1 means cancelled, unlike the failures 2, 3 and 4 used above: no box, its own
    // end value, and the file is not counted. A cancelled read has handed out no document, while
    // after a cancelled write the document must still be released for live to be 0.
    for (bool read : {true, false}) {
        ScriptedBatchHost host;
        if (read) {
            host.readResults["C:\\d\\a.tq2"] = -1;
        } else {
            host.writeResults["C:\\d\\a.bmp"] = -1;
        }
        BatchRunCounts counts;
        EXPECT_EQ(kBatchRunCancelled, Convert(host, {"C:\\d\\a.tq2", "C:\\d\\b.tq2"}, "bmp", &counts)) << read;
        EXPECT_TRUE(host.questions.empty());
        EXPECT_EQ(0, host.live);
        EXPECT_EQ(0, counts.handled);
    }
}

TEST(BatchConversionTest, CountsReadAsTheDialogShowsThem)
{
    BatchRunCounts counts;
    counts.handled = 6;
    counts.converted = 3;
    counts.failed = 2;
    counts.skipped = 1;
    // The text shows the three outcomes but not the handled count, which is their sum: 3 + 2 + 1 =
    // 6.
    EXPECT_EQ("変換 3件　失敗 2件　スキップ 1件", Text(FormatBatchCounts(counts)));
}

} // namespace
