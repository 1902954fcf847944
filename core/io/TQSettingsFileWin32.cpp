// The safe save: temporary file next to the target, flushed to the disk,
// then swapped in for the target in one step.
#include "core/io/TQSettingsFile.h"

#include "core/io/TQWin32File.h"

TQSafeSave::TQSafeSave() : file_(nullptr) {}

TQSafeSave::~TQSafeSave()
{
    Abandon();
}

TQFile* TQSafeSave::Begin(const TQString& target)
{
    Abandon();
    file_ = OpenTempFile(target, &temp_);
    if (!file_) {
        temp_ = TQString();
        return nullptr;
    }
    target_ = target;
    return file_;
}

bool TQSafeSave::Commit()
{
    if (!file_) return false;
    // Everything must be on the disk before the names are swapped, or a
    // crash right after the swap could leave an empty target.
    bool ok = file_->FlushToDisk() && file_->Close(false);
    if (!ok) file_->Close(true);
    delete file_;
    file_ = nullptr;
    if (ok) ok = TQWin32ReplaceFile(target_, temp_);
    if (!ok) {
        TQString temp(temp_);
        if (temp.NullTerminate() && temp.data) DeleteFileA(temp.data);
    }
    temp_ = TQString();
    target_ = TQString();
    return ok;
}

void TQSafeSave::Abandon()
{
    if (!file_) return;
    file_->Close(true);
    delete file_;
    file_ = nullptr;
    TQString temp(temp_);
    if (temp.NullTerminate() && temp.data) DeleteFileA(temp.data);
    temp_ = TQString();
    target_ = TQString();
}
