#include "app/dialogs/file_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tavrel::app::dialogs {

bool CopyFileAtomically(const QString& sourcePath, const QString& targetPath, QString& error) {
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        error = source.errorString();
        return false;
    }
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly)) {
        error = target.errorString();
        return false;
    }
    char buffer[64 * 1024];
    while (true) {
        qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0) {
            error = source.errorString();
            target.cancelWriting();
            return false;
        }
        if (n == 0) break;
        if (target.write(buffer, n) != n) {
            error = target.errorString();
            target.cancelWriting();
            return false;
        }
    }
    if (!target.commit()) {
        error = target.errorString();
        return false;
    }
    return true;
}

QString ExportFile(QWidget* parent, IDialogs& dialogs, const QString& sourcePath, const QString& suggestedName,
                   const QString& filter, SourceAfterExport after) {
    struct RemoveAfter {
        const QString& path;
        bool remove;
        ~RemoveAfter() {
            if (remove) QFile::remove(path);
        }
    } cleanup{sourcePath, after == SourceAfterExport::Remove};

    QString target = dialogs.SaveFileName(parent, QStringLiteral("Save a copy"), suggestedName, filter);
    if (target.isEmpty()) return {};
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(sourcePath).absoluteFilePath()) {
        cleanup.remove = false;
        return target;
    }
    QString error;
    if (!CopyFileAtomically(sourcePath, target, error)) {
        dialogs.ShowMessage(parent, QStringLiteral("Save a copy"),
                            QStringLiteral("The file could not be saved to %1: %2").arg(target, error));
        return {};
    }
    return target;
}

}  // namespace tavrel::app::dialogs
