// The command process framework: category names, the batch step rule,
// clones and the family answers the shell relies on.
#include <gtest/gtest.h>

#include <memory>

#include "app/CommandProcess.h"
#include "app/processes/EditProcess.h"
#include "app/processes/ImageProcess.h"
#include "app/processes/LayerCommandProcess.h"
#include "app/processes/LayerProcess.h"
#include "app/processes/SelectProcess.h"
#include "app/processes/ToolProcess.h"

namespace {

// Copies by the stored length, so the result doesn't depend on a terminating zero. A string with
// no data becomes an empty one, because building a std::string from a null pointer is undefined.
std::string Text(const TQString& s)
{
    return s.GetData() ? std::string(s.GetData(), static_cast<size_t>(s.GetLength())) : std::string();
}

// A process whose Execute answers a scripted result and counts its calls.
class ScriptedProcess : public CommandProcess {
public:
    ScriptedProcess(int32_t id, int32_t category, int32_t result)
        : CommandProcess(id), category_(category), result_(result)
    {
    }
    // The implicit copy constructor carries over the base part along with the scripted category,
    // result and call count. The caller owns the returned object.
    CommandProcess* Clone() override { return new ScriptedProcess(*this); }
    void GetName(TQString& name) override { name = "scripted"; }
    // Hands back the number unchecked, which lets a test feed the base class categories outside
    // the table.
    int32_t GetCategory() override { return category_; }
    int32_t Execute(DocumentWindow*) override
    {
        ++calls;
        return result_;
    }
    // Gives the tests a public way to set the inherited flag without running a real batch set-up.
    void MarkPrepared() { batchPrepared = true; }

