// The shell's error messages (see ErrorMessages.h).
#include "app/ErrorMessages.h"

namespace {

const char* const kMessages[kErrorCodeCount] = {
    // 1
    "作業用メモリが不足しています。\n\nドキュメントを開いている場合は閉じてから実行してください。\n"
    "またメモリに余裕があれば環境設定でメモリ上限を引き上げてください。\n",
    // 2
    "作業用メモリを確保できませんでした。\n直ちにプログラムを終了してください。\n\n"
    "正常動作は期待できませんので\n別名で保存するか、保存せずそのまま終了する事をお勧めします。\n\n"
    "またこの先はエラーが多発する可能性が高いので\nプログラム終了までエラー通知は行いません。\n",
    // 3
    "ファイルが正しく読み込めませんでした。\n\n%s\n",
    // 4
    "ファイルの保存に失敗しました。\n\n%s\n",
    // 5
    "クリップボードのアクセスに失敗しました。\n",
    // 6
    "クリップボードにあるデータには対応していません。\n",
    // 7
    "空のレイヤーはクリップボードにコピーできません。\n",
    // 8
    "パスレイヤーをサブレイヤーにすることはできません。\n",
    // 9
    "画像サイズが対応範囲を超えています。\n",
    // 10
    "コピーする画像が存在しません。\n",
    // 11
    "履歴情報が破損しているために処理が完了できませんでした。\n",
    // 12
    "データが破損しているために処理が完了できませんでした。\n",
    // 13
    "一括変換に失敗しました。\n",
    // 14
    "読み込んだ画像には現在の画像サイズ内に有効な画像が存在しませんでした。\n",
    // 15
    "プラグインの実行中に問題が発生しました。\n",
    // 16
    "コマンドの実行に失敗しました。\n",
    // 17
    "一時ディレクトリへの保存に失敗しました。\n",
    // 18
    nullptr,
    // 19
    "このファイルには、このバージョンのプログラムが扱えない種類の拡張レイヤーが含まれているため開けません。\n\n%s\n",
};

} // namespace

const char* GetErrorMessageText(int32_t code)
{
    if (code < 1 || code > kErrorCodeCount) return nullptr;
    return kMessages[code - 1];
}

TQString ErrorReporter::ComposeMessage(int32_t code) const
{
    const char* text = GetErrorMessageText(code);
    if (!text) return TQString();
    // The message text says that no further errors are reported, and the
    // heap keeps failing once it ran dry: only its repeats are held back.
    if (code == kErrorOutOfMemory && outOfMemoryShown_) return TQString();
    if (code == kErrorReadFailed || code == kErrorWriteFailed || code == kErrorUnknownLayerKind) {
        // The detail is outside text (a path): it is an argument, never
        // part of the format.
        TQString detail = detail_;
        if (!detail.NullTerminate()) detail = TQString();
        return FormatString(text, detail.GetData() ? detail.GetData() : "");
    }
    return TQString(text);
}

void ErrorReporter::Report(int32_t code)
{
    TQString message = ComposeMessage(code);
    detail_ = TQString();
    if (message.IsEmpty()) return;
    if (!message.NullTerminate()) return;
    if (show_) show_(context_, message.GetData(), "エラー");
    if (code == kErrorOutOfMemory) outOfMemoryShown_ = true;
}
