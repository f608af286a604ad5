#pragma once
// Hands a file the application wrote to the user: the save dialog, then an atomic copy to the chosen place
// (an earlier file there is replaced only once the copy is complete). A failed copy is shown as a message.
#include <QString>

#include "app/dialogs/dialogs.h"

class QWidget;

namespace tavrel::app::dialogs {

enum class SourceAfterExport { Keep, Remove };

// The path written, or the empty text when the user cancelled or the copy failed. With Remove the source is
// deleted whatever the outcome (for a temporary file such as an unencrypted backup).
QString ExportFile(QWidget* parent, IDialogs& dialogs, const QString& sourcePath, const QString& suggestedName,
                   const QString& filter, SourceAfterExport after);

// Copies source to target as core::storage::CopyIntoKeptFile does; false on failure, with the text that says
// what failed and what is at the target now.
bool CopyFileAtomically(const QString& sourcePath, const QString& targetPath, QString& error);

}  // namespace tavrel::app::dialogs
