// Batch conversion, its portable part (see BatchConversion.h).
#include "app/plugins/BatchConversion.h"

#include "app/CommandProcess.h"
#include "app/FileFormats.h"
#include "core/text/TQStringUtil.h"

// Carries a list of files through a conversion, leaving reading, editing, writing and questions to
// a BatchRunHost. RunBatchConversionFiles makes one BatchRun, whose Convert hands the files one by
// one to ConvertFile; that settles the output path first, then reads, runs the steps and writes.
// The FileEnd of a file tells Convert whether to count it and go on or to end the run. Answers
// meant for all later files are kept in the BatchRun and go with it. BatchCommand wraps one step's
// process clone, which it owns and deletes.
BatchCommand::BatchCommand(int32_t id, CommandProcess* clone) : commandId(id), process(clone) {}

BatchCommand::~BatchCommand()
{
    delete process;
}

TQString BatchCommand::GetText()
{
    if (!process) return TQString();
    TQString category;
    process->GetCategoryName(category);
    TQString name;
    process->GetName(name);
    return TQString::Concat(TQString::ConcatText(category, "／"), name);
}

int32_t BatchCommand::BatchPrepare(TQWin32Window* owner)
{
    return process ? process->BatchPrepare(owner) : 0;
}

bool BatchCommand::ExecuteInBatch(DocumentWindow* document)
{
    return process && process->ExecuteInBatch(document);
}

bool BatchCommand::BatchDispose()
{
    return process && process->BatchDispose();
}

TQString MakeBatchOutputPath(const TQString& input, const TQString& extensions)
{
    TQString output = RemovePathExtension(input);
    TQArray<TQString> tokens;
    SplitExtensionList(extensions, &tokens);
    // With "jpg;jpeg" the input "photo.png" becomes "photo.jpg"; with an empty list the path stays
    // without an extension. Inputs that differ only in their extension share one output path, so
    // the later one meets the earlier one's file and raises the overwrite question.
    if (tokens.GetCount() == 0) return output;
    return TQString::Concat(TQString::ConcatText(output, "."), tokens[0]);
}

namespace {

const char* const kErrorButtons[3] = {"このファイルを無視", "エラーを全て無視", "一括変換を中止"};
const int32_t kErrorIds[3] = {kBatchAnswerIgnoreFile, kBatchAnswerIgnoreAll, kBatchAnswerStop};
const char* const kOverwriteButtons[5] = {"上書きする", "全て上書きする", "スキップする", "全てスキップする",
                                          "一括変換を中止"};
const int32_t kOverwriteIds[5] = {kBatchAnswerOverwrite, kBatchAnswerOverwriteAll, kBatchAnswerSkip,
                                  kBatchAnswerSkipAll, kBatchAnswerStop};

// A zero-terminated copy of a text for a format argument (never null).
struct FormatText {
    explicit FormatText(const TQString& source) : text(source)
    {
        // A copy that can't be terminated is replaced by an empty text, so a message then lacks
        // the name but is still shown.
        if (!text.NullTerminate()) text = TQString();
    }
    const char* Chars() const { return text.data ? text.data : ""; }
    TQString text;
};

} // namespace

BatchQuestion MakeBatchQuestion(int32_t kind, const TQString& subject, const TQString& step)
{
    const FormatText pathText(subject);
    // Points into pathText, which has to stay alive until the text has been formatted below.
    const char* path = pathText.Chars();
    BatchQuestion question;
    question.kind = kind;
    // The error box's caption, buttons and answers are set first; the error kinds below add their
    // text, and only the overwrite question replaces the rest.
    question.caption = "エラー";
    question.buttonCount = 3;
    question.buttons = kErrorButtons;
    question.ids = kErrorIds;
    question.defaultButton = 1;
    question.closeAnswer = kBatchAnswerStop;
    switch (kind) {
    case kBatchFolderInTheWay:
        question.text = FormatString("変換後のファイル名と同名のフォルダが存在するため変換できません。\n\n%s\n", path);
        break;
    case kBatchReadFailed:
        question.text = FormatString("ファイルが正しく読み込めませんでした。\n\n%s\n", path);
        break;
    case kBatchStepFailed:
        // The temporary FormatText lives until the end of this statement, so its characters stay
        // valid during the call.
        question.text = FormatString("「%s」の実行中にエラーが発生しました。\n\n%s\n", FormatText(step).Chars(), path);
        break;
    case kBatchWriteFailed:
        question.text = FormatString("ファイルの保存に失敗しました。\n\n%s\n", path);
        break;
    // Any kind that is not one of the four errors ends up here, so kind is set again to match the
    // buttons shown.
    default:
        question.kind = kBatchOverwrite;
        question.caption = "上書きの確認";
        question.text = FormatString(
            "変換後のファイル名と同名のファイルが既に存在します。\n上書きしますか？\n\n%s", path);
        question.buttonCount = 5;
        question.buttons = kOverwriteButtons;
        question.ids = kOverwriteIds;
        // Counted from 1, this is "スキップする": the default choice leaves the existing file alone.
        question.defaultButton = 3;
        break;
    }
    return question;
}

BatchRunHost::~BatchRunHost() = default;

namespace {

// One run's state: the remembered answers and the counts.
class BatchRun {
public:
    BatchRun(const TQString& extensionList, const TQArray<TQString>& texts, BatchRunHost& runHost)
        : extensions(extensionList), stepTexts(texts), host(runHost)
    {
    }

