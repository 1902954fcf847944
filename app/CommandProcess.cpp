// The command process base: category names, the default slot answers and
// the batch step rule.
#include "app/CommandProcess.h"

namespace {

const char* const kCategoryNames[kCategoryCount] = {
    "ファイル", "編集", "イメージ", "レイヤー", "選択", "フィルタ", "パス", "表示", "ウィンドウ", "ヘルプ", "ツール",
};

} // namespace

TQString GetCommandCategoryName(int32_t category)
{
    if (category < 0 || category >= kCategoryCount) return TQString();
    return TQString(kCategoryNames[category]);
}

TQString LookupCommandName(const CommandNameEntry* table, int32_t count, int32_t id)
{
    for (int32_t i = 0; i < count; ++i) {
        if (table[i].id == id) return TQString(table[i].name);
    }
    return TQString();
}

CommandProcess::CommandProcess(int32_t id) : commandId(id), batchPrepared(false) {}

CommandProcess::CommandProcess(const CommandProcess& other)
    : ImageAccess(), commandId(other.commandId), batchPrepared(other.batchPrepared)
{
}

CommandProcess::~CommandProcess() {}

void CommandProcess::GetCategoryName(TQString& name)
{
    name = GetCommandCategoryName(GetCategory());
}

bool CommandProcess::NeedsCommit()
{
    return true;
}

bool CommandProcess::IsBatchEnabled()
{
    return false;
}

int32_t CommandProcess::BatchPrepare(TQWin32Window* /*owner*/)
{
    return 0;
}

bool CommandProcess::BatchDispose()
{
    return false;
}

bool CommandProcess::WasCarriedOut(int32_t result)
{
    // 0 and -2 report a change made; -3 a change after which the document
    // is gone or must be left alone. -1 is also what a command answers when
    // it refuses or finds nothing to do, and -4 means it did not handle the
    // id at all: neither is a step that was carried out, and neither is an
    // error code.
    return result == 0 || result == kCommandDocumentChanged || result == kCommandDoneNoRefresh;
}

bool CommandProcess::ExecuteInBatch(DocumentWindow* document)
{
    return WasCarriedOut(Execute(document));
}