    int32_t calls = 0;

private:
    int32_t category_;
    int32_t result_;
};

TEST(CommandProcessTest, CategoryNamesComeFromTheFixedTableAndAreEmptyOutsideIt)
{
    // The position in this list is the category number, so the order matters: "イメージ" at index 2 is
    // the category the image processes report further down.
    const char* expected[] = {"ファイル", "編集", "イメージ", "レイヤー", "選択", "フィルタ",
                              "パス",     "表示", "ウィンドウ", "ヘルプ", "ツール"};
    for (int32_t c = 0; c < 11; ++c) {
        ScriptedProcess p(1, c, 0);
        TQString name;
        // The base constructor receives only the id, here always 1, so the name has to be found
        // through the overridden GetCategory.
        p.GetCategoryName(name);
        EXPECT_EQ(expected[c], Text(name)) << c;
    }
    // -1 and 11 sit just outside the two ends of the table, and 200 lies far beyond it.
    for (int32_t c : {-1, 11, 200}) {
        ScriptedProcess p(1, c, 0);
        // Starts non-empty so that the check proves the call clears the name; an untouched "x"
        // would fail.
        TQString name("x");
        p.GetCategoryName(name);
        EXPECT_TRUE(name.IsEmpty()) << c;
    }
}

// A batch step succeeds only when the command was carried out: a refusal
// (-1), a command the process does not handle (-4) and every error code are
// failed steps.
TEST(CommandProcessTest, ExecuteInBatchCountsOnlyCarriedOutSteps)
{
    struct Case {
        int32_t result;
        bool success;
    } cases[] = {
        {0, true}, {-2, true}, {-3, true}, {-1, false}, {-4, false}, {-5, false},
        {1, false}, {2, false}, {17, false}, {18, false}, {19, false},
    };
    for (const Case& c : cases) {
        // A new process for each row keeps the count at zero beforehand, so a count of 1 shows
        // that ExecuteInBatch ran Execute exactly once, with no retry after a failed result.
        ScriptedProcess p(7, 2, c.result);
        EXPECT_EQ(c.success, p.ExecuteInBatch(nullptr)) << c.result;
        EXPECT_EQ(1, p.calls);
    }
}

TEST(CommandProcessTest, DefaultsAndClonesCarryTheIdAndTheBatchFlag)
{
    ScriptedProcess p(32946, 2, 0);
    EXPECT_TRUE(p.NeedsCommit());
    EXPECT_FALSE(p.IsBatchEnabled());
    EXPECT_EQ(0, p.BatchPrepare(nullptr));
    EXPECT_FALSE(p.BatchDispose());
    EXPECT_FALSE(p.IsBatchPrepared());
    // The ImageAccess side refuses.
    EXPECT_FALSE(p.IsLoader());
    EXPECT_FALSE(p.IsSaver());
    EXPECT_EQ(-1, p.GetLoaderId());

    // The flag must be set before Clone, since the copy takes the state of that moment; the
    // earlier checks have already shown that it starts out false.
    p.MarkPrepared();
    std::unique_ptr<CommandProcess> copy(p.Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(32946, copy->GetCommandId());
    EXPECT_TRUE(copy->IsBatchPrepared());
}

TEST(CommandProcessTest, FamiliesNameTheirIdsAndNothingElse)
{
    struct Case {
        // A plain pointer that the loop below takes over and deletes, so the table can be walked
        // only once.
        CommandProcess* process;
        const char* name;
        int32_t category;
    } cases[] = {
        {new EditProcess(32830), "元に戻す", 1},
        {new EditProcess(32833), "コピー", 1},
        {new EditProcess(4242), "", 1},
        {new FillEditProcess(32882), "塗りつぶし", 1},
        {new SetCanvasColorEditProcess(33090), "キャンバス色の設定", 1},
        {new RotateImageProcess(32959, 1), "回転：右に９０度", 2},
        {new FlipImageProcess(32953, 1), "反転：垂直方向", 2},
        {new TrimImageProcess(32944), "切り抜き", 2},
        {new ScaleImageProcess(32946), "拡大・縮小", 2},
        {new ResizeImageProcess(32939), "サイズ変更", 2},
        {new LayerCommandProcess(32846), "レイヤーを入れ替え：一番上に移動", 3},
        {new LayerCommandProcess(33259), "", 3},
        {new RotateLayerProcess(32966, 0), "回転：角度を指定", 3},
        {new SelectProcess(32817), "選択を解除", 4},
        {new FilterCommandProcess(33016), "フィルタの再使用", 5},
        {new ViewProcess(32909), "ツールの表示／非表示", 7},
        {new WindowProcess(32780), "全て閉じる", 8},
        {new ToolProcess(500), "自由線モード", 10},
        {new ToolProcess(519), "自由変形モード", 10},
        {new ToolProcess(520), "", 10},
        {new ToolProcess(126), "描画色・背景色の入れ替え", 10},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CommandProcess> p(c.process);
        // Ids without a name, such as 4242 or 520, must overwrite this text with an empty one, not
        // leave it standing.
        TQString name("stale");
        p->GetName(name);
        EXPECT_EQ(c.name, Text(name)) << p->GetCommandId();
        EXPECT_EQ(c.category, p->GetCategory()) << p->GetCommandId();
        // Cloning through the base pointer must keep the derived type as well as the id, as the
        // name depends on both.
        std::unique_ptr<CommandProcess> copy(p->Clone());
        ASSERT_TRUE(copy);
        TQString copyName;
        copy->GetName(copyName);
        EXPECT_EQ(c.name, Text(copyName));
    }
}

TEST(CommandProcessTest, OnlyTheTransformResetsSkipTheCommitOfPendingEdits)
{
    for (int32_t id : {32814, 32818, 32819, 33012, 33014, 32817, 32874, 32877, 33021}) {
        SelectProcess p(id);
        EXPECT_TRUE(p.NeedsCommit()) << id;
    }
    // These two ids are the exceptions within the same class, so the answer has to depend on the
    // command id and not on the family.
    SelectProcess resetRegion(33060), resetPivot(33058);
    EXPECT_FALSE(resetRegion.NeedsCommit());
    EXPECT_FALSE(resetPivot.NeedsCommit());
}

TEST(CommandProcessTest, WindowCommandsGoToTheFrameAndPlaceholdersRefuse)
{
    // Execute gets no document here, so these ids must be turned down before any document is used.
    for (int32_t id : {33253, 33254, 32783, 32784, 32785, 32780}) {
        WindowProcess p(id);
        EXPECT_EQ(kCommandNotHandled, p.Execute(nullptr)) << id;
    }
    EditProcess edit(32830);
    EXPECT_EQ(kCommandDone, edit.Execute(nullptr));
    SelectProcess select(32814);
    EXPECT_EQ(kCommandDone, select.Execute(nullptr));
}

} // namespace
