// The standard open-file dialog, with a seam through which tests answer it.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace platform {

struct FileDialogRequest {
    QString title;
    QString filter;    // Qt filter text: "NMEA Files (*.nmea);;All Files (*)"
    QString directory; // where it opens
};

// The chosen file, or nothing when the user cancels.
std::optional<QString> GetOpenFileName(QWidget* owner, const FileDialogRequest& request);
std::optional<QString> GetSaveFileName(QWidget* owner, const FileDialogRequest& request);

// Tests: dialogs go to the handler; save is told apart by the flag.
using FileDialogHandler = std::function<std::optional<QString>(const FileDialogRequest&, bool save)>;
void SetFileDialogHandler(FileDialogHandler handler);

} // namespace platform