    BatchRunEnd Convert(const TQArray<TQString>& files)
    {
        for (int32_t i = 0; i < files.GetCount(); ++i) {
            if (host.IsStopRequested()) return kBatchRunStopped;
            const FileEnd end = ConvertFile(files[i]);
            if (end == FileEnd::Stopped) return kBatchRunStopped;
            if (end == FileEnd::Cancelled) return kBatchRunCancelled;
            // A file that ended the run is neither counted nor reported: a stop during the third
            // of five files leaves handled at 2. For the others handled equals converted + failed
            // + skipped.
            ++counts.handled;
            if (end == FileEnd::Converted) ++counts.converted;
            if (end == FileEnd::Failed) ++counts.failed;
            if (end == FileEnd::Skipped) ++counts.skipped;
            host.Report(counts);
        }
        return kBatchRunFinished;
    }

    BatchRunCounts counts;

private:
    // The first three are counted and let the run go on; Stopped and Cancelled end it at once.
    enum class FileEnd { Converted, Failed, Skipped, Stopped, Cancelled };

    // An error box: unless every error is ignored, the user chooses; true
    // when the run goes on (the file is given up).
    bool GoOnAfterError(int32_t kind, const TQString& subject, const TQString& step = TQString())
    {
        // Later errors pass without a box, but their files are still counted as failed.
        if (ignoreErrors) return true;
        const int32_t answer = host.Ask(MakeBatchQuestion(kind, subject, step));
        if (answer == kBatchAnswerIgnoreAll) {
            ignoreErrors = true;
            return true;
        }
        // Every other answer, closing the box included, ends the run.
        return answer == kBatchAnswerIgnoreFile;
    }

    // 1 overwrite, -1 skip, 0 stop.
    int32_t AskOverwrite(const TQString& output)
    {
        if (overwriteAnswer != 0) return overwriteAnswer;
        // The error and overwrite boxes share id values (6 is both "ignore this file" and
        // "overwrite"), so an answer has a meaning only together with the box that was asked.
        switch (host.Ask(MakeBatchQuestion(kBatchOverwrite, output))) {
        case kBatchAnswerOverwrite:
            return 1;
        case kBatchAnswerOverwriteAll:
            overwriteAnswer = 1;
            return 1;
        case kBatchAnswerSkip:
            return -1;
        case kBatchAnswerSkipAll:
            overwriteAnswer = -1;
            return -1;
        default:
            return 0;
        }
    }

    FileEnd ConvertFile(const TQString& input)
    {
        const TQString output = MakeBatchOutputPath(input, extensions);
        // The target is looked at before the input is read, so a skipped or blocked file costs no
        // loading.
        const int32_t kind = host.GetPathKind(output);
        if (kind == 2) return GoOnAfterError(kBatchFolderInTheWay, output) ? FileEnd::Failed : FileEnd::Stopped;
        if (kind == 1) {
            const int32_t overwrite = AskOverwrite(output);
            if (overwrite == 0) return FileEnd::Stopped;
            if (overwrite < 0) return FileEnd::Skipped;
        }

        void* document = nullptr;
        const int32_t read = host.ReadFile(input, &document);
        if (read < 0) return FileEnd::Cancelled;
        // A result of 0 without a document counts as a read failure too, so the steps are not
        // given a null document.
        if (read > 0 || !document) {
            // The box names the file that could not be read.
            return GoOnAfterError(kBatchReadFailed, input) ? FileEnd::Failed : FileEnd::Stopped;
        }

        // From here on a document is held. Each outcome is put in end instead of being returned,
        // so that all of them reach ReleaseDocument below.
        FileEnd end = RunSteps(document, output);
        if (end == FileEnd::Converted) {
            // A stop that came during the last step leaves the target alone.
            if (host.IsStopRequested()) {
                end = FileEnd::Stopped;
            } else {
                const int32_t written = host.WriteFile(document, output);
                // The sign decides: below 0 ends the whole run as cancelled, without a box; above
                // 0 is an error the user may ignore.
                if (written < 0) {
                    end = FileEnd::Cancelled;
                } else if (written > 0) {
                    end = GoOnAfterError(kBatchWriteFailed, output) ? FileEnd::Failed : FileEnd::Stopped;
                }
            }
        }
        host.ReleaseDocument(document);
        return end;
    }

    // Converted when every step was carried out.
    FileEnd RunSteps(void* document, const TQString& output)
    {
        // With no steps the loop is passed over and the file counts as converted, which makes the
        // run a plain change of format.
        for (int32_t s = 0; s < stepTexts.GetCount(); ++s) {
            if (host.IsStopRequested()) return FileEnd::Stopped;
            if (host.RunStep(s, document)) continue;
            // The file is given up: its document is never written.
            return GoOnAfterError(kBatchStepFailed, output, stepTexts[s]) ? FileEnd::Failed : FileEnd::Stopped;
        }
        return FileEnd::Converted;
    }

    // These refer to the caller's objects, so a BatchRun must not outlive the call that made it.
    const TQString& extensions;
    const TQArray<TQString>& stepTexts;
    BatchRunHost& host;
    int32_t overwriteAnswer = 0;  // 1 overwrite all, -1 skip all, 0 ask
    bool ignoreErrors = false;
};

} // namespace

BatchRunEnd RunBatchConversionFiles(const TQArray<TQString>& files, const TQString& extensions,
                                    const TQArray<TQString>& stepTexts, BatchRunHost& host, BatchRunCounts* counts)
{
    BatchRun run(extensions, stepTexts, host);
    const BatchRunEnd end = run.Convert(files);
    // Copied however the run ended, so the files done before a stop or cancel still show.
    if (counts) *counts = run.counts;
    return end;
}

TQString FormatBatchCounts(const BatchRunCounts& counts)
{
    return FormatString("変換 %d件　失敗 %d件　スキップ %d件", static_cast<int>(counts.converted),
                        static_cast<int>(counts.failed), static_cast<int>(counts.skipped));
}
