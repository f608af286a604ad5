/*
 * Asks for a target, copies the source there and returns the chosen path, or an empty text after a
 * cancel or a failure, which is shown first.
 */
#include "app/dialogs/file_export.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>

#include "core/storage/database/kept_file.h"

namespace tavrel::app::dialogs {

bool CopyFileAtomically(const QString& sourcePath, const QString& targetPath, QString& error) {
    const std::filesystem::path from = sourcePath.toStdString(), to = targetPath.toStdString();
    try {
        core::storage::CopyIntoKeptFile(from, to);
        return true;
    } catch (...) {
        // Must stay inside the handler, where the current exception is still available.
        error = QString::fromStdString(
            core::storage::KeptFileFailureText("The file", std::current_exception(), to, from));
        return false;
    }
}

QString ExportFile(QWidget* parent, IDialogs& dialogs, const QString& sourcePath, const QString& suggestedName,
                   const QString& filter, SourceAfterExport after) {
    // Its destructor removes the source on each way out, including a cancel and a failed copy.
    struct RemoveAfter {
        const QString& path;
        bool remove;
        ~RemoveAfter() {
            if (remove) QFile::remove(path);
        }
    } cleanup{sourcePath, after == SourceAfterExport::Remove};

    QString target = dialogs.SaveFileName(parent, QStringLiteral("Save a copy"), suggestedName, filter);
    if (target.isEmpty()) return {};
    // The source itself was chosen: there is nothing to copy, and removing it would delete the
    // file the user asked to keep.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(sourcePath).absoluteFilePath()) {
        cleanup.remove = false;
        return target;
    }
    QString error;
    if (!CopyFileAtomically(sourcePath, target, error)) {
        dialogs.ShowMessage(parent, QStringLiteral("Save a copy"), error);
        return {};
    }
    return target;
}

}  // namespace tavrel::app::dialogs
